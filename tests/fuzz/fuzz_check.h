// What every fuzz target does when a property fails: says which, and aborts
// so that libFuzzer keeps the input (and a replay fails).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

inline void Check(bool condition, std::string_view what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
        std::abort();
    }
}
