// Eight threads converting at once, each through its own host strings.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "export_functions.h"
#include "standin_controls.h"
#include "translate.h"

namespace {

// Returns a copy of the text behind a handle, cut at its first zero byte because strlen and not
// the reported size sets the length. A null pointer or a size of zero or less gives the marker
// "<no string>", so an empty source passes its round trip only if the peek reports a positive size
// for it.
std::string HostText(HostStringHandle handle) {
    std::int32_t size = 0;
    const char* data = StandinPeekString(handle, &size);
    return data == nullptr || size <= 0 ? std::string("<no string>") : std::string(data, std::strlen(data));
}

TEST(Threads, EightThreadsConvertAtOnce) {
    StandinReset();
    std::atomic<bool> stop{false};
    std::atomic<long> checked{0};
    std::atomic<long> wrong{0};

    // The generator, both handles and the strings belong to one thread. Only the stop flag and the
    // two counters are shared, and those are atomic.
    const auto worker = [&](unsigned seed) {
        std::mt19937 random(seed);
        // Zero is left out because the exports take c_str() pointers, where a zero byte would end
        // the text early.
        std::uniform_int_distribution<int> byte(1, 255);
        std::uniform_int_distribution<int> length(0, 512);
        HostStringHandle there = 0;
        HostStringHandle back = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            std::string source(static_cast<std::size_t>(length(random)), '\0');
            for (char& c : source) c = static_cast<char>(byte(random));
            std::string expected(source.size(), '\0');
            TranslateBytes(AsciiToEbcdicTable, reinterpret_cast<const unsigned char*>(source.data()),
                           reinterpret_cast<unsigned char*>(expected.data()),
                           static_cast<std::int32_t>(source.size()));

            // The way back starts from the expected bytes, not from the first result, and && ends
            // the round at its first failure, so a round adds exactly one to one counter.
            const bool ok = Exports().ascii_to_ebcdic(source.c_str(), &there) == 1 &&
                            HostText(there) == expected &&
                            Exports().ebcdic_to_ascii(expected.c_str(), &back) == 1 &&
                            HostText(back) == source;
            (ok ? checked : wrong).fetch_add(1, std::memory_order_relaxed);
        }
    };

    std::vector<std::thread> threads;
    for (unsigned i = 0; i < 8; ++i) threads.emplace_back(worker, 1000 + i);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // This has to come before the joins, since the workers loop until they see it.
    stop = true;
    for (std::thread& thread : threads) thread.join();

    std::cout << "round trips checked by 8 threads in 2 s: " << checked.load() << "\n";
    EXPECT_EQ(wrong.load(), 0);
    // Guards against a pass in which the threads hardly ran.
    EXPECT_GT(checked.load(), 1000);
    StandinReset();
}

}  // namespace
