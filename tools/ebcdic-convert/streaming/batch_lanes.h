// Work on batches in several threads at once, each batch handed back in
// the order it came: one thread cannot decode records into JSON Lines or
// CSV, or read them back, as fast as the stream's other stages move bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

// The lanes a stream's batches get: one for each hardware thread besides
// the reader, the framer and the writer, 1 to 6 (a lane's batch and its
// output take some hundreds of kilobytes).
std::size_t LaneCount();

// Lanes, each with the state its work needs, taken in turn: the lane to
// fill next is the one whose batch is oldest, and its work is done and
// drained before it is filled again.
template <typename Lane>
class BatchLanes {
public:
    // `count` lanes, each made from `args`.
    template <typename... Args>
    explicit BatchLanes(std::size_t count, const Args&... args) : work_(count) {
        for (std::size_t i = 0; i < count; ++i) lanes_.push_back(std::make_unique<Lane>(args...));
    }
    ~BatchLanes() {
        for (std::future<void>& work : work_) {
            if (work.valid()) work.wait();
        }
    }
    BatchLanes(const BatchLanes&) = delete;
    BatchLanes& operator=(const BatchLanes&) = delete;

    // The lane to fill next, once the work of its last batch is done and
    // given to `drain`; null when `drain` returns false, which stops.
    template <typename Drain>
    Lane* Next(Drain&& drain) {
        std::future<void>& work = work_[next_];
        if (work.valid()) {
            work.get();
            if (!drain(*lanes_[next_])) return nullptr;
        }
        return lanes_[next_].get();
    }

    // Runs `work` on the lane that Next gave, in a thread of its own when
    // there are several lanes, and moves on to the next lane.
    void Launch(std::function<void(Lane&)> work) {
        Lane& lane = *lanes_[next_];
        if (lanes_.size() == 1) {
            work(lane);
            std::promise<void> done;
            done.set_value();
            work_[next_] = done.get_future();
        } else {
            work_[next_] = std::async(std::launch::async, [work = std::move(work), &lane] { work(lane); });
        }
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
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<std::future<void>> work_;  // each lane's batch at work, or none
    std::size_t next_ = 0;
};
