// CSV (RFC 4180) to records: a small state machine over the bytes, fed
// slices cut anywhere, that collects each row's fields; the header row
// names the columns, each data row becomes one record.
#include <cstring>
#include <map>
#include <vector>

#include "copybook/csv_columns.h"
#include "copybook/names.h"
#include "copybook/readers.h"
#include "copybook/record_builder.h"

namespace copybook {

namespace {

// Keeps the row's unquoted field bytes end to end in text_, with a Cell for each field's span and
// starting position. The first row sets order_, which later rows use to find the column of each
// field. Once error_ is set, Feed and Finish return false and do nothing more.
class CsvReader : public TextToRecords {
public:
    // Only the first selected layout is read. layout_ is declared ahead of builder_ and columns_
    // because both are made from it.
    CsvReader(const Book& book, const RecordSelection& selection, const TextTables& tables, FloatFormat floats,
              RecordConsumer& consumer)
        : layout_(book.layouts[selection.layouts.front()]),
          builder_(layout_, tables, floats),
          consumer_(consumer),
          columns_(CsvColumns(layout_)) {}

    bool Feed(const unsigned char* data, std::size_t size) override {
        if (!error_.empty()) return false;
        for (std::size_t i = 0; i < size; ++i) {
            if (!Take(static_cast<char>(data[i]))) return false;
        }
        return true;
    }

    // Resets the row and cell positions too, so that a message never mixes old and new numbering.
    void NumberNextLine(std::uint64_t line) override {
        line_ = row_line_ = cell_line_ = line;
        column_ = cell_column_ = 1;
    }

    void Trim() override {
        text_.shrink_to_fit();
        cells_.shrink_to_fit();
    }

    bool Finish() override {
        if (!error_.empty()) return false;
        if (state_ == State::Quoted) return Fail(Where(cell_line_, cell_column_) + ": the quoted field is not closed");
        // A CR that ends the input has no LF after it, so it is data. The state stays
        // CarriageReturn, which makes the next test end the row.
        if (state_ == State::CarriageReturn) AddByte('\r');
        // A last row without a line end still counts; input that stops right after a line end
        // leaves nothing to do.
        if (state_ != State::RowStart) return EndRow();
        return true;
    }

private:
    enum class State {
        RowStart,        // nothing of the row yet
        FieldStart,      // after a comma
        Unquoted,
        Quoted,
        QuoteInQuoted,   // a quote inside a quoted field: its end, or the first of two
        CarriageReturn,  // a CR outside quotes: a line end if LF follows
    };

    struct Cell {
        std::size_t start = 0;  // in text_
        std::size_t length = 0;
        std::uint64_t line = 0;
        std::size_t column = 0;
    };

    bool Fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    static std::string Where(std::uint64_t line, std::size_t column) {
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

    void StartCell() {
        // The start is an offset, not a pointer, because text_ may move as it grows.
        cells_.push_back({text_.size(), 0, line_, column_});
        cell_line_ = line_;
        cell_column_ = column_;
    }

    // Needs an open cell: StartCell must have run for this field.
    void AddByte(char c) {
        text_ += c;
        ++cells_.back().length;
    }

    // Moves the position past byte `c`.
    void Advance(char c) {
        // UTF-8 continuation bytes (10xxxxxx) do not move the column, so columns count characters:
        // a two-byte letter advances it by one.
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;
        }
    }

    bool Take(char c) {
        // Counts the field bytes kept in text_, not the commas and enclosing quotes. This bounds
        // the memory a row can take, for instance when a quote is never closed.
        if (text_.size() >= kMostLineBytes) {
            return Fail("the row at line " + std::to_string(row_line_) + " is longer than " +
                        std::to_string(kMostLineBytes) + " bytes");
        }
        bool ok = true;
        switch (state_) {
        case State::RowStart:
            row_line_ = line_;
            [[fallthrough]];
        case State::FieldStart:
            // The cell opens at the field's first byte, so its position is that of the opening
            // quote if there is one. The quote itself is not stored.
            StartCell();
            if (c == '"') {
                state_ = State::Quoted;
            } else {
                // Set before the call, because Unquoted may move the state on: a comma here means
                // an empty field and leads to FieldStart.
                state_ = State::Unquoted;
                ok = Unquoted(c);
            }
            break;
        case State::Unquoted:
            ok = Unquoted(c);
            break;
        case State::Quoted:
            if (c == '"') {
                state_ = State::QuoteInQuoted;
            } else {
                AddByte(c);
            }
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                // A doubled quote stands for one: "a""b" is stored as a"b.
                AddByte('"');
                state_ = State::Quoted;
            } else if (c == ',' || c == '\n' || c == '\r') {
                // The field is closed; none of these three bytes is added to it.
                ok = Unquoted(c);
            } else {
                ok = Fail(Where(line_, column_) + ": a quoted field goes on after its closing quote");
            }
            break;
        case State::CarriageReturn:
            if (c == '\n') {
                ok = EndRow();
            } else {
                // The CR was not a line end, so it goes back into the field before the byte that
                // followed it.
                AddByte('\r');
                state_ = State::Unquoted;
                ok = Unquoted(c);
            }
            break;
        }
        // Done after the byte is handled, so that cells and messages carry the position of the
        // byte itself.
        Advance(c);
        return ok;
    }

