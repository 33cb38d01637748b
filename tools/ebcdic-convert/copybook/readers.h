// The two readers behind MakeTextToRecords, and what they share.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "copybook/text_to_records.h"

namespace copybook {

std::unique_ptr<TextToRecords> MakeJsonLinesReader(const Book& book, const RecordSelection& selection,
                                                   const TextTables& tables, FloatFormat floats,
                                                   RecordConsumer& consumer);
std::unique_ptr<TextToRecords> MakeCsvReader(const Book& book, const RecordSelection& selection,
                                             const TextTables& tables, FloatFormat floats, RecordConsumer& consumer);

// The 1-based column, in characters, of byte `offset` of a UTF-8 line.
inline std::size_t CharacterColumn(const char* line, std::size_t offset) {
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return column;
}

}  // namespace copybook
