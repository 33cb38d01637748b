/*
 * Replaces each COPY statement in a token list with the tokens of the member it names.
 * ExpandCopies checks the statement, tries the candidate file names in the folder, and calls
 * itself on the tokens of the file found, so nested members are expanded before they are spliced
 * in. Two lists are shared through the recursion: `files` only grows and numbers the sources for
 * messages, while `chain` holds the files being expanded at the moment and stops cycles. The path
 * and file helpers serve the copybook reader too.
 */
#include "copybook/copy_members.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace copybook {

namespace {

// The deepest COPY nesting taken: far more than copybooks use, and a bound
// for members that copy each other under different names.
constexpr std::size_t kMostNesting = 16;

// A literal loses its outer quotes, and a doubled quote inside counts as one: 'A''B' gives A'B.
// Other tokens keep their text as written.
std::string Unquoted(const Token& token) {
    if (token.kind != TokenKind::Literal) return token.text;
    std::string inner = token.text.substr(1, token.text.size() - 2);
    const char quote = token.text.front();
    std::string text;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        text += inner[i];
        if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ++i;
    }
    return text;
}

std::string Cased(std::string text, int (*change)(int)) {
    // The cast to unsigned char matters: tolower and toupper are undefined for negative values
    // other than EOF.
    for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return text;
}

// The file names a member may have, in the order they are tried.
std::vector<std::string> Candidates(const std::string& member) {
    // The spelling as written comes first and repeats are left out: Cust gives Cust, cust, CUST,
    // but CUST gives only CUST, cust.
    std::vector<std::string> spellings{member};
    for (const std::string& other : {Cased(member, std::tolower), Cased(member, std::toupper)}) {
        if (std::find(spellings.begin(), spellings.end(), other) == spellings.end()) spellings.push_back(other);
    }
    std::vector<std::string> names;
    for (const std::string& spelling : spellings) {
        for (const char* extension : {".cpy", ".cbl", ".cob", ""}) names.push_back(spelling + extension);
        // Only the all-capitals spelling also gets capital extensions, so Cust yields 15 names in
        // all: four for each of three spellings, and these three.
        if (spelling == Cased(member, std::toupper)) {
            for (const char* extension : {".CPY", ".CBL", ".COB"}) names.push_back(spelling + extension);
        }
    }
    return names;
}

// Returns the token at i; past the end there is no token to point at, so the error is placed at
// `after`, the last one read.
const Token& TokenAt(const std::vector<Token>& tokens, std::size_t i, const Token& after, const char* expected) {
    if (i >= tokens.size()) throw SourceError(after.where, std::string("COPY needs ") + expected + " after " + Describe(after));
    return tokens[i];
}

}  // namespace

std::filesystem::path PathFromUtf8(const std::string& name) {
    // A path built from char8_t text is read as UTF-8 on every platform, where plain char would
    // use the native encoding.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text, std::string& reason) {
    std::error_code error;
    // Tested first because some platforms let a stream open a folder and fail only on reading.
    if (std::filesystem::is_directory(path, error)) {
        reason = "it is a folder";
        return false;
    }
    // Cleared so that an error left by an earlier call is not reported as the reason here.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) reason = "a read failed";
    return !file.bad();
}

std::vector<Token> ExpandCopies(std::vector<Token> tokens, const std::filesystem::path& folder, SourceFormat format,
                                std::vector<std::string>& files, std::vector<std::filesystem::path>& chain) {
    std::vector<Token> expanded;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Word || tokens[i].upper != "COPY") {
            expanded.push_back(std::move(tokens[i]));
            continue;
        }
        // These references stay good through the loop body, as `tokens` is never resized and only
        // tokens outside COPY statements are moved from.
        const Token& copy = tokens[i];
        const Token& member = TokenAt(tokens, ++i, copy, "a member name");
        if (member.kind != TokenKind::Word && member.kind != TokenKind::Literal) {
            throw SourceError(member.where, "COPY needs a member name, not " + Describe(member));
        }
        std::size_t next = i + 1;
        // The library name has to be present but is skipped: the search uses `folder` alone.
        if (next < tokens.size() && (tokens[next].upper == "OF" || tokens[next].upper == "IN")) {
            TokenAt(tokens, next + 1, tokens[next], "a library name");
            next += 2;
        }
        if (next < tokens.size() && tokens[next].upper == "SUPPRESS") ++next;
        if (next < tokens.size() && tokens[next].upper == "REPLACING") {
            throw SourceError(tokens[next].where, "COPY ... REPLACING is not supported");
        }
        const Token& end = TokenAt(tokens, next, tokens[next - 1], "a period");
        if (end.kind != TokenKind::Period) {
            throw SourceError(end.where, "COPY " + member.text + " must end with a period, not " + Describe(end));
        }
        // Leaves i on the period, which the loop's ++i then passes, so the period does not reach
        // the output.
        i = next;

        const std::string name = Unquoted(member);
        std::filesystem::path found;
        std::string text;
        for (const std::string& candidate : Candidates(name)) {
            const std::filesystem::path path = folder / PathFromUtf8(candidate);
            std::string reason;
            // A candidate that cannot be read, for whatever reason, just gives way to the next
            // one.
            if (ReadWholeFile(path, text, reason)) {
                found = path;
                break;
            }
        }
        if (found.empty()) {
            throw SourceError(member.where, "COPY " + member.text + ": no " + name + ".cpy, " + name + ".cbl, " +
                                                name + ".cob or " + name + " in " +
                                                (folder.empty() ? std::string(".") : Utf8FromPath(folder)));
        }
        std::error_code error;
        const std::filesystem::path identity = std::filesystem::weakly_canonical(found, error);
        // Only members still open are in the chain, so copying the same member twice in a row is
        // fine, while A copying B copying A is refused.
        if (std::find(chain.begin(), chain.end(), identity) != chain.end() || chain.size() >= kMostNesting) {
            throw SourceError(member.where, "COPY " + member.text + " copies a member that is already being copied");
        }
        // Taken before the push, so that this number is the index of the member's own name in
        // `files`.
        const int file = static_cast<int>(files.size());
        files.push_back(Utf8FromPath(found));
        chain.push_back(identity);
        // Nested members are looked up beside the file that copies them, not in the outer folder.
        std::vector<Token> inner = ExpandCopies(Tokenize(ReadSource(text, file, format)), found.parent_path(),
                                                format, files, chain);
        chain.pop_back();
        std::move(inner.begin(), inner.end(), std::back_inserter(expanded));
    }
    return expanded;
}

}  // namespace copybook
