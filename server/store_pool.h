// A few store connections shared by the request threads: each request borrows one.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

class StorePool {
public:
    // Opens count connections; false with error when one cannot be opened.
    bool Open(const std::string& db, int count, std::string& error);

    // A borrowed connection, given back when it goes out of scope.
    class Lease {
    public:
        Lease(StorePool& pool, std::unique_ptr<Store> store) : pool_(pool), store_(std::move(store)) {}
        ~Lease() { pool_.Give(std::move(store_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Store* operator->() { return store_.get(); }
        Store& operator*() { return *store_; }

    private:
        StorePool& pool_;
        std::unique_ptr<Store> store_;
    };
    Lease Borrow();

private:
    void Give(std::unique_ptr<Store> store);
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Store>> free_;
};
