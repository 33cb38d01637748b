// The entry point on Windows: the arguments arrive in UTF-16, whatever the
// ANSI code page, and go on in UTF-8.
#include <string>
#include <vector>

#include "cli/program.h"
#include "files/windows_text.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments(static_cast<std::size_t>(argc));
    std::vector<const char*> pointers;
    for (int i = 0; i < argc; ++i) {
        if (!ToUtf8(argv[i], arguments[i])) return UsageError("an argument is not valid Unicode");
        pointers.push_back(arguments[i].c_str());
    }
    return RunProgram(argc, pointers.data());
}
