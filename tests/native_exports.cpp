#include "export_functions.h"

const ExportFunctions& Exports() {
    static const ExportFunctions exports{&AsciiToEbcdic, &EbcdicToAscii};
    return exports;
}
