/*
 * Finds the files of one folder whose names match a wildcard pattern. FindFirstFileA reads the
 * whole folder at once and keeps the sorted matches in a heap-allocated Search, whose pointer is
 * the handle. FindNextFileA steps through that list and FindClose deletes it, so later changes to
 * the folder do not affect a running search. The last error is kept per thread.
 */
#include "platform/win32/Win32.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace win32 {
namespace {

thread_local uint32_t gLastError = 0;

struct Search {
  std::vector<std::string> names;
  size_t next = 0;
};

// The cast matters: std::tolower is undefined for a negative char.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// '*' matches any run, '?' one character; letter case is ignored.
bool Matches(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      // Goes back to the last star and lets it take one more character. For "*ab" and "aab", 'b'
      // fails against the second 'a', so matching resumes there and succeeds.
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Longer names are cut; the last byte stays zero as the terminator.
void Fill(WIN32_FIND_DATAA* data, const std::string& name) {
  std::memset(data->cFileName, 0, sizeof(data->cFileName));
  std::strncpy(data->cFileName, name.c_str(), sizeof(data->cFileName) - 1);
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  std::string full = pattern ? pattern : "";
  std::replace(full.begin(), full.end(), '\\', '/');
  size_t slash = full.find_last_of('/');
  std::string folder(".");
  std::string filePattern(full);
  if (slash != std::string::npos) {
    // "maps\*.bmp" gives folder "maps" and pattern "*.bmp"; a slash at the very start is kept as
    // the root folder.
    folder.assign(full, 0, slash == 0 ? 1 : slash);
    filePattern.assign(full, slash + 1, std::string::npos);
  }

  auto search = std::make_unique<Search>();
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (Matches(filePattern.c_str(), entry->d_name)) search->names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  // A folder that cannot be opened ends here too, just like one without a match.
  if (search->names.empty()) {
    gLastError = ERROR_FILE_NOT_FOUND;
    return reinterpret_cast<HANDLE>(INVALID_HANDLE_VALUE);
  }
  // readdir promises no order; sorting makes the results repeatable.
  std::sort(search->names.begin(), search->names.end());
  Fill(data, search->names[0]);
  search->next = 1;
  gLastError = 0;
  // The caller now owns the search and must hand it to FindClose, even after FindNextFileA has run
  // out of names.
  return search.release();
}

bool FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  if (handle == reinterpret_cast<HANDLE>(INVALID_HANDLE_VALUE) || !handle) return false;
  auto* search = static_cast<Search*>(handle);
  if (search->next >= search->names.size()) {
    gLastError = ERROR_NO_MORE_FILES;
    return false;
  }
  Fill(data, search->names[search->next++]);
  return true;
}

bool FindClose(HANDLE handle) {
  if (handle == reinterpret_cast<HANDLE>(INVALID_HANDLE_VALUE) || !handle) return false;
  delete static_cast<Search*>(handle);
  return true;
}

uint32_t GetLastError() { return gLastError; }

}  // namespace win32
