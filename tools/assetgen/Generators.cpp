/*
 * Holds the shared list that registrars fill, and writes the generators' files along with their
 * folders.
 */
#include "tools/assetgen/Generators.h"

#include <cstdio>
#include <filesystem>

// Built on the first call, so registrars in other files can use it during static initialisation in
// whatever order they run.
std::vector<Generator>& Generators() {
  static std::vector<Generator> list;
  return list;
}

bool MakeParentDirs(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  return !error;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  if (!MakeParentDirs(path)) return false;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; it also reports a
  // failed flush.
  return std::fclose(out) == 0 && ok;
}
