// Throughput of TranslateBytes, the whole export path on the stand-in host,
// and the references around them: a plain loop, memcpy, glibc iconv and ICU.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "ebcdic.h"
#include "reference_loop.h"
#include "standin_controls.h"
#include "translate.h"

#if EBCDIC_BENCH_ICONV
#include <iconv.h>
#endif
#if EBCDIC_BENCH_ICU
#include <unicode/ucnv.h>
#endif

namespace {

// Random text without zero bytes, `size` bytes long; the last one is the
// zero byte where the caller needs a string.
std::vector<unsigned char> Text(std::size_t size) {
    std::vector<unsigned char> text(size);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(1, 255);
    for (unsigned char& b : text) b = static_cast<unsigned char>(byte(random));
    return text;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(16)->Range(16, 16 << 20);
}

template <typename Convert>
void Run(benchmark::State& state, Convert convert) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<unsigned char> source = Text(size);
    std::vector<unsigned char> destination(size);
    for (auto _ : state) {
        convert(source.data(), destination.data(), size);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void TranslateBytesToEbcdic(benchmark::State& state) {
    Run(state, [](const unsigned char* s, unsigned char* d, std::size_t n) {
        TranslateBytes(AsciiToEbcdicTable, s, d, static_cast<std::int32_t>(n));
    });
}
BENCHMARK(TranslateBytesToEbcdic)->Apply(Sizes);

void TranslateBytesToAscii(benchmark::State& state) {
    Run(state, [](const unsigned char* s, unsigned char* d, std::size_t n) {
        TranslateBytes(EbcdicToAsciiTable, s, d, static_cast<std::int32_t>(n));
    });
}
BENCHMARK(TranslateBytesToAscii)->Apply(Sizes);

void ReferenceLoopToEbcdic(benchmark::State& state) {
    Run(state, [](const unsigned char* s, unsigned char* d, std::size_t n) {
        ReferenceLoop(AsciiToEbcdicTable, s, d, n);
    });
}
BENCHMARK(ReferenceLoopToEbcdic)->Apply(Sizes);

void Memcpy(benchmark::State& state) {
    Run(state, [](const unsigned char* s, unsigned char* d, std::size_t n) { std::memcpy(d, s, n); });
}
BENCHMARK(Memcpy)->Apply(Sizes);

// The whole export: count, prepare, get storage, translate. The stand-in
// keeps the storage between calls, so its allocation is not measured.
void ExportAsciiToEbcdic(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> source = Text(size);
    source.back() = 0;
    StandinReset();
    StandinBehaviour behaviour{};
    behaviour.reuse_storage = 1;
    StandinSetBehaviour(&behaviour);
    HostStringHandle handle = 0;
    for (auto _ : state) {
        if (AsciiToEbcdic(reinterpret_cast<const char*>(source.data()), &handle) != 1) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    StandinReset();
}
BENCHMARK(ExportAsciiToEbcdic)->Apply(Sizes);

#if EBCDIC_BENCH_ICONV
void IconvToIbm500(benchmark::State& state) {
    const iconv_t converter = iconv_open("IBM500", "ISO-8859-1");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no ISO-8859-1 to IBM500");
        return;
    }
    Run(state, [converter](const unsigned char* s, unsigned char* d, std::size_t n) {
        char* in = const_cast<char*>(reinterpret_cast<const char*>(s));
        char* out = reinterpret_cast<char*>(d);
        std::size_t in_left = n;
        std::size_t out_left = n;
        iconv(converter, &in, &in_left, &out, &out_left);
    });
    iconv_close(converter);
}
BENCHMARK(IconvToIbm500)->Apply(Sizes);
#endif

#if EBCDIC_BENCH_ICU
void IcuToIbm500(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* latin1 = ucnv_open("ISO-8859-1", &status);
    UConverter* ebcdic = ucnv_open("ibm-500", &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("ICU has no ibm-500");
        return;
    }
    Run(state, [latin1, ebcdic](const unsigned char* s, unsigned char* d, std::size_t n) {
        UErrorCode error = U_ZERO_ERROR;
        char* target = reinterpret_cast<char*>(d);
        const char* in = reinterpret_cast<const char*>(s);
        UChar pivot[1024];
        UChar* pivot_source = pivot;
        UChar* pivot_target = pivot;
        ucnv_convertEx(ebcdic, latin1, &target, target + n, &in, in + n, pivot, &pivot_source,
                       &pivot_target, pivot + 1024, true, true, &error);
    });
    ucnv_close(latin1);
    ucnv_close(ebcdic);
}
BENCHMARK(IcuToIbm500)->Apply(Sizes);
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "peers left out: %s\n",
                 EBCDIC_BENCH_ICONV && EBCDIC_BENCH_ICU ? "none"
                 : EBCDIC_BENCH_ICONV                   ? "ICU (not found at build time)"
                 : EBCDIC_BENCH_ICU                     ? "glibc iconv (no iconv.h)"
                                                        : "glibc iconv, ICU");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
