// Preparing a GLSL text for embedding: comments and indentation go, line
// breaks stay (so a driver's error line numbers point into the readable
// file), and the result becomes a C++ string literal.
#pragma once
#include <string>

// Removes // and /* */ comments and leading and trailing blanks of every
// line; keeps every line break, so line N of the result is line N of the
// file.
std::string stripGlsl(const std::string& text);

// A C++ expression of string literals holding `text` exactly.
std::string cxxStringLiteral(const std::string& text);

// True when the first line of the text is "#version 430".
bool startsWithVersion430(const std::string& text);
