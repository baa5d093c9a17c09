// The 37 GLSL source texts of the program table, compiled into the program
// by the build (tools/shader_embed writes their definitions from the files
// in data/shaders). Each is zero-terminated and begins with "#version 430".
#pragma once
#include <cstdint>

// Full-screen triangle, variants A and B; the one-attribute vertex text.
extern const char shaderFullscreenA[];
extern const char shaderFullscreenB[];
extern const char shaderAttributeVertex[];

// Own vertex and geometry stages of programs 1, 3 and 24.
extern const char shaderVertex01[];
extern const char shaderGeometry01[];
extern const char shaderVertex03[];
extern const char shaderGeometry03[];
extern const char shaderVertex24[];
extern const char shaderGeometry24[];

// One fragment text per program.
extern const char shaderFragment00[];
extern const char shaderFragment01[];
extern const char shaderFragment02[];
extern const char shaderFragment03[];
extern const char shaderFragment04[];
extern const char shaderFragment05[];
extern const char shaderFragment06[];
extern const char shaderFragment07[];
extern const char shaderFragment08[];
extern const char shaderFragment09[];
extern const char shaderFragment10[];
extern const char shaderFragment11[];
extern const char shaderFragment12[];
extern const char shaderFragment13[];
extern const char shaderFragment14[];
extern const char shaderFragment15[];
extern const char shaderFragment16[];
extern const char shaderFragment17[];
extern const char shaderFragment18[];
extern const char shaderFragment19[];
extern const char shaderFragment20[];
extern const char shaderFragment21[];
extern const char shaderFragment22[];
extern const char shaderFragment23[];
extern const char shaderFragment24[];
extern const char shaderFragment25[];
extern const char shaderFragment26[];
extern const char shaderFragment27[];
