#pragma once
// Numbers as text, and whether a file can be opened.

#include <sstream>
#include <string>

#include "zaxel/XMLLoader.h"

template <class T>
std::string ToString(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Floats as the XML writer writes them: %g, six digits, three-digit exponent.
template <>
inline std::string ToString<float>(const float& value) {
  return FormatReal(value);
}

// True when the file opens for reading and writing; a read-only file counts
// as missing. The file is not changed.
bool FileExists(const char* path);
