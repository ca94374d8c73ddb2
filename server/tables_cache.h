// What the tables' routes answer, kept between changes of the tables: made again after a verdict
// or a removal in this process (by the next request), after one in another process (within a
// second), or when the day turns; never per request. Each making has its own entity tag.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store_pool.h"

struct TablesAnswers {
    std::vector<std::string> bodies;  // as the maker made them, in its order
    std::string etag;                 // quoted; a new one for every making
};

class TablesCache {
public:
    // The answers from the tables as they are, for the day (2026-12-14, UTC).
    using Maker = std::function<std::vector<std::string>(Store& store, const std::string& day)>;
    TablesCache(StorePool& pool, Maker maker);
    ~TablesCache();
    TablesCache(const TablesCache&) = delete;
    TablesCache& operator=(const TablesCache&) = delete;

    // The answers as the tables are now: made first when they changed since the last making. When
    // the database cannot make them, the last ones made; throws what the store throws when there
    // are none.
    std::shared_ptr<const TablesAnswers> Get();

private:
    struct Made;
    std::shared_ptr<const Made> Make();
    void Watch();

    StorePool& pool_;
    Maker maker_;
    const std::string instance_;  // tells this process's tags from another's
    std::mutex making_;           // one making at a time
    std::mutex mutex_;            // guards made_ and stop_
    std::shared_ptr<const Made> made_;
    bool stop_ = false;
    std::condition_variable stopped_;
    std::thread watcher_;
};
