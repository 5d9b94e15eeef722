#include "platform/win32/Win32.h"

#include <dlfcn.h>
#include <sys/utsname.h>

namespace win32 {

std::string GetOSName() {
  utsname name{};
  if (uname(&name) != 0) return "Unknow";
  return std::string(name.sysname) + " " + name.release;
}

HMODULE LoadLibraryA(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

void* GetProcAddress(HMODULE module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}

}  // namespace win32
