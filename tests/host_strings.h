// Reading the stand-in host's strings back, and what a conversion must
// have left in them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "standin_controls.h"
#include "translate.h"

using Bytes = std::vector<unsigned char>;

// The whole storage of the string that `handle` names; empty for none.
inline Bytes HostStorage(HostStringHandle handle) {
    std::int32_t size = 0;
    const char* data = StandinPeekString(handle, &size);
    return data == nullptr ? Bytes{} : Bytes(data, data + size);
}

// The length the host reported in recorded call `index`, 0 if none.
inline std::int32_t RecordedLength(std::int32_t index) {
    StandinCall call{};
    return StandinGetCall(index, &call) ? call.length : 0;
}

// What `storage_size` bytes of host storage must hold after converting
// `source` (`length` bytes before its zero byte) when the host reported
// `reported`: the translation, zero byte last, within the reported room and
// the storage there is; everywhere else what the storage held before, which
// is the fill byte for new storage or `kept` for storage that the host kept.
inline Bytes ExpectedStorage(const TranslationTable& table, const char* source, std::int32_t length,
                             std::int32_t reported, std::int32_t storage_size, const Bytes& kept = {}) {
    Bytes expected = kept.empty() ? Bytes(static_cast<std::size_t>(storage_size), STANDIN_FILL_BYTE) : kept;
    expected.resize(static_cast<std::size_t>(storage_size), STANDIN_FILL_BYTE);
    const std::int32_t written = std::min({reported > 0 ? reported : 0, length + 1, storage_size});
    for (std::int32_t i = 0; i + 1 < written; ++i) {
        expected[static_cast<std::size_t>(i)] = table[static_cast<unsigned char>(source[i])];
    }
    if (written > 0) expected[static_cast<std::size_t>(written - 1)] = 0;
    return expected;
}
