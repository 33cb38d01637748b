#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "export_functions.h"
#include "host_strings.h"
#include "scratch_memory.h"
#include "standin_controls.h"
#include "translate.h"

#if UINTPTR_MAX > 0xFFFFFFFFu
#include <sys/mman.h>
#endif

namespace {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Translated(const TranslationTable& table, const Bytes& source) {
    Bytes out;
    for (const unsigned char byte : source) out.push_back(table[byte]);
    return out;
}

StandinCall CallAt(std::int32_t index) {
    StandinCall call{};
    EXPECT_TRUE(StandinGetCall(index, &call)) << "no call " << index;
    return call;
}

class ExportsTest : public testing::Test {
protected:
    void SetUp() override { StandinReset(); }
    void TearDown() override { StandinReset(); }

    static void Behave(StandinLengthMode mode, std::int32_t delta = 0) {
        StandinBehaviour behaviour{};
        behaviour.length_mode = mode;
        behaviour.delta = delta;
        StandinSetBehaviour(&behaviour);
    }

    // The whole storage of the string that `handle` names.
    static Bytes Storage(HostStringHandle handle) {
        std::int32_t size = 0;
        EXPECT_NE(StandinPeekString(handle, &size), nullptr) << "handle " << handle << " names no string";
        return HostStorage(handle);
    }

    // The host string's text up to its zero byte.
    static Bytes Text(HostStringHandle handle) {
        Bytes storage = Storage(handle);
        for (std::size_t i = 0; i < storage.size(); ++i) {
            if (storage[i] == 0) return Bytes(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(i));
        }
        ADD_FAILURE() << "host string has no zero byte";
        return storage;
    }

    static std::int32_t Convert(ConvertFunction convert, const Bytes& source, HostStringHandle* handle) {
        std::string text(source.begin(), source.end());
        return convert(text.c_str(), handle);
    }
};

TEST_F(ExportsTest, PreparesThenOpensTheNewHandle) {
    HostStringHandle handle = 0;
    ASSERT_EQ(Exports().ascii_to_ebcdic("ABC", &handle), 1);
    const HostStringHandle first = handle;

    // A second conversion into the same host string: the host retires the
    // first handle and the export must open the one it stored instead.
    StandinReset();
    handle = first;
    ASSERT_EQ(Exports().ascii_to_ebcdic("ABC", &handle), 1);

    ASSERT_EQ(StandinCallCount(), 2);
    const StandinCall prepare = CallAt(0);
    EXPECT_EQ(prepare.kind, STANDIN_CALL_PREPARE);
    EXPECT_EQ(prepare.result_address, &handle);
    EXPECT_EQ(prepare.length, 4);
    EXPECT_NE(prepare.new_handle, first);

    const StandinCall get = CallAt(1);
    EXPECT_EQ(get.kind, STANDIN_CALL_GET_BUFFER);
    EXPECT_EQ(get.handle, prepare.new_handle);
    EXPECT_TRUE(get.handle_known);
    EXPECT_EQ(handle, prepare.new_handle);
    EXPECT_EQ(Storage(handle), (Bytes{0xC1, 0xC2, 0xC3, 0x00}));
}

TEST_F(ExportsTest, KeepsAHandleTheHostKeeps) {
    HostStringHandle handle = 0;
    ASSERT_EQ(Exports().ascii_to_ebcdic("first", &handle), 1);
    StandinBehaviour keep{};
    keep.keep_handle = 1;
    StandinSetBehaviour(&keep);
    const HostStringHandle kept = handle;

    ASSERT_EQ(Exports().ebcdic_to_ascii("\xC1\xC2", &handle), 1);
    EXPECT_EQ(handle, kept);
    EXPECT_EQ(Text(handle), ToBytes("AB"));
}

struct ConversionCase {
    const char* name;
    bool to_ebcdic;
    Bytes source;
    Bytes expected;
};

TEST_F(ExportsTest, ConvertsIntoTheHostString) {
    Bytes high;
    for (int i = 0x80; i <= 0xFF; ++i) high.push_back(static_cast<unsigned char>(i));
    const ConversionCase cases[] = {
        {"empty", true, {}, {}},
        {"letters", true, ToBytes("ABC"), {0xC1, 0xC2, 0xC3}},
        {"letters back", false, {0xC1, 0xC2, 0xC3}, ToBytes("ABC")},
        {"greeting", true, ToBytes("Hello, World!"),
         {0xC8, 0x85, 0x93, 0x93, 0x96, 0x6B, 0x40, 0xE6, 0x96, 0x99, 0x93, 0x84, 0x4F}},
        {"line feed", true, {'a', 0x0A, 'b'}, {0x81, 0x25, 0x82}},
        {"EBCDIC newlines", false, {0x25, 0x15}, {0x0A, 0x85}},
        {"upper half", true, high, Translated(AsciiToEbcdicTable, high)},
        {"upper half back", false, high, Translated(EbcdicToAsciiTable, high)},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostStringHandle handle = 0;
        const ConvertFunction convert = c.to_ebcdic ? Exports().ascii_to_ebcdic : Exports().ebcdic_to_ascii;
        EXPECT_EQ(Convert(convert, c.source, &handle), 1);
        EXPECT_EQ(CallAt(0).length, static_cast<std::int32_t>(c.source.size() + 1));
        Bytes expected = c.expected;
        expected.push_back(0);
        EXPECT_EQ(Storage(handle), expected);
        StandinReset();
    }
}

struct HostFaultCase {
    const char* name;
    StandinLengthMode mode;
    std::int32_t delta;
    std::int32_t expected_return;
    // Expected storage after the call; STANDIN_FILL_BYTE marks untouched bytes.
    Bytes expected_storage;
};

// "ABCDE" needs 6 bytes; what the export writes when the host gives less,
// more or nothing.
TEST_F(ExportsTest, HandlesWhatTheHostGives) {
    constexpr unsigned char F = STANDIN_FILL_BYTE;
    const HostFaultCase cases[] = {
        {"exact", STANDIN_LENGTH_EXACT, 0, 1, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0}},
        {"one short", STANDIN_LENGTH_SHORTER, 1, 0, {0xC1, 0xC2, 0xC3, 0xC4, 0}},
        {"room for the zero byte only", STANDIN_LENGTH_SHORTER, 5, 0, {0}},
        {"longer", STANDIN_LENGTH_LONGER, 3, 1, {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0, F, F, F}},
        {"zero length", STANDIN_LENGTH_ZERO, 0, 0, {F, F, F, F, F, F}},
        {"negative length", STANDIN_LENGTH_NEGATIVE, 7, 0, {F, F, F, F, F, F}},
    };
    for (const HostFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        StandinReset();
        Behave(c.mode, c.delta);
        HostStringHandle handle = 0;
        EXPECT_EQ(Exports().ascii_to_ebcdic("ABCDE", &handle), c.expected_return);
        EXPECT_EQ(StandinCallCount(), 2);
        EXPECT_EQ(Storage(handle), c.expected_storage);
    }
}

