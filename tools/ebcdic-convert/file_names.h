// Names of files as ebcdic-convert shows them in messages.
#pragma once

#include <string>
#include <string_view>

// `path` in single quotes for a message, with control characters escaped
// (\n, \t, \x1b) so that no name can break a message's line.
std::string Quoted(std::string_view path);
