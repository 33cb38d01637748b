// Under Wine, built by the same compiler as ebcdic.dll: the DLL's export,
// called as a host calls it, against msvcrt's strlen plus the plain loop;
// the zero search against msvcrt's strlen; and TranslateBytes with each of
// its kernels (the code the DLL links) against the plain loop and memcpy,
// each copy kernel against memcpy, and the cost of a process heap block, on
// text and on random bytes. Prints tables, or JSON with --json.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "ebcdic_dll.h"
#include "export_functions.h"
#include "kernels.h"
#include "reference_loop.h"
#include "standin_controls.h"
#include "zero_search.h"

namespace {

double Now() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

volatile std::size_t g_sink;

// The export of another build of the DLL, given with --compare, measured in
// the same run.
ConvertFunction g_compared = nullptr;

struct Contender {
    std::string name;  // as in the report and the chart
    std::function<void()> run;
    long iterations = 1;
    double best = 0;  // bytes per second
};

// Batches of at least 20 ms for each contender, in turns, so that a slow
// spell of the machine does not fall on one of them; keeps each one's best.
void Measure(std::vector<Contender>& contenders, std::size_t size) {
    for (Contender& c : contenders) {
        for (;;) {
            const double start = Now();
            for (long i = 0; i < c.iterations; ++i) c.run();
            if (Now() - start >= 0.02) break;
            c.iterations *= 2;
        }
    }
    for (int round = 0; round < 7; ++round) {
        for (Contender& c : contenders) {
            const double start = Now();
            for (long i = 0; i < c.iterations; ++i) c.run();
            const double rate = static_cast<double>(size) * static_cast<double>(c.iterations) / (Now() - start);
            if (rate > c.best) c.best = rate;
        }
    }
}

// The buffers of one size: page-aligned source and destination (see
// bench_inputs.h), the source also as a string of `size` bytes with its zero
// byte.
struct Buffers {
    PageAligned source;
    PageAligned destination;
    const char* string() const { return reinterpret_cast<const char*>(source.data); }
};

Buffers MakeBuffers(Input input, std::size_t size) {
    Buffers buffers{AllocatePageAligned(size), AllocatePageAligned(size)};
    const std::vector<unsigned char> bytes = MakeInput(input, size);
    std::memcpy(buffers.source.data, bytes.data(), size);
    buffers.source.data[size - 1] = 0;
    return buffers;
}

// The columns of a translation or copy kernel, as in the report and the chart.
std::string KernelColumn(const char* kernel) { return std::string(kernel) + " kernel"; }
std::string CopyColumn(const char* kernel) { return std::string(kernel) + " copy"; }

std::size_t TouchHeapBlock(std::size_t size) {
    auto* block = static_cast<volatile unsigned char*>(HeapAlloc(GetProcessHeap(), 0, size));
    for (std::size_t i = 0; i < size; i += 4096) block[i] = 1;
    block[size - 1] = 1;
    HeapFree(GetProcessHeap(), 0, const_cast<unsigned char*>(block));
    return size;
}

// Where a heap block starts to come in fresh pages: the microseconds of
// TouchHeapBlock around the sizes where the cost jumps, best of 50.
void PrintHeapSteps() {
    std::printf("heap block (HeapAlloc, a byte written in each page, HeapFree), best of 50\n");
    for (std::size_t kib = 80; kib <= 520; kib += kib < 100 ? 2 : kib < 500 ? 100 : 4) {
        double best = 1e9;
        for (int round = 0; round < 50; ++round) {
            const double start = Now();
            g_sink = TouchHeapBlock(kib * 1024);
            best = std::min(best, Now() - start);
        }
        std::printf("%5u KiB %9.1f us\n", static_cast<unsigned>(kib), best * 1e6);
    }
    std::printf("\n");
}

std::vector<Contender> ContendersFor(Input input, const Buffers& b, std::size_t size) {
    const std::string on = std::string(" (Wine, ") + InputName(input) + ")";
    const auto count = static_cast<std::int32_t>(size);
    static HostStringHandle handle = 0;
    std::vector<Contender> contenders = {
        {"ebcdic.dll export" + on, [&b] { Exports().ascii_to_ebcdic(b.string(), &handle); }},
        {"other DLL's export" + on, [&b] { g_compared(b.string(), &handle); }},
        {"strlen + reference loop" + on,
         [&b] {
             const std::size_t length = std::strlen(b.string()) + 1;
             ReferenceLoop(AsciiToEbcdicTable, b.source.data, b.destination.data, length);
         }},
        {"zero search + TranslateBytes" + on,
         [&b] {
             const std::size_t length = CountBytesBeforeZero(b.string()) + 1;
             TranslateBytes(AsciiToEbcdicTable, b.source.data, b.destination.data,
                            static_cast<std::int32_t>(length));
         }},
        {"zero search" + on, [&b] { g_sink = CountBytesBeforeZero(b.string()); }},
        {"msvcrt strlen" + on, [&b] { g_sink = std::strlen(b.string()); }},
        {"TranslateBytes" + on,
         [&b, count] { TranslateBytes(AsciiToEbcdicTable, b.source.data, b.destination.data, count); }},
        {"reference loop" + on,
         [&b, size] { ReferenceLoop(AsciiToEbcdicTable, b.source.data, b.destination.data, size); }},
        {"msvcrt memcpy" + on, [&b, size] { std::memcpy(b.destination.data, b.source.data, size); }},
        // What the export pays for its copy of a source longer than its stack
        // buffer: a process heap block of that size, a byte written in each
        // page, freed.
        {"heap block" + on, [size] { g_sink = TouchHeapBlock(size); }},
    };
    if (g_compared == nullptr) contenders.erase(contenders.begin() + 1);
    for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
        if (!kernel.supported()) continue;
        contenders.push_back({KernelColumn(kernel.name) + on, [&b, count, run = kernel.run] {
                                  run(AsciiToEbcdicTable, b.source.data, b.destination.data, count);
                              }});
    }
    for (const KernelEntry<CopyKernel>& copy : CopyKernels()) {
        if (!copy.supported()) continue;
        contenders.push_back({CopyColumn(copy.name) + on, [&b, size, run = copy.run] {
                                  run(b.destination.data, b.source.data, size);
                              }});
    }
    return contenders;
}

