/*
 * Probes a path by opening it for reading and writing.
 */
#include "zaxel/Text.h"

#include <fstream>

bool FileExists(const char* path) {
  // This mode neither creates a missing file nor empties an existing one.
  std::fstream file(path, std::ios::in | std::ios::out);
  return file.is_open();
}
