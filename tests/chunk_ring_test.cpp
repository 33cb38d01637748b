// The ring of chunks that the converter's threads pass: who is woken when,
// and that no chunk is lost or reordered on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "chunk_ring.h"

namespace {

using namespace std::chrono_literals;

// Long enough for a stage that should wait to have been given its chunk
// by mistake; a stage that should go on gets far longer.
constexpr auto kStillWaiting = 100ms;
constexpr auto kGoesOn = 20s;

// Two rings of one stream, as the record stream has them.
struct Stream {
    StopState state;
    ChunkRing input{state, 2};
    ChunkRing output{state, 3};
};

// Runs `stage` in a thread of its own. A stage that never returns, which
// fails the test, is left waiting: `stage` holds the stream it uses.
template <typename Stage>
auto InThread(Stage stage) {
    std::packaged_task task(std::move(stage));
    auto result = task.get_future();
    std::thread(std::move(task)).detach();
    return result;
}

template <typename Result>
bool Ready(std::future<Result>& result, std::chrono::steady_clock::duration within) {
    return result.wait_for(within) == std::future_status::ready;
}

TEST(ChunkRing, FirstStageFindingTheRingFullWaitsUntilHalfIsFree) {
    const auto stream = std::make_shared<Stream>();
    ChunkRing& ring = stream->input;
    for (std::size_t i = 0; i < kChunks; ++i) {
        ASSERT_NE(ring.Next(0), nullptr);
        ring.Pass(0);
    }
    std::atomic<bool> asking{false};
    std::future<Chunk*> refill = InThread([stream, &asking] {
        asking = true;
        return stream->input.Next(0);
    });
    // Only a stage that finds the ring full waits for half of it.
    while (!asking) std::this_thread::yield();
    EXPECT_FALSE(Ready(refill, kStillWaiting)) << "the full ring gave a chunk";

    Chunk* first = nullptr;
    for (std::size_t freed = 1; freed <= kChunks / 2; ++freed) {
        Chunk* chunk = ring.Next(1);
        ASSERT_NE(chunk, nullptr);
        if (first == nullptr) first = chunk;
        ring.Pass(1);
        if (freed < kChunks / 2) {
            EXPECT_FALSE(Ready(refill, kStillWaiting)) << "the first stage went on with " << freed << " chunk(s) free";
        }
    }
    ASSERT_TRUE(Ready(refill, kGoesOn)) << "half the ring is free, and the first stage still waits";
    EXPECT_EQ(refill.get(), first);
}

TEST(ChunkRing, FirstStageWithRoomGoesOnAtOnce) {
    const auto stream = std::make_shared<Stream>();
    for (std::size_t i = 0; i + 1 < kChunks; ++i) {
        ASSERT_NE(stream->input.Next(0), nullptr);
        stream->input.Pass(0);
    }
    std::future<Chunk*> last = InThread([stream] { return stream->input.Next(0); });
    ASSERT_TRUE(Ready(last, kGoesOn)) << "one chunk is free, and the first stage waits";
    EXPECT_NE(last.get(), nullptr);
}

TEST(ChunkRing, StopWakesTheStagesOfEveryRing) {
    const auto stream = std::make_shared<Stream>();
    std::future<Chunk*> framer = InThread([stream] { return stream->input.Next(1); });
    std::future<Chunk*> writer = InThread([stream] { return stream->output.Next(2); });
    EXPECT_FALSE(Ready(framer, kStillWaiting));
    EXPECT_FALSE(Ready(writer, kStillWaiting));

    Stop(stream->state, Failure::Write, "the disk is full");
    ASSERT_TRUE(Ready(framer, kGoesOn)) << "the first ring's stage still waits";
    ASSERT_TRUE(Ready(writer, kGoesOn)) << "the second ring's stage still waits";
    EXPECT_EQ(framer.get(), nullptr);
    EXPECT_EQ(writer.get(), nullptr);
    EXPECT_EQ(stream->state.outcome.failure, Failure::Write);
}

// Three stages, each in its own thread, with one of them slow.
struct Relay {
    const char* name;
    int slow_stage;  // -1: none
};

std::ostream& operator<<(std::ostream& out, const Relay& relay) { return out << relay.name; }

class ChunkRingRelay : public testing::TestWithParam<Relay> {};

TEST_P(ChunkRingRelay, EveryChunkPassesEveryStageInOrder) {
    constexpr long kPassed = 2000;
    const auto stream = std::make_shared<Stream>();
    const auto out_of_order = std::make_shared<std::atomic<long>>(0);
    const int slow_stage = GetParam().slow_stage;
    std::vector<std::future<long>> stages;
    for (std::size_t number = 0; number < 3; ++number) {
        stages.push_back(InThread([stream, out_of_order, slow_stage, number] {
            ChunkRing& ring = stream->output;
            for (long i = 1; i <= kPassed; ++i) {
                Chunk* chunk = ring.Next(number);
                if (chunk == nullptr) return i - 1;
                if (number == 0) {
                    chunk->size = i;
                } else if (chunk->size != i) {
                    ++*out_of_order;
                }
                if (slow_stage == static_cast<int>(number)) std::this_thread::sleep_for(20us);
                ring.Pass(number);
            }
            return kPassed;
        }));
    }
    const auto deadline = std::chrono::steady_clock::now() + kGoesOn;
    for (std::size_t number = 0; number < 3; ++number) {
        ASSERT_TRUE(Ready(stages[number], deadline - std::chrono::steady_clock::now()))
            << "stage " << number << " still waits for a chunk";
        EXPECT_EQ(stages[number].get(), kPassed) << "stage " << number;
    }
    EXPECT_EQ(out_of_order->load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, ChunkRingRelay,
                         testing::Values(Relay{"none_slow", -1}, Relay{"first_slow", 0}, Relay{"middle_slow", 1},
                                         Relay{"last_slow", 2}),
                         [](const testing::TestParamInfo<Relay>& info) { return info.param.name; });

}  // namespace
