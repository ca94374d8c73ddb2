// The pool's borrowing and giving back.
#include "server/store_pool.h"

// Stops at the first connection that fails, keeping its error; those opened before it stay in
// free_.
bool StorePool::Open(const std::string& db, int count, std::string& error) {
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Store> store = OpenStore(db, error);
        if (!store) return false;
        free_.push_back(std::move(store));
    }
    return true;
}

StorePool::Lease StorePool::Borrow() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits while every connection is lent out; the notify in Give wakes one waiter.
    returned_.wait(lock, [&] { return !free_.empty(); });
    std::unique_ptr<Store> store = std::move(free_.back());
    free_.pop_back();
    return Lease(*this, std::move(store));
}

void StorePool::Give(std::unique_ptr<Store> store) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(store));
    }
    // Notified after unlocking, so the woken borrower need not wait for this lock.
    returned_.notify_one();
}
