// One record's bytes from the values a JSON line or CSV row gives: what is
// absent is written as INITIALIZE writes it (spaces for text, zero for
// numbers, spaces for FILLER), of REDEFINES alternatives the first given
// and not null is written, and each DEPENDING ON count is checked against
// its table's length or taken from it. An alternative is given when a
// value in it is: an object whose values are all null is not. A value that does not fit is an
// error that names its column and item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "copybook/field_decode.h"
#include "copybook/layout.h"
#include "copybook/text_tables.h"

namespace copybook {

enum class ValueKind : std::uint8_t {
    String,
    Number,  // a number's text, as JSON or CSV gives it
};

struct Assignment {
    std::int32_t item = 0;
    ValueKind kind = ValueKind::String;
    std::uint32_t element_offset = 0;  // of the occurrence from the item's first
    const char* text = nullptr;
    std::uint32_t length = 0;
    std::uint32_t column = 0;          // where the value starts, for messages (the reader's unit)
};

class RecordBuilder {
public:
    RecordBuilder(const Layout& layout, const TextTables& tables, FloatFormat floats);

    // Starts a new record with no values given.
    void Clear();
    void Assign(const Assignment& assignment) { assignments_.push_back(assignment); }
    // The length given for DEPENDING ON table `item`: with `exact` its count
    // must equal it (JSON), or else hold at least as many (CSV).
    void Length(int item, int length, bool exact, std::uint32_t column);

    // The record's bytes into `record`, or false with `error` ("column C:
    // ITEM.PATH: what is wrong"; the column as `describe_column` writes it).
    template <typename DescribeColumn>
    bool Build(std::vector<unsigned char>& record, std::string& error, DescribeColumn describe_column) {
        std::uint32_t column = 0;
        if (BuildRecord(record, error, column)) return true;
        error = describe_column(column) + ": " + error;
        return false;
    }

    const Layout& layout() const { return layout_; }

private:
    bool BuildRecord(std::vector<unsigned char>& record, std::string& error, std::uint32_t& column);
    void WriteZeros(int index, std::size_t offset, unsigned char* image) const;
    bool Live(int item) const;
    bool Write(const Assignment& value, unsigned char* record, std::string& error);
    bool WriteMixedText(const Item& item, const Assignment& value, unsigned char* out, std::size_t& used,
                        std::string& error);
    std::string PathOf(int item, std::uint32_t element_offset) const;
    std::string TableOf(int item) const;

    struct Table {
        int item;           // the DEPENDING ON table
        int count;          // its count item
        int length = -1;    // given, or -1
        bool exact = false;
        std::uint32_t column = 0;
        int count_value = 0;  // the count the record takes
    };

    const Layout& layout_;
    const TextTables& tables_;
    bool mixed_;  // the page has pairs: text items hold mixed text
    std::vector<NumberFormat> formats_;   // of each numeric item
    std::vector<unsigned char> template_;  // the record with nothing given
    std::vector<int> alternative_of_;      // the nearest REDEFINES alternative at or above each item, or -1
    std::vector<int> outer_alternative_;   // of each alternative, the nearest above it
    std::vector<int> first_alternative_;   // of each alternative, the item it redefines (itself for that one)
    std::vector<std::vector<unsigned char>> images_;  // of each redefining item: its area with nothing given
    std::vector<int> chosen_;              // of each redefined item, the alternative written
    std::vector<std::uint32_t> present_;   // the stamp of the record that gave each alternative
    std::vector<int> sets_;                // the redefined items, in order
    std::vector<std::vector<int>> redefiners_;  // of each redefined item, the items redefining it
    std::vector<Table> tables_of_;
    std::vector<Assignment> assignments_;
    std::vector<unsigned char> scratch_;
    std::uint32_t stamp_ = 0;
};

}  // namespace copybook
