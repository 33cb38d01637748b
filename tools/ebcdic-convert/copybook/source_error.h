// Where in a copybook something is, and the one-line error that names it:
// "BOOK.cpy:LINE:COLUMN: what is wrong". The reader, the tokenizer and the
// parser throw it; the book's entry points turn it into the line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace copybook {

struct Position {
    int file = 0;  // index in the list of files read
    int line = 0;
    int column = 0;
};

class SourceError : public std::runtime_error {
public:
    SourceError(Position where, const std::string& what) : std::runtime_error(what), where_(where) {}
    const Position& where() const { return where_; }

private:
    Position where_;
};

// "BOOK.cpy:12:19: what".
std::string DescribeSourceError(const SourceError& error, const std::vector<std::string>& files);

}  // namespace copybook
