// Converts a text to EBCDIC and back through ebcdic.dll, acting as the host:
// it owns the string handles and reads the results through cdlli15.dll.
#include <cstdio>
#include <string>

#include "ebcdic.h"
#include "host_string.h"

namespace {

std::string HostStringBytes(HostStringHandle handle) {
    std::int32_t length = 0;
    const char* data = HostGetStringBuffer(handle, &length);
    if (data == nullptr || length <= 0) return {};
    return std::string(data, static_cast<std::size_t>(length - 1));
}

}  // namespace

int main(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : "Hello, World!";

    HostStringHandle ebcdic_handle = 0;
    if (AsciiToEbcdic(text, &ebcdic_handle) != 1) {
        std::fprintf(stderr, "AsciiToEbcdic failed\n");
        return 1;
    }
    const std::string ebcdic = HostStringBytes(ebcdic_handle);

    HostStringHandle ascii_handle = 0;
    if (EbcdicToAscii(ebcdic.c_str(), &ascii_handle) != 1) {
        std::fprintf(stderr, "EbcdicToAscii failed\n");
        return 1;
    }

    std::printf("text:   %s\nEBCDIC:", text);
    for (const char byte : ebcdic) std::printf(" %02X", static_cast<unsigned char>(byte));
    std::printf("\nback:   %s\n", HostStringBytes(ascii_handle).c_str());
    return 0;
}
