// Feeds arbitrary bytes to the ZMF reader as a mesh, a skeleton and an
// animation file. Any failure must be the reader's fatal assertion (thrown
// here), never a crash, a hang or a huge allocation.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/ZMLoader.h"
#include "zaxel/Assert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool kInstalled = [] {
    SetFatalHandler(&ThrowFatalError);
    return true;
  }();
  (void)kInstalled;
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    ZMModel model;
    ZMLoader::ReadMesh(bytes, "fuzz.zmf", model);
  } catch (const FatalError&) {
  }
  try {
    Skeleton skeleton;
    ZMLoader::ReadSkeleton(bytes, "fuzz.zmf", skeleton);
  } catch (const FatalError&) {
  }
  try {
    Animation animation;
    ZMLoader::ReadAnimation(bytes, "fuzz.zmf", animation);
  } catch (const FatalError&) {
  }
  return 0;
}
