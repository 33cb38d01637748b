#include "copybook/source_text.h"

namespace copybook {

namespace {

constexpr std::size_t kIndicatorColumn = 7;  // 1-based
constexpr std::size_t kLastCodeColumn = 72;

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Builds the code a character at a time and follows the literals in it, so
// that a `*>` inside one is not taken for a comment and a literal left open
// at a line's end can be continued or refused.
class Builder {
public:
    explicit Builder(int file) : file_(file) {}

    void Append(char c, int line, int column) {
        text_.code += c;
        text_.where.push_back({file_, line, column});
        if (open_quote_ != 0) {
            if (c == open_quote_) open_quote_ = 0;
        } else if (IsQuote(c)) {
            open_quote_ = c;
            open_at_ = {file_, line, column};
        }
    }

    // Appends the code of one line from `first` on, up to a `*>` comment,
    // then the line's end.
    void AppendLine(std::string_view code, std::size_t first, int line, int first_column) {
        for (std::size_t i = first; i < code.size(); ++i) {
            if (open_quote_ == 0 && code[i] == '*' && i + 1 < code.size() && code[i + 1] == '>') break;
            Append(code[i], line, first_column + static_cast<int>(i));
        }
        EndLine(line, first_column + static_cast<int>(code.size()));
    }

    void EndLine(int line, int column) {
        text_.code += '\n';
        text_.where.push_back({file_, line, column});
        ++lines_;
    }

    // Takes back the end of the last line, to join the next one to it: a
    // literal open there runs on with spaces to column 72, anything else
    // loses its trailing spaces.
    void JoinNext() {
        const Position end = text_.where.back();
        text_.code.pop_back();
        text_.where.pop_back();
        if (open_quote_ != 0) {
            for (int column = end.column; column <= static_cast<int>(kLastCodeColumn); ++column) {
                text_.code += ' ';
                text_.where.push_back({file_, end.line, column});
            }
        } else {
            while (!text_.code.empty() && text_.code.back() == ' ') {
                text_.code.pop_back();
                text_.where.pop_back();
            }
        }
    }

    void RefuseOpenLiteral() const {
        if (open_quote_ != 0) {
            throw SourceError(open_at_, "the literal that starts here is not closed on its line");
        }
    }

    bool literal_open() const { return open_quote_ != 0; }
    char open_quote() const { return open_quote_; }
    bool has_lines() const { return lines_ != 0; }
    SourceText Take() { return std::move(text_); }

private:
    int file_;
    SourceText text_;
    char open_quote_ = 0;
    Position open_at_;
    int lines_ = 0;
};

// Calls `take(line, number)` for each line of `text`, without its CR LF or
// LF and without a UTF-8 byte order mark at the start.
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        take(line, ++number);
    }
}

void ReadReferenceLine(Builder& builder, std::string_view line, int number, int file) {
    const char indicator = line.size() >= kIndicatorColumn ? line[kIndicatorColumn - 1] : ' ';
    if (indicator == '*' || indicator == '/' || indicator == 'D' || indicator == 'd') return;
    const Position at_indicator{file, number, static_cast<int>(kIndicatorColumn)};
    if (indicator != ' ' && indicator != '-') {
        throw SourceError(at_indicator, std::string("'") + indicator +
                                            "' in column 7 is not an indicator: space, '*', '/', '-' or 'D'");
    }
    std::string_view code = line.size() > kIndicatorColumn ? line.substr(kIndicatorColumn) : std::string_view();
    code = code.substr(0, kLastCodeColumn - kIndicatorColumn);
    const int first_column = static_cast<int>(kIndicatorColumn) + 1;
    if (indicator == ' ') {
        builder.RefuseOpenLiteral();
        builder.AppendLine(code, 0, number, first_column);
        return;
    }
    const std::size_t first = code.find_first_not_of(' ');
    if (!builder.has_lines()) throw SourceError(at_indicator, "a continuation line with no line before it");
    if (first == std::string_view::npos) throw SourceError(at_indicator, "a continuation line with no code");
    if (builder.literal_open()) {
        if (code[first] != builder.open_quote()) {
            throw SourceError({file, number, first_column + static_cast<int>(first)},
                              std::string("a continued literal goes on after a ") + builder.open_quote());
        }
        builder.JoinNext();
        builder.AppendLine(code, first + 1, number, first_column);
        return;
    }
    builder.JoinNext();
    builder.AppendLine(code, first, number, first_column);
}

}  // namespace

SourceText ReadSource(std::string_view text, int file, SourceFormat format) {
    Builder builder(file);
    ForEachLine(text, [&](std::string_view line, int number) {
        if (format == SourceFormat::Reference) {
            ReadReferenceLine(builder, line, number, file);
        } else {
            builder.RefuseOpenLiteral();
            builder.AppendLine(line, 0, number, 1);
        }
    });
    builder.RefuseOpenLiteral();
    return builder.Take();
}

}  // namespace copybook