TEST_F(ExportsTest, ReportsFailureWhenTheHostGivesNoStorage) {
    Behave(STANDIN_NO_STORAGE);
    HostStringHandle handle = 0;
    EXPECT_EQ(Exports().ebcdic_to_ascii("\xC1", &handle), 0);
    EXPECT_EQ(StandinCallCount(), 2);
}

TEST_F(ExportsTest, NullSourceConvertsAsEmpty) {
    for (const ConvertFunction convert : {Exports().ascii_to_ebcdic, Exports().ebcdic_to_ascii}) {
        StandinReset();
        HostStringHandle handle = 0;
        EXPECT_EQ(convert(nullptr, &handle), 1);
        EXPECT_EQ(CallAt(0).length, 1);
        EXPECT_EQ(Storage(handle), Bytes{0});
    }
}

TEST_F(ExportsTest, NullResultCallsNothing) {
    for (const ConvertFunction convert : {Exports().ascii_to_ebcdic, Exports().ebcdic_to_ascii}) {
        EXPECT_EQ(convert("ABC", nullptr), 0);
        EXPECT_EQ(StandinCallCount(), 0);
    }
}

TEST_F(ExportsTest, RoundTripsRandomText) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 200; ++round) {
        Bytes source(static_cast<std::size_t>(length(random)));
        for (unsigned char& b : source) b = static_cast<unsigned char>(byte(random));
        const bool ebcdic_first = round % 2 == 0;
        const ConvertFunction there = ebcdic_first ? Exports().ascii_to_ebcdic : Exports().ebcdic_to_ascii;
        const ConvertFunction back = ebcdic_first ? Exports().ebcdic_to_ascii : Exports().ascii_to_ebcdic;

        HostStringHandle converted = 0;
        HostStringHandle restored = 0;
        ASSERT_EQ(Convert(there, source, &converted), 1);
        const Bytes middle = Text(converted);
        ASSERT_EQ(middle.size(), source.size());
        ASSERT_EQ(Convert(back, middle, &restored), 1);
        ASSERT_EQ(Text(restored), source) << "round " << round;
    }
}

// Non-zero bytes of every value, `length` of them.
Bytes VariedText(std::size_t length) {
    Bytes text(length);
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<unsigned char>(1 + (i * 89 + 7) % 255);
    return text;
}

