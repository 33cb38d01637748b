// Names and option values as messages show them.
#pragma once

#include <string>
#include <string_view>

// `text` in single quotes for a message, with control characters escaped
// (\n, \t, \x1b) so that no name or value can break a message's line.
std::string Quoted(std::string_view text);
