#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "ebcdic_dll.h"
#include "export_functions.h"

HMODULE EbcdicDll() {
    static const HMODULE dll = [] {
        const HMODULE loaded = LoadLibraryA("ebcdic.dll");
        if (loaded == nullptr) {
            std::fprintf(stderr, "LoadLibrary(ebcdic.dll) failed: %lu\n", GetLastError());
            std::abort();
        }
        return loaded;
    }();
    return dll;
}

ConvertFunction AsConvertFunction(FARPROC procedure) {
    // FARPROC is only a placeholder type; the detour through a plain function
    // pointer says so to the compiler.
    return reinterpret_cast<ConvertFunction>(reinterpret_cast<void (*)()>(procedure));
}

const ExportFunctions& Exports() {
    static const ExportFunctions exports{
        AsConvertFunction(GetProcAddress(EbcdicDll(), "AsciiToEbcdic")),
        AsConvertFunction(GetProcAddress(EbcdicDll(), "EbcdicToAscii")),
    };
    return exports;
}
