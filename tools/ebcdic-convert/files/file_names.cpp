#include "files/file_names.h"

#include <random>

std::string FolderOf(std::string_view path, std::string_view separators) {
    const std::size_t last = path.find_last_of(separators);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string TemporaryName() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = ".ebcdic-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    return name;
}

std::string CannotReplaceSafely(const std::string& path, const std::string& why) {
    return "cannot replace " + Quoted(path) + " safely: " + why +
           "; redirect standard output (> " + Quoted(path) + ") to write to it directly";
}
