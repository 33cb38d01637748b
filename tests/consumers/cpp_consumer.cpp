// A C++ host program built with find_package(ebcdic): converts through
// ebcdic::ebcdic and reads the results through the host runtime.
#include <cstdio>
#include <string>

#include "ebcdic.h"

// The host runtime's accessor for a string's storage (cdlli15.dll, ordinal 38).
extern "C" char* __stdcall HostGetStringBuffer(HostStringHandle handle, int32_t* length);

static std::string HostText(HostStringHandle handle) {
    int32_t length = 0;
    const char* storage = HostGetStringBuffer(handle, &length);
    return storage != nullptr && length > 0 ? std::string(storage, static_cast<std::size_t>(length - 1))
                                            : std::string("<none>");
}

int main() {
    HostStringHandle ebcdic = 0;
    HostStringHandle ascii = 0;
    if (AsciiToEbcdic("[a|b]", &ebcdic) != 1 || HostText(ebcdic) != "\x4A\x81\x6A\x82\x5A") {
        std::fprintf(stderr, "AsciiToEbcdic gave the wrong result\n");
        return 1;
    }
    if (EbcdicToAscii(HostText(ebcdic).c_str(), &ascii) != 1 || HostText(ascii) != "[a|b]") {
        std::fprintf(stderr, "EbcdicToAscii gave the wrong result\n");
        return 1;
    }
    std::printf("C++ consumer: ok\n");
    return 0;
}
