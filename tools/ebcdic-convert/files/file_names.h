// Names of files as ebcdic-convert handles them: the folder a replaced file
// lives in, the temporary file beside it, and names in messages.
#pragma once

#include <string>
#include <string_view>

#include "common/quoted.h"

// The folder part of `path` up to and including its last separator (any of
// `separators`), or "" for a bare name.
std::string FolderOf(std::string_view path, std::string_view separators);

// A new random name for a temporary file: short and of fixed length, never
// derived from OUTPUT's name, so that it fits wherever OUTPUT fits.
std::string TemporaryName();

// The message for an OUTPUT that no temporary file can safely replace, with
// `why` and the way to write it directly instead.
std::string CannotReplaceSafely(const std::string& path, const std::string& why);
