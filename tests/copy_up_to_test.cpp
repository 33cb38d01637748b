// CopyUpTo's two variants, each held to the contract and one against the
// other: the SSE2 one where the compiler targets SSE2, the word one on
// every target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <random>
#include <vector>

#include "records/copy_up_to.h"

namespace {

// Each variant as the framers call it, the bytes spread over a step first:
// searching for one byte, and for the first of two.
struct Variant {
    const char* name;
    std::size_t (*copy)(unsigned char byte, const unsigned char* from, unsigned char* to, std::size_t count);
    std::size_t (*copy_either)(unsigned char byte, unsigned char other, const unsigned char* from, unsigned char* to,
                               std::size_t count);
    std::size_t step;
};

#if defined(__SSE2__)
std::size_t Sse2(unsigned char byte, const unsigned char* from, unsigned char* to, std::size_t count) {
    return copy_up_to_sse2::CopyUpTo(from, to, count, copy_up_to_sse2::Spread(byte));
}
std::size_t Sse2Either(unsigned char byte, unsigned char other, const unsigned char* from, unsigned char* to,
                       std::size_t count) {
    return copy_up_to_sse2::CopyUpTo(from, to, count, copy_up_to_sse2::Spread(byte), copy_up_to_sse2::Spread(other));
}
#endif
std::size_t Words(unsigned char byte, const unsigned char* from, unsigned char* to, std::size_t count) {
    return copy_up_to_words::CopyUpTo(from, to, count, copy_up_to_words::Spread(byte));
}
std::size_t WordsEither(unsigned char byte, unsigned char other, const unsigned char* from, unsigned char* to,
                        std::size_t count) {
    return copy_up_to_words::CopyUpTo(from, to, count, copy_up_to_words::Spread(byte), copy_up_to_words::Spread(other));
}

const Variant kVariants[] = {
#if defined(__SSE2__)
    {"Sse2", Sse2, Sse2Either, 16},
#endif
    {"Words", Words, WordsEither, 8},
};

// Bytes around the one searched for that a faulty word trick mistakes for
// it: one bit off, the high bit flipped, and the neighbours that carry.
std::vector<unsigned char> NearMisses(unsigned char byte) {
    std::vector<unsigned char> misses;
    for (const int delta : {1, 2, 0x80, 0x7F, 0xFF, 0x01 ^ 0x80}) {
        misses.push_back(static_cast<unsigned char>(byte ^ delta));
        misses.push_back(static_cast<unsigned char>(byte + delta));
    }
    misses.erase(std::remove(misses.begin(), misses.end(), byte), misses.end());
    return misses;
}

// What CopyUpTo must return: the first of the bytes `wanted` when a whole
// step before `count` holds it, else `count`.
std::size_t Expected(const std::vector<unsigned char>& from, std::initializer_list<unsigned char> wanted,
                     std::size_t count, std::size_t step) {
    const auto first = static_cast<std::size_t>(
        std::find_first_of(from.begin(), from.begin() + count, wanted.begin(), wanted.end()) - from.begin());
    return first < count && (first / step + 1) * step <= count ? first : count;
}

TEST(CopyUpTo, FindsTheFirstByteInAWholeStepAndCopiesUpToIt) {
    constexpr std::size_t kGuard = 32;
    constexpr unsigned char kUntouched = 0xA5;
    std::mt19937 random(7);
    for (const Variant& variant : kVariants) {
        for (const unsigned char byte : {0x25, 0x00, 0x80, 0xFF, 0x7F}) {
            const std::vector<unsigned char> misses = NearMisses(byte);
            for (std::size_t count = 0; count <= 70; ++count) {
                // Without the byte, then with it at each place, once or twice.
                for (std::size_t at = 0; at <= count; ++at) {
                    std::vector<unsigned char> from(count + kGuard);
                    for (unsigned char& b : from) b = misses[random() % misses.size()];
                    if (at < count) from[at] = byte;
                    if (at + 3 < count) from[at + 3] = byte;
                    std::vector<unsigned char> to(count + kGuard, kUntouched);
                    const std::size_t found = variant.copy(byte, from.data(), to.data(), count);
                    ASSERT_EQ(found, Expected(from, {byte}, count, variant.step))
                        << variant.name << ": byte " << int{byte} << ", count " << count << ", at " << at;
                    if (found < count) {
                        EXPECT_TRUE(std::equal(from.begin(), from.begin() + found + 1, to.begin()))
                            << variant.name << ": the bytes up to the one found differ";
                    }
                    const auto untouched = [](unsigned char b) { return b == kUntouched; };
                    EXPECT_TRUE(std::all_of(to.begin() + count, to.end(), untouched))
                        << variant.name << ": wrote past count " << count;
                }
            }
        }
    }
}

// Where both variants take only whole steps they must agree: random text
// with line feeds, at every count and offset.
TEST(CopyUpTo, VariantsAgree) {
    std::mt19937 random(25);
    std::vector<unsigned char> text(4096);
    for (unsigned char& b : text) b = random() % 8 == 0 ? 0x25 : static_cast<unsigned char>(random());
    std::vector<unsigned char> to(text.size());
    for (std::size_t start = 0; start < 64; ++start) {
        for (std::size_t count = 0; start + count <= 512; ++count) {
            const unsigned char* from = text.data() + start;
            const std::size_t words = Words(0x25, from, to.data(), count);
            for (const Variant& variant : kVariants) {
                const std::size_t found = variant.copy(0x25, from, to.data(), count);
                if (words < count / variant.step * variant.step) {
                    ASSERT_EQ(found, words) << variant.name << " at " << start << ", count " << count;
                } else {
                    ASSERT_TRUE(found == count || found == words)
                        << variant.name << " at " << start << ", count " << count;
                }
            }
        }
    }
}

// With two bytes wanted (LF and CR, as --asa searches), the first of
// either, and the bytes up to it copied: text with both at random, at
// every count and offset.
TEST(CopyUpTo, StopsAtTheFirstOfTwoBytes) {
    std::mt19937 random(13);
    std::vector<unsigned char> text(1024);
    for (unsigned char& b : text) {
        const auto pick = random() % 16;
        b = pick == 0 ? 0x25 : pick == 1 ? 0x0D : static_cast<unsigned char>(random());
    }
    std::vector<unsigned char> to(text.size());
    for (const Variant& variant : kVariants) {
        for (std::size_t start = 0; start < 32; ++start) {
            for (std::size_t count = 0; start + count <= 160; ++count) {
                const std::vector<unsigned char> from(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
                const std::size_t found = variant.copy_either(0x25, 0x0D, from.data(), to.data(), count);
                ASSERT_EQ(found, Expected(from, {0x25, 0x0D}, count, variant.step))
                    << variant.name << " at " << start << ", count " << count;
                if (found < count) {
                    const auto copied = from.begin() + static_cast<std::ptrdiff_t>(found) + 1;
                    ASSERT_TRUE(std::equal(from.begin(), copied, to.begin()))
                        << variant.name << ": the bytes up to the one found differ";
                }
            }
        }
    }
}

}  // namespace