    // A byte outside quotes.
    bool Unquoted(char c) {
        switch (c) {
        case ',':
            state_ = State::FieldStart;
            return true;
        case '\n':
            return EndRow();
        case '\r':
            state_ = State::CarriageReturn;
            return true;
        case '"':
            return Fail(Where(line_, column_) + ": a quote inside a field that does not start with one");
        default:
            AddByte(c);
            state_ = State::Unquoted;
            return true;
        }
    }

    bool EndRow() {
        // A comma last on the line leaves an empty field.
        if (state_ == State::FieldStart) StartCell();
        // Set whether or not the row is accepted. An empty line arrives here with one empty cell
        // and is taken as a row of one field.
        state_ = State::RowStart;
        const bool ok = header_read_ ? Record() : Header();
        // Cleared only after the row is used: Header and Record read the cells, and the values
        // given to builder_ point into text_.
        cells_.clear();
        text_.clear();
        return ok;
    }

    // Maps each field to a column, whatever the order and letter case: with columns A and B, the
    // header b,a gives order_ {1, 0}. The header may leave columns out.
    bool Header() {
        header_read_ = true;
        std::map<std::string, int> known;
        for (std::size_t k = 0; k < columns_.size(); ++k) known[UpperCase(columns_[k].header)] = static_cast<int>(k);
        std::vector<bool> taken(columns_.size(), false);
        for (const Cell& cell : cells_) {
            const std::string name(text_, cell.start, cell.length);
            const auto found = known.find(UpperCase(name));
            if (found == known.end()) {
                return Fail(Where(cell.line, cell.column) + ": " + layout_.name() + " has no column '" + name + "'");
            }
            if (taken[found->second]) return Fail(Where(cell.line, cell.column) + ": the column " + name + " is given twice");
            taken[found->second] = true;
            order_.push_back(found->second);
        }
        return true;
    }

    bool Record() {
        if (cells_.size() != order_.size()) {
            return Fail("line " + std::to_string(row_line_) + ": " + std::to_string(cells_.size()) +
                        (cells_.size() == 1 ? " field" : " fields") + ", but the header has " +
                        std::to_string(order_.size()));
        }
        builder_.Clear();
        std::map<int, int> lengths;  // of each DEPENDING ON table: the last element with a value, plus one
        for (std::size_t k = 0; k < cells_.size(); ++k) {
            const Cell& cell = cells_[k];
            // An empty field, quoted or not, assigns nothing and does not lengthen its table.
            if (cell.length == 0) continue;
            const CsvColumn& column = columns_[order_[k]];
            const Item& item = layout_.items[column.item];
            // Passes a pointer into text_, which does not grow again before the record is built,
            // and the field number k, which describe turns back into a position.
            builder_.Assign({column.item, item.text() ? ValueKind::String : ValueKind::Number,
                             static_cast<std::uint32_t>(column.element_offset), text_.data() + cell.start,
                             static_cast<std::uint32_t>(cell.length), static_cast<std::uint32_t>(k)});
            if (column.depending_table >= 0) {
                int& length = lengths[column.depending_table];
                // Values in occurrences 1 and 3 alone (elements 0 and 2) give max(1, 3) = 3, so a
                // gap inside the table counts towards its length.
                length = std::max(length, column.element + 1);
            }
        }
        for (const auto& [table, length] : lengths) builder_.Length(table, length, false, 0);
        std::string why;
        const auto describe = [&](std::uint32_t k) {
            return Where(cells_[k].line, cells_[k].column) + " (" + columns_[order_[k]].header + ")";
        };
        if (!builder_.Build(record_, why, describe)) return Fail(why);
        // The same buffer serves every row, so the pointer is meant for the length of this call.
        consumer_.Take(record_.data(), record_.size());
        ++records_;
        return true;
    }

    const Layout& layout_;
    RecordBuilder builder_;
    RecordConsumer& consumer_;
    std::vector<CsvColumn> columns_;
    std::vector<int> order_;  // the column of each field of a row
    bool header_read_ = false;
    State state_ = State::RowStart;
    std::string text_;        // the row's fields, one after the other
    std::vector<Cell> cells_;
    std::vector<unsigned char> record_;
    // Lines and columns count from 1. line_ and column_ are the position of the byte being taken,
    // row_line_ is where the row began, and the cell_ pair is where the latest field began.
    std::uint64_t line_ = 1;
    std::size_t column_ = 1;
    std::uint64_t row_line_ = 1;
    std::uint64_t cell_line_ = 1;
    std::size_t cell_column_ = 1;
};

}  // namespace

// The reader refers to the layout inside `book` and to `consumer` without copying them, so both
// must outlive it.
std::unique_ptr<TextToRecords> MakeCsvReader(const Book& book, const RecordSelection& selection,
                                             const TextTables& tables, FloatFormat floats, RecordConsumer& consumer) {
    return std::make_unique<CsvReader>(book, selection, tables, floats, consumer);
}

}  // namespace copybook
