/*
 * Formats a snapshot of the counters as text, without reading a clock or a counter itself. The
 * running line and the totals share the helpers for amounts, rates and counts, so both show a rate
 * the same way: the average of the bytes read since the start, not the speed of the moment.
 * Divisions by the elapsed time, the total or the bytes read are guarded, as each can be zero.
 */
#include "streaming/progress_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// "950 B", "12.6 MB", "1.2 GB": decimal units, as dd gives them.
std::string Amount(double bytes) {
    static const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB"};
    std::size_t unit = 0;
    // 999.96 kB shows as 1.0 MB, not as 1000.0 kB.
    while (bytes >= 999.95 && unit + 1 < std::size(kUnits)) {
        bytes /= 1000;
        ++unit;
    }
    char text[32];
    // 12600000 is divided twice and shows as 12.6 MB; an amount left in plain bytes gets no
    // decimals.
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string Rate(const ProgressState& state) {
    if (state.seconds <= 0) return "0 B/s";
    return Amount(static_cast<double>(state.bytes_read) / state.seconds) + "/s";
}

// "0:03:07".
std::string Duration(double seconds) {
    // Rounds to the nearest second: 187.4 becomes 187, shown as 0:03:07.
    const auto whole = static_cast<unsigned long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

// "1 record", "2 records".
std::string Counted(std::uint64_t count, const char* one, const char* more) {
    return std::to_string(count) + " " + (count == 1 ? one : more);
}

}  // namespace

std::string ProgressLine(const ProgressState& state, ProgressUnits units) {
    std::string line = Amount(static_cast<double>(state.bytes_read));
    if (state.total) {
        const std::uint64_t total = *state.total;
        // A file can grow while it is read; the cap keeps the percentage at 100 or below.
        const std::uint64_t read = std::min(state.bytes_read, total);
        line += " of " + Amount(static_cast<double>(total)) + " (" +
                std::to_string(total == 0 ? 100 : read * 100 / total) + "%)";
    }
    line += ", " + Rate(state);
    if (state.total && state.bytes_read > 0 && state.seconds > 0) {
        // The time left assumes the average speed so far: with 25 MB of 100 MB read in 2 s, 75 * 2
        // / 25 gives 6 s. The cap keeps the unsigned subtraction from wrapping.
        const double left = static_cast<double>(*state.total - std::min(state.bytes_read, *state.total));
        line += ", " + Duration(left * state.seconds / static_cast<double>(state.bytes_read)) + " left";
    }
    if (units != ProgressUnits::Bytes) line += ", " + Counted(state.records, "record", "records");
    return line;
}

std::string ProgressSummary(const ProgressState& state, ProgressUnits units) {
    std::string line = (state.failed ? "failed after " : "") + Counted(state.bytes_read, "byte", "bytes") +
                       " in, " + Counted(state.bytes_written, "byte", "bytes") + " out, ";
    const std::string records = Counted(state.records, "record", "records");
    const std::string lines = Counted(state.lines, "line", "lines");
    switch (units) {
        case ProgressUnits::Bytes: break;
        case ProgressUnits::RecordsIn: line += records + " in, " + lines + " out, "; break;
        case ProgressUnits::LinesIn: line += lines + " in, " + records + " out, "; break;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s, ", state.seconds);
    return line + seconds + Rate(state);
}
