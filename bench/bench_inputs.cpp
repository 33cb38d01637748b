#include "bench_inputs.h"

#include <cstdint>
#include <cstring>
#include <random>

const char* InputName(Input input) { return input == Input::kText ? "text" : "random"; }

std::vector<unsigned char> MakeInput(Input input, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::mt19937 random(42);
    if (input == Input::kRandom) {
        std::uniform_int_distribution<int> byte(1, 255);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(random));
        return bytes;
    }
    static const char* const kWords[] = {
        "the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was", "with",
        "be", "by", "on", "not", "he", "I", "this", "are", "or", "his", "from", "at", "which",
        "but", "have", "an", "had", "they", "you", "were", "their", "one", "all", "we", "can",
        "her", "has", "there", "been", "if", "more", "when", "will", "would", "who", "so", "no",
        "Monday", "March", "EBCDIC", "1987", "42", "report", "account", "balance", "total"};
    static const char* const kSeparators[] = {" ", " ", " ", " ", " ", " ", ", ", ". ", ".\n", "; "};
    std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<std::size_t> separator(0, std::size(kSeparators) - 1);
    std::size_t at = 0;
    while (at < size) {
        for (const char* piece : {kWords[word(random)], kSeparators[separator(random)]}) {
            for (; *piece != 0 && at < size; ++piece) bytes[at++] = static_cast<unsigned char>(*piece);
        }
    }
    return bytes;
}

PageAligned AllocatePageAligned(std::size_t size) {
    constexpr std::size_t kPage = 4096;
    PageAligned buffer;
    buffer.storage.resize(size + kPage);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.storage.data());
    buffer.data = buffer.storage.data() + (kPage - address % kPage) % kPage;
    return buffer;
}
