#include "platform/win32/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win32 {
namespace {

std::string Reason(const char* what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

}  // namespace

WholeFile ReadWholeFile(const std::string& path) {
  WholeFile file;
  // Not blocking: a pipe in the file's place must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    file.error = errno == ENOENT ? "does not exist" : Reason("cannot be opened", errno);
    return file;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    file.error = Reason("cannot be read", errno);
  } else if (S_ISDIR(info.st_mode)) {
    file.error = "is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    file.error = "is not a regular file";
  } else if (uint64_t(info.st_size) > kMaxWholeFileBytes) {
    file.error = "is larger than " + std::to_string(kMaxWholeFileBytes >> 20) + " MB";
  }
  if (!file.error.empty()) {
    ::close(fd);
    return file;
  }
  // The size the file had when it was opened; one cut meanwhile gives what is left.
  file.bytes.resize(size_t(info.st_size));
  size_t got = 0;
  while (got < file.bytes.size()) {
    const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      file.error = Reason("cannot be read", errno);
      break;
    }
    got += size_t(n);
  }
  ::close(fd);
  file.bytes.resize(file.error.empty() ? got : 0);
  return file;
}

}  // namespace win32
