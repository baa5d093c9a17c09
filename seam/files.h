// Reading whole files from the working directory.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads the whole file into a fresh heap block (release with heapFree).
// Returns null, with *size 0, when the file cannot be opened or read.
uint8_t* platformReadFile(const char* path, size_t* size);

// Why `path` cannot be read as a file, in a few words ("no such file", "a
// folder, not a file", "not a regular file", "unreadable: <the system's
// reason>"); null when it can be opened for reading.
const char* platformFileProblem(const char* path);
