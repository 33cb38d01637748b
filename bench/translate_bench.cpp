// Throughput of TranslateBytes and of each of its kernels, the whole export
// path on the stand-in host, the zero search, and the references around
// them: the plain loop, memcpy, glibc strlen, glibc iconv and ICU. Each on
// English text and on uniformly random bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "ebcdic.h"
#include "reference_loop.h"
#include "standin_controls.h"
#include "kernels.h"

#if EBCDIC_BENCH_ICONV
#include <iconv.h>
#endif
#if EBCDIC_BENCH_ICU
#include <unicode/ucnv.h>
#endif

namespace {

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(16)->Range(16, 16 << 20);
}

// `convert` from one page-aligned buffer into another, `state.range(0)`
// bytes a call.
template <typename Convert>
void Run(benchmark::State& state, Input input, Convert convert) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const PageAligned source = AllocatePageAligned(size);
    const PageAligned destination = AllocatePageAligned(size);
    const std::vector<unsigned char> bytes = MakeInput(input, size);
    std::memcpy(source.data, bytes.data(), size);
    for (auto _ : state) {
        convert(source.data, destination.data, size);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void Kernel(benchmark::State& state, Input input, const TranslationTable* table,
            TranslationKernel kernel) {
    Run(state, input, [table, kernel](const unsigned char* s, unsigned char* d, std::size_t n) {
        kernel(*table, s, d, static_cast<std::int32_t>(n));
    });
}

// The plain loop in the kernels' shape.
void PlainLoop(const TranslationTable& table, const unsigned char* source, unsigned char* destination,
               std::int32_t count) {
    ReferenceLoop(table, source, destination, static_cast<std::size_t>(count));
}

void Memcpy(benchmark::State& state) {
    Run(state, Input::kText,
        [](const unsigned char* s, unsigned char* d, std::size_t n) { std::memcpy(d, s, n); });
}
BENCHMARK(Memcpy)->Apply(Sizes);

// The whole export: count, prepare, get storage, translate. The stand-in
// keeps the storage between calls, so its allocation is not measured.
void ExportAsciiToEbcdic(benchmark::State& state, Input input) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<unsigned char> source = MakeInput(input, size);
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

// Counting a string of `size` bytes, the zero byte included.
template <typename Count>
void CountString(benchmark::State& state, Count count) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const PageAligned text = AllocatePageAligned(size);
    const std::vector<unsigned char> bytes = MakeInput(Input::kText, size);
    std::memcpy(text.data, bytes.data(), size);
    text.data[size - 1] = 0;
    const auto* string = reinterpret_cast<const char*>(text.data);
    for (auto _ : state) {
        benchmark::DoNotOptimize(string);
        benchmark::DoNotOptimize(count(string));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

#if EBCDIC_BENCH_ICONV
void IconvToIbm500(benchmark::State& state, Input input) {
    const iconv_t converter = iconv_open("IBM500", "ISO-8859-1");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv has no ISO-8859-1 to IBM500");
        return;
    }
    Run(state, input, [converter](const unsigned char* s, unsigned char* d, std::size_t n) {
        char* in = const_cast<char*>(reinterpret_cast<const char*>(s));
        char* out = reinterpret_cast<char*>(d);
        std::size_t in_left = n;
        std::size_t out_left = n;
        iconv(converter, &in, &in_left, &out, &out_left);
    });
    iconv_close(converter);
}
#endif

#if EBCDIC_BENCH_ICU
void IcuToIbm500(benchmark::State& state, Input input) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* latin1 = ucnv_open("ISO-8859-1", &status);
    UConverter* ebcdic = ucnv_open("ibm-500", &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("ICU has no ibm-500");
        return;
    }
    Run(state, input, [latin1, ebcdic](const unsigned char* s, unsigned char* d, std::size_t n) {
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
#endif

// Every zero search this CPU supports, as ZeroSearch/NAME/SIZE; the ones it
// does not are named on standard error.
void RegisterZeroSearches() {
    for (const KernelEntry<ZeroSearchKernel>& search : ZeroSearchKernels()) {
        if (!search.supported()) {
            std::fprintf(stderr, "zero search %s skipped: this CPU does not support it\n", search.name);
            continue;
        }
        benchmark::RegisterBenchmark((std::string("ZeroSearch/") + search.name).c_str(),
                                     [run = search.run](benchmark::State& state) { CountString(state, run); })
            ->Apply(Sizes);
    }
}

// Each of these on text and on random bytes, as NAME/text/SIZE and
// NAME/random/SIZE; each kernel as Kernel/KERNEL/text/SIZE.
void RegisterForBothInputs() {
    struct Translation {
        const char* name;
        const TranslationTable* table;
        TranslationKernel kernel;
    };
    const Translation translations[] = {
        // TranslateBytes: the kernel chosen for this CPU.
        {"TranslateBytesToEbcdic", &AsciiToEbcdicTable, TranslateBytes},
        {"TranslateBytesToAscii", &EbcdicToAsciiTable, TranslateBytes},
        {"ReferenceLoop", &AsciiToEbcdicTable, PlainLoop},
    };
    for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
        if (!kernel.supported()) {
            std::fprintf(stderr, "translation kernel %s skipped: this CPU does not support it\n", kernel.name);
        }
    }
    for (const Input input : {Input::kText, Input::kRandom}) {
        const auto name = [input](const std::string& base) { return base + "/" + InputName(input); };
        for (const Translation& t : translations) {
            benchmark::RegisterBenchmark(name(t.name).c_str(), Kernel, input, t.table, t.kernel)->Apply(Sizes);
        }
        for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
            if (!kernel.supported()) continue;
            benchmark::RegisterBenchmark(name(std::string("Kernel/") + kernel.name).c_str(), Kernel, input,
                                         &AsciiToEbcdicTable, kernel.run)
                ->Apply(Sizes);
        }
        benchmark::RegisterBenchmark(name("ExportAsciiToEbcdic").c_str(), ExportAsciiToEbcdic, input)
            ->Apply(Sizes);
#if EBCDIC_BENCH_ICONV
        benchmark::RegisterBenchmark(name("IconvToIbm500").c_str(), IconvToIbm500, input)->Apply(Sizes);
#endif
#if EBCDIC_BENCH_ICU
        benchmark::RegisterBenchmark(name("IcuToIbm500").c_str(), IcuToIbm500, input)->Apply(Sizes);
#endif
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterForBothInputs();
    RegisterZeroSearches();
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "peers left out: %s\n",
                 EBCDIC_BENCH_ICONV && EBCDIC_BENCH_ICU ? "none"
                 : EBCDIC_BENCH_ICONV                   ? "ICU (not found at build time)"
                 : EBCDIC_BENCH_ICU                     ? "glibc iconv (no iconv.h)"
                                                        : "glibc iconv, ICU");
    std::fprintf(stderr, "TranslateBytes runs the %s kernel on this CPU\n", ChosenTranslationKernel().name);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
