// Throughput of the record framing alone, in memory: 256 MiB of 80-byte
// records (and the same lines as variable, blocked and spanned records, and
// as text) fed in the converter's 128 KiB chunks into one reused 128 KiB
// output buffer, against the byte mode's translation of the same chunks.
// The print rows take the lines behind ASA controls as 133-byte and
// variable records, with and without --asa, and the text that --asa makes
// of them, to records with and without --asa.
// translated:1 also translates each chunk before it is framed (to records)
// or each output buffer (to lines), as the converter's reader or writer
// does; translated:0 measures the framing alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "streaming/chunk_ring.h"
#include "records/record_framer.h"
#include "translate.h"

namespace {

// The table that the converter's reader (to records) or writer (to lines)
// translates with, ebcdic.dll's in both directions.
const TranslationTable& TableFor(Direction direction) {
    return direction == Direction::ToEbcdic ? AsciiToEbcdicTable : EbcdicToAsciiTable;
}

constexpr std::size_t kRecords = 256 * 1024 * 1024 / 80;
constexpr std::size_t kPatternRecords = 13107;  // about 1 MiB of records, repeated

using Bytes = std::vector<unsigned char>;

// Lends the same buffer over and over, as the writer hands chunks back,
// translating each through `table` when given one.
class DiscardingSink final : public OutputSink {
public:
    explicit DiscardingSink(const TranslationTable* table) : table_(table) {}
    std::span<unsigned char> Take() override { return buffer_; }
    void Give(std::size_t size) override {
        if (table_ != nullptr) {
            TranslateBytes(*table_, buffer_.data(), buffer_.data(), static_cast<std::int32_t>(size));
            benchmark::DoNotOptimize(buffer_.data());
        }
        written_ += size;
    }
    std::uint64_t written() const { return written_; }

private:
    const TranslationTable* table_;
    Bytes buffer_ = Bytes(kChunkBytes);
    std::uint64_t written_ = 0;
};

// Keeps everything, to make the inputs.
class KeepingSink final : public OutputSink {
public:
    std::span<unsigned char> Take() override { return buffer_; }
    void Give(std::size_t size) override {
        kept_.insert(kept_.end(), buffer_.begin(), buffer_.begin() + size);
    }
    Bytes& kept() { return kept_; }

private:
    Bytes buffer_ = Bytes(kChunkBytes);
    Bytes kept_;
};

RecordSettings Settings(RecordFormat format, bool keep_padding = false) {
    RecordSettings settings;
    settings.format = format;
    settings.record_length = 80;
    settings.keep_padding = keep_padding;
    return settings;
}

// Print records: fixed:133 or variable, with --asa or without.
RecordSettings PrintSettings(RecordFormat format, bool asa) {
    RecordSettings settings = Settings(format);
    settings.record_length = 133;
    settings.asa = asa;
    return settings;
}

// Lines of card-image text, 0 to 80 bytes, like source code or reports.
Bytes PatternLines() {
    std::mt19937 random(80);
    Bytes lines;
    for (std::size_t i = 0; i < kPatternRecords; ++i) {
        const std::size_t length = random() % 81;
        for (std::size_t j = 0; j < length; ++j) {
            lines.push_back(static_cast<unsigned char>(' ' + random() % 95));
        }
        lines.push_back('\n');
    }
    return lines;
}

Bytes Repeated(const Bytes& pattern) {
    Bytes all;
    all.reserve(pattern.size() * (kRecords / kPatternRecords));
    for (std::size_t i = 0; i < kRecords / kPatternRecords; ++i) {
        all.insert(all.end(), pattern.begin(), pattern.end());
    }
    return all;
}

// Each chunk is copied from the input first, as the reader would read it
// and then translate it in place.
template <typename Process>
void InChunks(const Bytes& input, Process process) {
    Bytes chunk(kChunkBytes);
    for (std::size_t at = 0; at < input.size(); at += kChunkBytes) {
        const std::size_t size = std::min(kChunkBytes, input.size() - at);
        std::memcpy(chunk.data(), input.data() + at, size);
        process(std::span(chunk.data(), size));
    }
}

// Feeds `input` to the framer, translating each chunk through `table` first
// when given one. Each chunk that holds no CR is fed as cr_free to a framer
// that uses that, as the converter's reader finds out, there in a
// thread of its own.
void Convert(Framer& framer, const Bytes& input, const TranslationTable* table) {
    const bool mark_cr_free = framer.UsesCrFree();
    InChunks(input, [&](std::span<unsigned char> chunk) {
        if (table != nullptr) {
            TranslateBytes(*table, chunk.data(), chunk.data(), static_cast<std::int32_t>(chunk.size()));
        }
        framer.Feed(chunk, mark_cr_free &&
                               std::memchr(chunk.data(), kEbcdicCarriageReturn, chunk.size()) == nullptr);
    });
    framer.Finish();
}

// The inputs, made once: 256 MiB of fixed records, the same lines as text
// and as variable and blocked records.
const Bytes& Lines() {
    static const Bytes lines = Repeated(PatternLines());
    return lines;
}

// `bytes` translated through `table`.
Bytes Translated(Bytes bytes, const TranslationTable& table) {
    TranslateBytes(table, bytes.data(), bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

// The lines as the framer takes them, already translated.
const Bytes& LinesInEbcdic() {
    static const Bytes lines = Translated(Lines(), AsciiToEbcdicTable);
    return lines;
}

// `input` converted in `direction` as `settings` say, untranslated.
Bytes Framed(const Bytes& input, Direction direction, const RecordSettings& settings) {
    KeepingSink sink;
    const auto framer = MakeFramer(direction, settings, sink);
    Convert(*framer, input, nullptr);
    return sink.kept();
}

Bytes MadeRecords(RecordFormat format) {
    return Repeated(Framed(Translated(PatternLines(), AsciiToEbcdicTable), Direction::ToEbcdic, Settings(format)));
}

const Bytes& Records(RecordFormat format) {
    static const Bytes fixed = MadeRecords(RecordFormat::Fixed);
    static const Bytes variable = MadeRecords(RecordFormat::Variable);
    static const Bytes blocked = MadeRecords(RecordFormat::Blocked);
    static const Bytes spanned = MadeRecords(RecordFormat::Spanned);
    switch (format) {
        case RecordFormat::Fixed: return fixed;
        case RecordFormat::Variable: return variable;
        case RecordFormat::Blocked: return blocked;
        case RecordFormat::Spanned: break;
    }
    return spanned;
}

// The pattern lines behind ASA controls, as a report has them: mostly
// single space, a double and a triple space now and then, a new page every
// 60 lines.
Bytes ControlledPattern() {
    Bytes controlled;
    std::size_t line = 1;
    bool line_start = true;
    for (const unsigned char byte : PatternLines()) {
        if (line_start) {
            controlled.push_back(line % 60 == 1 ? '1' : line % 17 == 0 ? '0' : line % 29 == 0 ? '-' : ' ');
        }
        controlled.push_back(byte);
        line_start = byte == '\n';
        if (line_start) ++line;
    }
    return controlled;
}

// The controlled lines as print records, their control bytes as data.
Bytes MadePrintRecords(RecordFormat format) {
    return Framed(Translated(ControlledPattern(), AsciiToEbcdicTable), Direction::ToEbcdic, PrintSettings(format, false));
}

const Bytes& PrintRecords(RecordFormat format) {
    static const Bytes fixed = Repeated(MadePrintRecords(RecordFormat::Fixed));
    static const Bytes variable = Repeated(MadePrintRecords(RecordFormat::Variable));
    return format == RecordFormat::Fixed ? fixed : variable;
}

// What --asa makes of the print records: the report as text, in EBCDIC,
// and in ASCII.
const Bytes& ReportInEbcdic() {
    static const Bytes report = Repeated(
        Framed(MadePrintRecords(RecordFormat::Fixed), Direction::ToAscii, PrintSettings(RecordFormat::Fixed, true)));
    return report;
}

const Bytes& Report() {
    static const Bytes report = Translated(ReportInEbcdic(), EbcdicToAsciiTable);
    return report;
}

// Lines to records read `records_or_lines` (ASCII) to be translated, else
// the same lines in EBCDIC, from `in_ebcdic`.
void Run(benchmark::State& state, const Bytes& records_or_lines, Direction direction,
         const RecordSettings& settings, const Bytes& (*in_ebcdic)() = LinesInEbcdic) {
    const bool translated = state.range(0) != 0;
    const bool to_lines = direction == Direction::ToAscii;
    const Bytes& input = !to_lines && !translated ? in_ebcdic() : records_or_lines;
    const TranslationTable* table = translated ? &TableFor(direction) : nullptr;
    std::uint64_t written = 0;
    for (auto _ : state) {
        DiscardingSink sink(to_lines ? table : nullptr);
        const auto framer = MakeFramer(direction, settings, sink);
        Convert(*framer, input, to_lines ? nullptr : table);
        if (!framer->error().reason.empty()) state.SkipWithError(DescribeError(framer->error()).c_str());
        written = sink.written();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["output_MiB"] = static_cast<double>(written) / (1 << 20);
}

void BytesToAscii(benchmark::State& state) {
    const Bytes& input = Records(RecordFormat::Fixed);
    for (auto _ : state) {
        InChunks(input, [](std::span<unsigned char> chunk) {
            TranslateBytes(EbcdicToAsciiTable, chunk.data(), chunk.data(),
                           static_cast<std::int32_t>(chunk.size()));
            benchmark::DoNotOptimize(chunk.data());
        });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void FixedToLines(benchmark::State& state) {
    Run(state, Records(RecordFormat::Fixed), Direction::ToAscii, Settings(RecordFormat::Fixed));
}
void FixedToLinesKeepingPadding(benchmark::State& state) {
    Run(state, Records(RecordFormat::Fixed), Direction::ToAscii, Settings(RecordFormat::Fixed, true));
}
void VariableToLines(benchmark::State& state) {
    Run(state, Records(RecordFormat::Variable), Direction::ToAscii, Settings(RecordFormat::Variable));
}
void BlockedToLines(benchmark::State& state) {
    Run(state, Records(RecordFormat::Blocked), Direction::ToAscii, Settings(RecordFormat::Blocked));
}
void LinesToFixed(benchmark::State& state) {
    Run(state, Lines(), Direction::ToEbcdic, Settings(RecordFormat::Fixed));
}
void LinesToVariable(benchmark::State& state) {
    Run(state, Lines(), Direction::ToEbcdic, Settings(RecordFormat::Variable));
}
void LinesToBlocked(benchmark::State& state) {
    Run(state, Lines(), Direction::ToEbcdic, Settings(RecordFormat::Blocked));
}

void SpannedToLines(benchmark::State& state) {
    Run(state, Records(RecordFormat::Spanned), Direction::ToAscii, Settings(RecordFormat::Spanned));
}
void LinesToSpanned(benchmark::State& state) {
    Run(state, Lines(), Direction::ToEbcdic, Settings(RecordFormat::Spanned));
}

// Print records to lines and back; range(1) is 1 with --asa.
void PrintToLines(benchmark::State& state, RecordFormat format) {
    Run(state, PrintRecords(format), Direction::ToAscii, PrintSettings(format, state.range(1) != 0));
}
void ReportToRecords(benchmark::State& state, RecordFormat format) {
    Run(state, Report(), Direction::ToEbcdic, PrintSettings(format, state.range(1) != 0), ReportInEbcdic);
}
void FixedPrintToLines(benchmark::State& state) { PrintToLines(state, RecordFormat::Fixed); }
void VariablePrintToLines(benchmark::State& state) { PrintToLines(state, RecordFormat::Variable); }
void ReportToFixed(benchmark::State& state) { ReportToRecords(state, RecordFormat::Fixed); }
void ReportToVariable(benchmark::State& state) { ReportToRecords(state, RecordFormat::Variable); }

void BothTranslations(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("translated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BytesToAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(FixedToLines)->Apply(BothTranslations);
BENCHMARK(FixedToLinesKeepingPadding)->Apply(BothTranslations);
BENCHMARK(VariableToLines)->Apply(BothTranslations);
BENCHMARK(BlockedToLines)->Apply(BothTranslations);
BENCHMARK(LinesToFixed)->Apply(BothTranslations);
BENCHMARK(LinesToVariable)->Apply(BothTranslations);
BENCHMARK(LinesToBlocked)->Apply(BothTranslations);
BENCHMARK(SpannedToLines)->Apply(BothTranslations);
BENCHMARK(LinesToSpanned)->Apply(BothTranslations);

void WithAndWithoutAsa(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"translated", "asa"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
}

BENCHMARK(FixedPrintToLines)->Apply(WithAndWithoutAsa);
BENCHMARK(VariablePrintToLines)->Apply(WithAndWithoutAsa);
BENCHMARK(ReportToFixed)->Apply(WithAndWithoutAsa);
BENCHMARK(ReportToVariable)->Apply(WithAndWithoutAsa);

}  // namespace

BENCHMARK_MAIN();
