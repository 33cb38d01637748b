// The two string functions of the host runtime cdlli15.dll that the exports
// call. Both are imported by ordinal and pop their own arguments (stdcall).
#pragma once

#include <cstdint>

#include "ebcdic.h"

#if defined(_WIN32)
#define HOST_CALL __stdcall
#else
#define HOST_CALL
#endif

extern "C" {

// Ordinal 262: makes *result designate a host string with storage for
// `length` bytes. The handle stored at *result may change. The return value
// carries no meaning for the caller.
std::int32_t HOST_CALL HostPrepareString(HostStringHandle* result, std::int32_t length);

// Ordinal 38: the storage of the string `handle`, with its length in bytes
// stored through `length`.
char* HOST_CALL HostGetStringBuffer(HostStringHandle handle, std::int32_t* length);
}
