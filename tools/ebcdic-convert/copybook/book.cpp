/*
 * Takes a copybook through its stages: source text to tokens, COPY members spliced in, tokens to
 * layouts, then storage for each layout. A SourceError from these stages becomes the error text of
 * ParsedBook, so callers test ok() rather than catch it.
 */
#include "copybook/book.h"

#include "common/quoted.h"
#include "copybook/copy_members.h"
#include "copybook/entries.h"
#include "copybook/storage.h"

namespace copybook {

ParsedBook ParseCopybookText(std::string_view text, const std::string& name, SourceFormat format,
                             const std::string& member_folder) {
    ParsedBook parsed;
    parsed.book.files.push_back(name);
    try {
        std::vector<std::filesystem::path> chain;
        std::error_code error;
        const std::filesystem::path identity = std::filesystem::weakly_canonical(PathFromUtf8(name), error);
        // With the book itself first in the chain, a member that copies the book back is refused.
        if (!error) chain.push_back(identity);
        // File number 0 is the name already pushed into files; members get the numbers after it.
        const std::vector<Token> tokens = ExpandCopies(Tokenize(ReadSource(text, 0, format)),
                                                       PathFromUtf8(member_folder), format, parsed.book.files, chain);
        parsed.book.layouts = ReadEntries(tokens);
        for (Layout& layout : parsed.book.layouts) AllocateStorage(layout);
    } catch (const SourceError& error) {
        // Some layouts may already be filled in when AllocateStorage throws on a later one.
        parsed.book.layouts.clear();
        parsed.error = DescribeSourceError(error, parsed.book.files);
    }
    return parsed;
}

ParsedBook ParseCopybookFile(const std::string& path, SourceFormat format) {
    std::string text;
    const std::filesystem::path file = PathFromUtf8(path);
    if (std::string reason; !ReadWholeFile(file, text, reason)) {
        ParsedBook parsed;
        parsed.error = "cannot read the copybook " + Quoted(path) + ": " + reason;
        return parsed;
    }
    return ParseCopybookText(text, path, format, Utf8FromPath(file.parent_path()));
}

bool ParseSourceFormat(std::string_view text, SourceFormat& format) {
    // "fixed" is a second word for the reference format; on false, `format` keeps its value.
    if (text == "reference" || text == "fixed") {
        format = SourceFormat::Reference;
        return true;
    }
    if (text == "free") {
        format = SourceFormat::Free;
        return true;
    }
    return false;
}

}  // namespace copybook
