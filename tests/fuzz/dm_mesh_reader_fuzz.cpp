// Feeds arbitrary files to the shape-mesh reader. It must never crash, hang
// or allocate more than the file holds, and every order entry it keeps must
// index one of its vertices.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "ai/DMMesh.h"

namespace {

// The reader opens files: each input is written to one of our own, removed
// at exit.
struct InputFile {
  std::string path = "/tmp/fuzz_dm_mesh_" + std::to_string(getpid()) + ".zm";
  ~InputFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const InputFile kInput;
  const std::string& kFile = kInput.path;
  {
    std::ofstream out(kFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DMMesh* mesh = nullptr;
  DMMeshReader reader;
  reader.LoadFile(mesh, kFile);
  if (!mesh || mesh->Refcount != 1) __builtin_trap();
  if (mesh->vertices.size() * 12 > size || mesh->order.size() * 4 > size) __builtin_trap();
  for (int32_t index : mesh->order) {
    if (index < 0 || static_cast<size_t>(index) >= mesh->vertices.size()) __builtin_trap();
  }
  mesh->Release();
  return 0;
}
