// Batches worked on in several lanes come back in the order they went in,
// however long each one takes; a drain that stops ends the work there; one
// lane works in the caller's thread; what a batch's work throws comes out
// where the batch is drained; and lanes that go away finish their batches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "streaming/batch_lanes.h"

namespace {

struct Lane {
    int batch = -1;
    int result = -1;
    std::thread::id worker;
};

// Runs `batches` batches through `count` lanes, each taking a random
// while, and returns the results in the order they were drained.
std::vector<int> RunBatches(std::size_t count, int batches, int stop_after = -1) {
    BatchLanes<Lane> lanes(count);
    std::vector<int> drained;
    const auto drain = [&](Lane& lane) {
        drained.push_back(lane.result);
        return static_cast<int>(drained.size()) != stop_after;
    };
    std::mt19937 random(static_cast<unsigned>(count * 1000 + static_cast<std::size_t>(batches)));
    for (int batch = 0; batch < batches; ++batch) {
        Lane* lane = lanes.Next(drain);
        if (lane == nullptr) return drained;
        lane->batch = batch;
        const auto pause = std::chrono::microseconds(random() % 300);
        lanes.Launch([pause](Lane& working) {
            std::this_thread::sleep_for(pause);
            working.result = working.batch * 10;
            working.worker = std::this_thread::get_id();
        });
    }
    lanes.DrainAll(drain);
    return drained;
}

TEST(BatchLanes, GivesBatchesBackInOrder) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{6}}) {
        std::vector<int> expected;
        for (int batch = 0; batch < 200; ++batch) expected.push_back(batch * 10);
        EXPECT_EQ(RunBatches(count, 200), expected) << count << " lanes";
    }
}

TEST(BatchLanes, StopsWhereTheDrainStops) {
    const std::vector<int> drained = RunBatches(4, 100, 7);
    ASSERT_EQ(drained.size(), 7u);
    for (int batch = 0; batch < 7; ++batch) EXPECT_EQ(drained[static_cast<std::size_t>(batch)], batch * 10);
}

TEST(BatchLanes, OneLaneWorksInTheCallersThread) {
    BatchLanes<Lane> lanes(1);
    Lane* lane = lanes.Next([](Lane&) { return true; });
    ASSERT_NE(lane, nullptr);
    lanes.Launch([](Lane& working) { working.worker = std::this_thread::get_id(); });
    EXPECT_EQ(lane->worker, std::this_thread::get_id());
    BatchLanes<Lane> several(3);
    Lane* first = several.Next([](Lane&) { return true; });
    several.Launch([](Lane& working) { working.worker = std::this_thread::get_id(); });
    several.DrainAll([](Lane&) { return true; });
    EXPECT_NE(first->worker, std::this_thread::get_id());
}

TEST(BatchLanes, WhatTheWorkThrowsComesOutWhereItIsDrained) {
    BatchLanes<Lane> lanes(3);
    const auto drain = [](Lane&) { return true; };
    ASSERT_NE(lanes.Next(drain), nullptr);
    lanes.Launch([](Lane&) { throw std::runtime_error("no memory for the batch"); });
    ASSERT_NE(lanes.Next(drain), nullptr);
    lanes.Launch([](Lane& working) { working.result = 1; });
    EXPECT_THROW(lanes.DrainAll(drain), std::runtime_error);
}

TEST(BatchLanes, LanesThatGoAwayFinishTheirBatches) {
    std::atomic<int> finished{0};
    {
        BatchLanes<Lane> lanes(4);
        for (int batch = 0; batch < 4; ++batch) {
            ASSERT_NE(lanes.Next([](Lane&) { return true; }), nullptr);
            lanes.Launch([&finished](Lane&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++finished;
            });
        }
    }
    EXPECT_EQ(finished, 4);
}

}  // namespace