struct Series {
    std::string name;
    std::vector<double> rates;
};

double RateOf(const std::vector<Series>& all, const std::string& name, std::size_t i) {
    for (const Series& s : all) {
        if (s.name == name) return s.rates[i];
    }
    return 0;
}

void PrintTable(const std::vector<Series>& all, const std::vector<std::size_t>& sizes, Input input) {
    const std::string on = std::string(" (Wine, ") + InputName(input) + ")";
    std::vector<std::string> columns = {"ebcdic.dll export", "other DLL's export", "strlen + reference loop",
                                        "zero search + TranslateBytes", "zero search", "msvcrt strlen",
                                        "TranslateBytes"};
    if (g_compared == nullptr) columns.erase(columns.begin() + 1);
    for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
        if (kernel.supported()) columns.push_back(KernelColumn(kernel.name));
    }
    columns.push_back("reference loop");
    for (const KernelEntry<CopyKernel>& copy : CopyKernels()) {
        if (copy.supported()) columns.push_back(CopyColumn(copy.name));
    }
    columns.push_back("msvcrt memcpy");
    columns.push_back("heap block");
    std::printf("MB/s on %s\n%9s", InputName(input), "bytes");
    for (const std::string& column : columns) {
        std::printf(" %*s", static_cast<int>(column.size()), column.c_str());
    }
    std::printf(" %12s %14s\n", "export/ref", "TB/avx2");
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::printf("%9u", static_cast<unsigned>(sizes[i]));
        for (const std::string& column : columns) {
            std::printf(" %*.0f", static_cast<int>(column.size()), RateOf(all, column + on, i) / 1e6);
        }
        std::printf(" %12.2f %14.2f\n",
                    RateOf(all, "ebcdic.dll export" + on, i) / RateOf(all, "strlen + reference loop" + on, i),
                    RateOf(all, "TranslateBytes" + on, i) / RateOf(all, KernelColumn("avx2") + on, i));
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc) {
            const HMODULE other = LoadLibraryA(argv[++i]);
            if (other == nullptr) {
                std::fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", argv[i], GetLastError());
                return 1;
            }
            g_compared = AsConvertFunction(GetProcAddress(other, "AsciiToEbcdic"));
        } else {
            std::fprintf(stderr, "usage: ebcdic-bench-win32 [--json] [--compare OTHER.dll]\n");
            return 2;
        }
    }
    StandinBehaviour behaviour{};
    behaviour.reuse_storage = 1;
    StandinSetBehaviour(&behaviour);

    std::vector<std::size_t> sizes;
    for (std::size_t size = 16; size <= (16u << 20); size *= 4) {
        sizes.push_back(size);
        // Around the size from which the export's heap block comes in fresh
        // pages on every call.
        if (size == 65536) sizes.insert(sizes.end(), {96u << 10, 128u << 10});
    }
    std::vector<Series> all;
    for (const Input input : {Input::kText, Input::kRandom}) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Buffers buffers = MakeBuffers(input, sizes[i]);
            std::vector<Contender> contenders = ContendersFor(input, buffers, sizes[i]);
            Measure(contenders, sizes[i]);
            for (const Contender& c : contenders) {
                if (i == 0) all.push_back({c.name, {}});
                for (Series& s : all) {
                    if (s.name == c.name) s.rates.push_back(c.best);
                }
            }
        }
    }

    if (json) {
        std::printf("{\"contenders\": [\n");
        for (std::size_t c = 0; c < all.size(); ++c) {
            std::printf("  {\"name\": \"%s\", \"points\": [", all[c].name.c_str());
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                std::printf("%s[%u, %.0f]", i ? ", " : "", static_cast<unsigned>(sizes[i]), all[c].rates[i]);
            }
            std::printf("]}%s\n", c + 1 < all.size() ? "," : "");
        }
        std::printf("]}\n");
        return 0;
    }
    PrintHeapSteps();
    std::printf("TranslateBytes runs the %s kernel here\n", ChosenTranslationKernel().name);
    for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
        if (!kernel.supported()) {
            std::printf("%s skipped: this CPU does not support it\n", KernelColumn(kernel.name).c_str());
        }
    }
    for (const KernelEntry<CopyKernel>& copy : CopyKernels()) {
        if (!copy.supported()) {
            std::printf("%s skipped: this CPU does not support it\n", CopyColumn(copy.name).c_str());
        }
    }
    std::printf("\n");
    for (const Input input : {Input::kText, Input::kRandom}) PrintTable(all, sizes, input);
    return 0;
}
