#include "records/record_settings.h"

#include <algorithm>
#include <charconv>

#include "common/quoted.h"

namespace {

// A plain decimal number from `low` to `high`: digits only, no sign or
// spaces. Returns false for anything else.
bool ParseNumber(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace

std::string ParseRecordFormat(std::string_view text, RecordSettings& settings) {
    constexpr std::string_view kFixed = "fixed:";
    if (text == "variable" || text == "blocked" || text == "spanned") {
        settings.format = text == "variable"  ? RecordFormat::Variable
                          : text == "blocked" ? RecordFormat::Blocked
                                              : RecordFormat::Spanned;
        return {};
    }
    if (!text.starts_with(kFixed)) {
        return Quoted(text) + ": the format must be fixed:N, variable, blocked or spanned";
    }
    std::int32_t length = 0;
    if (!ParseNumber(text.substr(kFixed.size()), 1, kMaxRecordBytes, length)) {
        return Quoted(text) + ": the record length N must be a number from 1 to " +
               std::to_string(kMaxRecordBytes);
    }
    settings.format = RecordFormat::Fixed;
    settings.record_length = length;
    return {};
}

std::string ParseBlockSize(std::string_view text, RecordSettings& settings) {
    if (!ParseNumber(text, kMinBlockBytes, kMaxRecordBytes, settings.block_size)) {
        return Quoted(text) + ": the block size must be a number from " + std::to_string(kMinBlockBytes) +
               " to " + std::to_string(kMaxRecordBytes);
    }
    return {};
}

std::string ParseLineEnd(std::string_view text, RecordSettings& settings) {
    if (text != "lf" && text != "crlf") return Quoted(text) + ": the line end must be lf or crlf";
    settings.line_end = text == "lf" ? LineEnd::Lf : LineEnd::CrLf;
    return {};
}

std::string FormatName(const RecordSettings& settings) {
    switch (settings.format) {
        case RecordFormat::Fixed: return "fixed:" + std::to_string(settings.record_length);
        case RecordFormat::Variable: return "variable";
        case RecordFormat::Blocked: return "blocked";
        case RecordFormat::Spanned: return "spanned";
    }
    return {};
}

std::int32_t MaxRecordData(const RecordSettings& settings) {
    switch (settings.format) {
        case RecordFormat::Fixed: return settings.record_length;
        case RecordFormat::Variable: return kMaxRecordBytes - kDescriptorBytes;
        case RecordFormat::Blocked:
        case RecordFormat::Spanned:
            return std::min(kMaxRecordBytes - kDescriptorBytes, settings.block_size - kMinBlockBytes);
    }
    return 0;
}
