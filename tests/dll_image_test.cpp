// ebcdic.dll as Windows sees it: its exports, calling convention, imports
// and image flags.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "ebcdic_dll.h"

namespace {

HMODULE Dll() { return EbcdicDll(); }

const IMAGE_NT_HEADERS32* NtHeaders() {
    const auto* base = reinterpret_cast<const unsigned char*>(Dll());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

template <typename T>
const T* AtRva(DWORD rva) {
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(Dll()) + rva);
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(DllImage, ExportsBothFunctionsByNameAndOrdinal) {
    ASSERT_NE(Dll(), nullptr);
    const FARPROC ascii_to_ebcdic = GetProcAddress(Dll(), "AsciiToEbcdic");
    const FARPROC ebcdic_to_ascii = GetProcAddress(Dll(), "EbcdicToAscii");
    ASSERT_NE(ascii_to_ebcdic, nullptr);
    ASSERT_NE(ebcdic_to_ascii, nullptr);
    EXPECT_EQ(GetProcAddress(Dll(), MAKEINTRESOURCEA(1)), ascii_to_ebcdic);
    EXPECT_EQ(GetProcAddress(Dll(), MAKEINTRESOURCEA(2)), ebcdic_to_ascii);
    EXPECT_EQ(GetProcAddress(Dll(), "_AsciiToEbcdic"), nullptr);
}

// Calls `convert` with two arguments pushed by hand and returns how far the
// stack pointer moved across the call: 0 for cdecl (the caller pops), 8 if
// the callee popped its arguments.
int StackBytesPoppedByCallee(ConvertFunction convert, const char* source, HostStringHandle* result) {
    unsigned before = 0;
    unsigned after = 0;
    int returned = 0;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[result]\n\t"
        "pushl %[source]\n\t"
        "call *%[convert]\n\t"
        "leal 8(%%esp), %%edi\n\t"
        "movl %%esi, %%esp\n\t"
        : "=S"(before), "=D"(after), "=a"(returned), [source] "+c"(source), [result] "+d"(result)
        : [convert] "b"(convert)
        : "memory", "cc");
    EXPECT_EQ(returned, 1);
    return static_cast<int>(after - before);
}

TEST(DllImage, ExportsUseCdecl) {
    HostStringHandle handle = 0;
    EXPECT_EQ(StackBytesPoppedByCallee(Exports().ascii_to_ebcdic, "ABC", &handle), 0);
    EXPECT_EQ(StackBytesPoppedByCallee(Exports().ebcdic_to_ascii, "\xC1", &handle), 0);
}

TEST(DllImage, ImportsOnlyTheRuntimeAndHostOrdinals) {
    const IMAGE_DATA_DIRECTORY& directory =
        NtHeaders()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    const std::set<std::string> allowed = {"kernel32.dll", "msvcrt.dll", "cdlli15.dll"};
    std::set<WORD> host_ordinals;
    bool host_imported = false;
    for (const auto* entry = AtRva<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        const std::string name = Lowercase(AtRva<char>(entry->Name));
        EXPECT_TRUE(allowed.count(name)) << "unexpected import from " << name;
        if (name != "cdlli15.dll") continue;
        host_imported = true;
        ASSERT_NE(entry->OriginalFirstThunk, 0u);
        for (const auto* thunk = AtRva<IMAGE_THUNK_DATA32>(entry->OriginalFirstThunk);
             thunk->u1.Ordinal != 0; ++thunk) {
            EXPECT_TRUE(IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) << "cdlli15.dll imported by name";
            host_ordinals.insert(static_cast<WORD>(IMAGE_ORDINAL32(thunk->u1.Ordinal)));
        }
    }
    EXPECT_TRUE(host_imported);
    EXPECT_EQ(host_ordinals, (std::set<WORD>{38, 262}));
}

TEST(DllImage, KeepsAslrAndDepWithoutSehHandlers) {
    const WORD flags = NtHeaders()->OptionalHeader.DllCharacteristics;
    EXPECT_EQ(NtHeaders()->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
    EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NO_SEH);
}

TEST(DllImage, StaysUnder64KiB) {
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(Dll(), path, MAX_PATH), 0u);
    FILE* file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    EXPECT_GT(size, 0);
    EXPECT_LT(size, 64 * 1024);
}

}  // namespace
