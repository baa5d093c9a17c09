// The project blocks compiled into the program. The definitions are
// generated at build time by tools/project_compiler from data/project.
#pragma once
#include <cstddef>
#include <cstdint>

extern const uint16_t projectWords[];
extern const size_t projectWordCount;
extern const float projectFloats[];
extern const size_t projectFloatCount;
extern const uint32_t projectImageTable[];
extern const size_t projectImageTableCount;
extern const uint8_t projectImageBlob[];
extern const size_t projectImageBlobSize;
