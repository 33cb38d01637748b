// ebcdic.dll loaded once, from the folder of the test program.
#pragma once

#include <windows.h>

#include "export_functions.h"

HMODULE EbcdicDll();

// A procedure from GetProcAddress as the exports' function type.
ConvertFunction AsConvertFunction(FARPROC procedure);
