// Work on batches in several threads at once, each batch handed back in
// the order it came: one thread cannot decode records into JSON Lines or
// CSV, or read them back, as fast as the stream's other stages move bytes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The lanes a stream's batches get: one for each hardware thread besides
// the reader, the framer and the writer, 1 to 6 (a lane's batch and its
// output take some hundreds of kilobytes).
std::size_t LaneCount();

// Lanes, each with the state its work needs and a thread of its own, taken
// in turn: the lane to fill next is the one whose batch is oldest, and its
// work is done and drained before it is filled again. The threads last as
// long as the lanes, so that a batch costs no thread's start.
template <typename Lane>
class BatchLanes {
public:
    // `count` lanes, each made from `args`.
    template <typename... Args>
    explicit BatchLanes(std::size_t count, const Args&... args) : workers_(count) {
        for (std::size_t i = 0; i < count; ++i) lanes_.push_back(std::make_unique<Lane>(args...));
        if (count == 1) return;
        for (std::size_t i = 0; i < count; ++i) {
            workers_[i].thread = std::thread([this, i] { Serve(workers_[i], *lanes_[i]); });
        }
    }
    ~BatchLanes() {
        for (Worker& worker : workers_) {
            if (!worker.thread.joinable()) continue;
            {
                const std::lock_guard<std::mutex> lock(worker.mutex);
                worker.stop = true;
            }
            worker.changed.notify_all();
            worker.thread.join();
        }
    }
    BatchLanes(const BatchLanes&) = delete;
    BatchLanes& operator=(const BatchLanes&) = delete;

    // The lane to fill next, once the work of its last batch is done and
    // given to `drain`; null when `drain` returns false, which stops.
    template <typename Drain>
    Lane* Next(Drain&& drain) {
        Worker& worker = workers_[next_];
        if (worker.launched) {
            worker.launched = false;
            std::exception_ptr failure;
            {
                std::unique_lock<std::mutex> lock(worker.mutex);
                worker.changed.wait(lock, [&] { return !worker.work; });
                failure = std::exchange(worker.failure, nullptr);
            }
            if (failure) std::rethrow_exception(failure);
            if (!drain(*lanes_[next_])) return nullptr;
        }
        return lanes_[next_].get();
    }

    // Runs `work` on the lane that Next gave, in the lane's thread when
    // there are several lanes, and moves on to the next lane.
    void Launch(std::function<void(Lane&)> work) {
        Worker& worker = workers_[next_];
        if (lanes_.size() == 1) {
            work(*lanes_[next_]);
        } else {
            {
                const std::lock_guard<std::mutex> lock(worker.mutex);
                worker.work = std::move(work);
            }
            worker.changed.notify_all();
        }
        worker.launched = true;
        next_ = (next_ + 1) % lanes_.size();
    }

    // Waits for every batch still at work, oldest first, and gives each to
    // `drain`; false when `drain` returns false.
    template <typename Drain>
    bool DrainAll(Drain&& drain) {
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            if (Next(drain) == nullptr) return false;
            next_ = (next_ + 1) % lanes_.size();
        }
        return true;
    }

    std::vector<std::unique_ptr<Lane>>& lanes() { return lanes_; }

private:
    struct Worker {
        std::mutex mutex;
        std::condition_variable changed;   // work given, done, or stop
        std::function<void(Lane&)> work;   // the batch's, until it is done
        std::exception_ptr failure;        // what the work threw
        bool stop = false;
        bool launched = false;             // a batch is out, not yet drained
        std::thread thread;
    };

    // A lane's thread: does each batch's work as it comes, until told to
    // stop. A batch that is still at work is finished first.
    static void Serve(Worker& worker, Lane& lane) {
        std::unique_lock<std::mutex> lock(worker.mutex);
        for (;;) {
            worker.changed.wait(lock, [&] { return worker.work || worker.stop; });
            if (!worker.work) return;
            lock.unlock();
            std::exception_ptr failure;
            try {
                worker.work(lane);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            worker.work = nullptr;
            worker.failure = failure;
            worker.changed.notify_all();
        }
    }

    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<Worker> workers_;
    std::size_t next_ = 0;
};
