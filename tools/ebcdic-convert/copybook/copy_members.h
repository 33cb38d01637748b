// COPY statements: each is replaced by the tokens of the member it names,
// found beside the copybook that copies it as NAME.cpy, NAME.cbl, NAME.cob
// or NAME. COPY ... REPLACING is refused.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "copybook/source_text.h"
#include "copybook/tokens.h"

namespace copybook {

// The path of a UTF-8 file name, and the UTF-8 name of a path: the same
// on POSIX and Windows.
std::filesystem::path PathFromUtf8(const std::string& name);
std::string Utf8FromPath(const std::filesystem::path& path);

// Reads the file whole into `text`; false, with the system's reason, when
// it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& reason);

// `tokens` with every COPY statement replaced by its member's tokens, and
// those members' COPY statements in turn. Members are looked up in
// `folder`; each one read is added to `files`, whose index its tokens'
// positions hold. `chain` lists the files being copied from, to refuse a
// member that copies itself. Throws SourceError.
std::vector<Token> ExpandCopies(std::vector<Token> tokens, const std::filesystem::path& folder, SourceFormat format,
                                std::vector<std::string>& files, std::vector<std::filesystem::path>& chain);

}  // namespace copybook
