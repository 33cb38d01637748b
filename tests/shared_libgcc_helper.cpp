// A DLL built against the shared libgcc (libgcc_s_dw2-1.dll), as many
// MinGW-built plug-ins are: loading it brings that DLL into the process.
extern "C" __declspec(dllexport) int CatchesItsOwnException() {
    try {
        throw 7;
    } catch (const int value) {
        return value;
    }
}
