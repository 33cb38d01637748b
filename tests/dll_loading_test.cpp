// Loading and unloading ebcdic.dll, alone and beside a shared libgcc. Runs
// in a process of its own, so that nothing else keeps the DLL loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "ebcdic_dll.h"
#include "standin_controls.h"

namespace {

// Converts "ABC" through a freshly looked-up export and checks the result.
void ExpectConverts(HMODULE dll) {
    const ConvertFunction convert = AsConvertFunction(GetProcAddress(dll, "AsciiToEbcdic"));
    ASSERT_NE(convert, nullptr);
    HostStringHandle handle = 0;
    ASSERT_EQ(convert("ABC", &handle), 1);
    std::int32_t size = 0;
    const char* text = StandinPeekString(handle, &size);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(text, "\xC1\xC2\xC3", 4), 0);
}

TEST(Loading, LoadsAndUnloadsAHundredTimes) {
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const HMODULE dll = LoadLibraryA("ebcdic.dll");
        ASSERT_NE(dll, nullptr) << GetLastError();
        ExpectConverts(dll);
        ASSERT_TRUE(FreeLibrary(dll));
        ASSERT_EQ(GetModuleHandleA("ebcdic.dll"), nullptr) << "still loaded after FreeLibrary";
    }
}

using ThrowingFunction = int (*)();

TEST(Loading, WorksBesideASharedLibgcc) {
    HMODULE helper = LoadLibraryA("shared_libgcc_helper.dll");
    ASSERT_NE(helper, nullptr) << GetLastError();
    ASSERT_NE(GetModuleHandleA("libgcc_s_dw2-1.dll"), nullptr);
    const auto catches = reinterpret_cast<ThrowingFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(helper, "CatchesItsOwnException")));
    ASSERT_NE(catches, nullptr);
    ASSERT_EQ(catches(), 7);

    // ebcdic.dll loaded and unloaded while the shared libgcc stays: the
    // other DLL's exceptions still unwind.
    HMODULE dll = LoadLibraryA("ebcdic.dll");
    ASSERT_NE(dll, nullptr);
    ExpectConverts(dll);
    EXPECT_EQ(catches(), 7);
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(catches(), 7);

    // The other DLL, and with it the shared libgcc, goes first.
    dll = LoadLibraryA("ebcdic.dll");
    ASSERT_NE(dll, nullptr);
    ASSERT_TRUE(FreeLibrary(helper));
    ExpectConverts(dll);
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(GetModuleHandleA("ebcdic.dll"), nullptr);
}

}  // namespace
