// Names of the program's own descriptors on Linux: /dev/stdout,
// /dev/fd/N, /proc/self/fd/N and whatever else leads to them.
#pragma once

#include <string>

// The descriptor that `path` names when, its symlinks followed, it leads
// to an entry of the program's own descriptor folder in /proc
// (/proc/<pid>/fd/N, or /proc/<pid>/task/<tid>/fd/N), else -1. The entry
// itself is not followed: it would lead to the file behind the descriptor.
int OwnDescriptor(const std::string& path);
