// The making and the watching: freshness is known from this process's own count of changes and,
// for other processes', from the database's version of the tables, looked at once a second.
#include "server/tables_cache.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "server/daily.h"

namespace {
constexpr auto WATCH_INTERVAL = std::chrono::seconds(1);

std::string Today() { return DayOf(static_cast<int64_t>(std::time(nullptr))); }

std::string InstanceId() {
    unsigned char bytes[4];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}
}  // namespace

struct TablesCache::Made {
    std::shared_ptr<const TablesAnswers> answers;
    int64_t local_changes = 0;  // this process's count when the making began
    int64_t version = 0;        // the database's, likewise
    std::string day;
};

TablesCache::TablesCache(StorePool& pool, Maker maker)
    : pool_(pool), maker_(std::move(maker)), instance_(InstanceId()), watcher_([this] { Watch(); }) {}

TablesCache::~TablesCache() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    watcher_.join();
}

std::shared_ptr<const TablesAnswers> TablesCache::Get() {
    std::shared_ptr<const Made> made;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        made = made_;
    }
    if (made && made->local_changes == LocalTablesChanges() && made->day == Today()) return made->answers;
    try {
        return Make()->answers;
    } catch (const std::exception&) {
        // The database does not answer: the tables as last made, rather than none.
        if (made) return made->answers;
        throw;
    }
}

std::shared_ptr<const TablesCache::Made> TablesCache::Make() {
    std::lock_guard<std::mutex> one(making_);
    // Made meanwhile by another request?
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (made_ && made_->local_changes == LocalTablesChanges() && made_->day == Today()) return made_;
    }
    static std::atomic<uint64_t> makings{0};
    auto made = std::make_shared<Made>();
    // Counted before the tables are read: a change meanwhile makes them again, never the reverse.
    made->local_changes = LocalTablesChanges();
    made->day = Today();
    auto answers = std::make_shared<TablesAnswers>();
    {
        StorePool::Lease store = pool_.Borrow();
        made->version = store->TablesVersion();
        answers->bodies = maker_(*store, made->day);
    }
    answers->etag = "\"" + instance_ + "-" + std::to_string(++makings) + "\"";
    made->answers = answers;
    std::lock_guard<std::mutex> lock(mutex_);
    made_ = made;
    return made;
}

void TablesCache::Watch() {
    std::string trouble;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_.wait_for(lock, WATCH_INTERVAL, [this] { return stop_; })) {
        const std::shared_ptr<const Made> made = made_;
        if (!made) continue;  // nothing asked for yet, or a making failed: the next request makes them
        lock.unlock();
        try {
            // Another process's verdict, removal or new generation; or the day turned.
            if (pool_.Borrow()->TablesVersion() != made->version || made->day != Today()) {
                {
                    std::lock_guard<std::mutex> again(mutex_);
                    if (made_ == made) made_.reset();
                }
                Make();
            }
            trouble.clear();
        } catch (const std::exception& e) {
            // Said once; requests make the tables again when the database answers.
            if (trouble != e.what()) std::fprintf(stderr, "vandrel-scores: %s\n", e.what());
            trouble = e.what();
        }
        lock.lock();
    }
}
