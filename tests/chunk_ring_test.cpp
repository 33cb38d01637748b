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

#include "streaming/chunk_ring.h"

namespace {

using namespace std::chrono_literals;

// Long enough for a stage that should wait to have been given its chunk
// by mistake; a stage that should go on gets far longer. A stage just
// started gets a while to reach its wait, even on a loaded machine.
constexpr auto kStillWaiting = 100ms;
constexpr auto kEntersItsWait = 2s;
constexpr auto kGoesOn = 20s;

// Two rings sharing one stop state, as in the record stream; the second
// has three stages, as the byte stream's ring has.
struct Stream {
    StopState state;
    ChunkRing input{state, 2};
    ChunkRing output{state, 3};
};

// Fills the ring, so that its first stage then waits.
void Fill(ChunkRing& ring) {
    for (std::size_t i = 0; i < kChunks; ++i) {
        ASSERT_NE(ring.Next(0), nullptr);
        ring.Pass(0);
    }
}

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
    ASSERT_NO_FATAL_FAILURE(Fill(ring));
    std::atomic<bool> asking{false};
    std::future<Chunk*> refill = InThread([stream, &asking] {
        asking = true;
        return stream->input.Next(0);
    });
    // Only a stage that finds the ring full waits for half of it.
    while (!asking) std::this_thread::yield();
    EXPECT_FALSE(Ready(refill, kEntersItsWait)) << "the full ring gave a chunk";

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
    ASSERT_NO_FATAL_FAILURE(Fill(stream->output));
    struct Waiting {
        const char* stage;
        std::future<Chunk*> given;
    };
    Waiting waiting[] = {
        {"the first ring's last stage", InThread([stream] { return stream->input.Next(1); })},
        {"the second ring's first stage, waiting for half the ring",
         InThread([stream] { return stream->output.Next(0); })},
    };
    for (Waiting& stage : waiting) EXPECT_FALSE(Ready(stage.given, kEntersItsWait)) << stage.stage;

    Stop(stream->state, Failure::Write, "the disk is full");
    for (Waiting& stage : waiting) {
        ASSERT_TRUE(Ready(stage.given, kGoesOn)) << stage.stage << " still waits";
        EXPECT_EQ(stage.given.get(), nullptr) << stage.stage;
    }
    EXPECT_EQ(stream->state.outcome.failure, Failure::Write);
}

// Two or three stages, each in its own thread, with one of them slow.
struct Relay {
    const char* name;
    std::size_t stages;
    int slow_stage;  // -1: none
};

std::ostream& operator<<(std::ostream& out, const Relay& relay) { return out << relay.name; }

// Works for about 20 µs: a sleep that short may take far longer or no time,
// depending on the system.
void Work() {
    const auto until = std::chrono::steady_clock::now() + 20us;
    while (std::chrono::steady_clock::now() < until) {
    }
}

class ChunkRingRelay : public testing::TestWithParam<Relay> {};

TEST_P(ChunkRingRelay, EveryChunkPassesEveryStageInOrder) {
    constexpr long kPassed = 2000;
    const Relay relay = GetParam();
    const auto stream = std::make_shared<Stream>();
    ChunkRing& ring = relay.stages == 2 ? stream->input : stream->output;
    const auto out_of_order = std::make_shared<std::atomic<long>>(0);
    std::vector<std::future<long>> stages;
    for (std::size_t number = 0; number < relay.stages; ++number) {
        stages.push_back(InThread([stream, &ring, out_of_order, relay, number] {
            for (long i = 1; i <= kPassed; ++i) {
                Chunk* chunk = ring.Next(number);
                if (chunk == nullptr) return i - 1;
                if (number == 0) {
                    chunk->size = i;
                } else if (chunk->size != i) {
                    ++*out_of_order;
                }
                if (relay.slow_stage == static_cast<int>(number)) Work();
                ring.Pass(number);
            }
            return kPassed;
        }));
    }
    const auto deadline = std::chrono::steady_clock::now() + kGoesOn;
    for (std::size_t number = 0; number < relay.stages; ++number) {
        ASSERT_TRUE(Ready(stages[number], deadline - std::chrono::steady_clock::now()))
            << "stage " << number << " still waits for a chunk";
        EXPECT_EQ(stages[number].get(), kPassed) << "stage " << number;
    }
    EXPECT_EQ(out_of_order->load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, ChunkRingRelay,
                         testing::Values(Relay{"two_none_slow", 2, -1}, Relay{"two_first_slow", 2, 0},
                                         Relay{"two_last_slow", 2, 1}, Relay{"three_none_slow", 3, -1},
                                         Relay{"three_first_slow", 3, 0}, Relay{"three_middle_slow", 3, 1},
                                         Relay{"three_last_slow", 3, 2}),
                         [](const testing::TestParamInfo<Relay>& info) { return info.param.name; });

}  // namespace
