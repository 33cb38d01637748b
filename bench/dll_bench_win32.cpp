// Throughput of ebcdic.dll's export, called as a host calls it, against a
// plain strlen and translation loop built by the same compiler. Prints a
// table, or JSON with --json.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "export_functions.h"
#include "reference_loop.h"
#include "standin_controls.h"
#include "translate.h"

namespace {

double Now() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best bytes per second of `run` over `size` bytes, from several timed
// batches of at least 20 ms each.
template <typename Run>
double BestThroughput(std::size_t size, Run run) {
    long iterations = 1;
    for (;;) {
        const double start = Now();
        for (long i = 0; i < iterations; ++i) run();
        if (Now() - start >= 0.02) break;
        iterations *= 2;
    }
    double best = 0;
    for (int batch = 0; batch < 7; ++batch) {
        const double start = Now();
        for (long i = 0; i < iterations; ++i) run();
        const double rate = static_cast<double>(size) * static_cast<double>(iterations) / (Now() - start);
        if (rate > best) best = rate;
    }
    return best;
}

volatile unsigned char g_sink;

}  // namespace

int main(int argc, char** argv) {
    const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
    StandinBehaviour behaviour{};
    behaviour.reuse_storage = 1;
    StandinSetBehaviour(&behaviour);

    std::vector<std::size_t> sizes;
    for (std::size_t size = 16; size <= (4u << 20); size *= 4) sizes.push_back(size);
    std::vector<double> export_rates;
    std::vector<double> reference_rates;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(1, 255);
    for (const std::size_t size : sizes) {
        // `size` bytes, the zero byte included.
        std::string source(size - 1, '\0');
        for (char& c : source) c = static_cast<char>(byte(random));
        std::vector<unsigned char> destination(size);
        HostStringHandle handle = 0;
        export_rates.push_back(BestThroughput(size, [&] {
            Exports().ascii_to_ebcdic(source.c_str(), &handle);
        }));
        reference_rates.push_back(BestThroughput(size, [&] {
            const std::size_t length = std::strlen(source.c_str()) + 1;
            ReferenceLoop(AsciiToEbcdicTable, reinterpret_cast<const unsigned char*>(source.c_str()),
                          destination.data(), length);
            g_sink = destination[length - 1];
        }));
    }

    if (json) {
        std::printf("{\"contenders\": [\n");
        const char* names[] = {"ebcdic.dll export (Wine)", "strlen + reference loop (Wine)"};
        const std::vector<double>* rates[] = {&export_rates, &reference_rates};
        for (int c = 0; c < 2; ++c) {
            std::printf("  {\"name\": \"%s\", \"points\": [", names[c]);
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                std::printf("%s[%u, %.0f]", i ? ", " : "", static_cast<unsigned>(sizes[i]), (*rates[c])[i]);
            }
            std::printf("]}%s\n", c == 0 ? "," : "");
        }
        std::printf("]}\n");
        return 0;
    }
    std::printf("%10s %16s %16s %8s\n", "bytes", "export MB/s", "reference MB/s", "ratio");
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::printf("%10u %16.0f %16.0f %8.3f\n", static_cast<unsigned>(sizes[i]), export_rates[i] / 1e6,
                    reference_rates[i] / 1e6, export_rates[i] / reference_rates[i]);
    }
    return 0;
}
