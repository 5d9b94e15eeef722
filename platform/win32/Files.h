#pragma once
// Whole files into memory, for the readers of binary and text data (models,
// meshes, images, effects). Failure is a value: a file that is missing,
// cannot be opened, is a folder or another kind of non-regular file, fails
// to read or is too large comes back with the reason, never as an exception
// or a wait on a pipe.

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// Far above any data file of the game (a few megabytes at most), below what
// an allocation would fail on.
constexpr uint64_t kMaxWholeFileBytes = uint64_t(256) << 20;

struct WholeFile {
  std::vector<uint8_t> bytes;
  // Empty when the file was read; otherwise why not, to follow the file's
  // name: "does not exist", "is a folder", "cannot be read (Input/output error)".
  std::string error;

  explicit operator bool() const { return error.empty(); }
};

WholeFile ReadWholeFile(const std::string& path);

}  // namespace win32