Bytes WithZero(Bytes bytes) {
    bytes.push_back(0);
    return bytes;
}

struct IntoItselfCase {
    const char* name;
    StandinBehaviour behaviour;
};

// A host language that passes one string variable as both arguments: the
// source is the storage of the very string that the prepare replaces.
TEST_F(ExportsTest, ConvertsAStringIntoItself) {
    StandinBehaviour new_handle{};
    new_handle.retire_inaccessible = 1;
    StandinBehaviour same_handle = new_handle;
    same_handle.keep_handle = 1;
    StandinBehaviour same_storage{};
    same_storage.reuse_storage = 1;
    const IntoItselfCase cases[] = {
        {"new handle, old storage made inaccessible", new_handle},
        {"same handle, new storage, old storage made inaccessible", same_handle},
        {"same handle and storage", same_storage},
        {"new handle, old storage freed", StandinBehaviour{}},
    };
    // Both sides of the stack/heap boundary of the DLL's own storage.
    for (const std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{300}, kStackScratchBytes - 1,
                                     kStackScratchBytes, std::size_t{70000}}) {
        const Bytes text = VariedText(length);
        const Bytes ebcdic = Translated(AsciiToEbcdicTable, text);
        for (const IntoItselfCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", length " << length);
            StandinReset();
            StandinSetBehaviour(&c.behaviour);
            HostStringHandle handle = 0;
            ASSERT_EQ(Convert(Exports().ascii_to_ebcdic, text, &handle), 1);

            std::int32_t size = 0;
            ASSERT_EQ(Exports().ebcdic_to_ascii(StandinPeekString(handle, &size), &handle), 1);
            EXPECT_EQ(Storage(handle), WithZero(text));
            ASSERT_EQ(Exports().ascii_to_ebcdic(StandinPeekString(handle, &size), &handle), 1);
            EXPECT_EQ(Storage(handle), WithZero(ebcdic));
        }
    }
    StandinReset();
}

// New host storage that starts a few bytes before or after the source and
// is filled by the host before the export writes it.
TEST_F(ExportsTest, FillsHostStorageThatOverlapsTheSource) {
    constexpr std::ptrdiff_t kMargin = 8;
    for (const std::size_t length : {1u, 7u, 64u, 300u, 5000u}) {
        const Bytes text = VariedText(length);
        for (const bool to_ebcdic : {true, false}) {
            const TranslationTable& table = to_ebcdic ? AsciiToEbcdicTable : EbcdicToAsciiTable;
            const ConvertFunction convert = to_ebcdic ? Exports().ascii_to_ebcdic : Exports().ebcdic_to_ascii;
            const Bytes expected = WithZero(Translated(table, text));
            for (std::ptrdiff_t offset = -3; offset <= 3; ++offset) {
                SCOPED_TRACE(testing::Message() << (to_ebcdic ? "AsciiToEbcdic" : "EbcdicToAscii")
                                                << ", length " << length << ", storage at source "
                                                << std::showpos << offset);
                StandinReset();
                std::vector<char> area(length + 1 + 2 * kMargin);
                char* const source = area.data() + kMargin;
                std::memcpy(source, text.data(), length);
                source[length] = 0;
                StandinPlaceNextStorage(source + offset);

                HostStringHandle handle = 0;
                ASSERT_EQ(convert(source, &handle), 1);
                std::int32_t size = 0;
                ASSERT_EQ(StandinPeekString(handle, &size), source + offset);
                EXPECT_EQ(Storage(handle), expected);
            }
        }
    }
    StandinReset();
}

#if UINTPTR_MAX > 0xFFFFFFFFu
// A length of INT32_MAX bytes, zero byte included, is the longest a host
// string can be asked for; one byte more must not be sent to the host.
TEST_F(ExportsTest, RefusesSourcesLongerThanAHostLength) {
    const std::size_t size = std::size_t{1} << 31;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* text = static_cast<char*>(mapping);
    std::memset(text, 'A', size - 1);
    text[size - 1] = 0;  // INT32_MAX bytes before the zero byte

    HostStringHandle handle = 0;
    EXPECT_EQ(Exports().ascii_to_ebcdic(text, &handle), 0);
    EXPECT_EQ(StandinCallCount(), 0);

    text[size - 2] = 0;  // INT32_MAX - 1 bytes: the length just fits
    Behave(STANDIN_NO_STORAGE);
    EXPECT_EQ(Exports().ascii_to_ebcdic(text, &handle), 0);
    ASSERT_EQ(StandinCallCount(), 2);
    EXPECT_EQ(CallAt(0).length, INT32_MAX);
    munmap(mapping, size);
}
#endif

}  // namespace
