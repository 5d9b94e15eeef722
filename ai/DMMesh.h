#pragma once
// What a flock needs of a shape mesh: the vertex positions in the game's
// axes and the vertex order written by ZMGenerator, farthest point first.
// Every order entry indexes a vertex (the reader drops the others).

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/AssetManager.h"
#include "zaxel/ZaxelMath.h"

class DMMesh : public Asset {
 public:
  std::vector<Vector3> vertices;
  std::vector<int32_t> order;
};

// Reads ZM files and plain 3DS files (which then have no order). Every read
// is bounded by its chunk and by the file; a file that cannot be read gives
// no mesh. A damaged file keeps what its bytes hold; either gives one
// console line naming the file and the fault.
class DMMeshReader : public AssetLoader<DMMesh> {
 public:
  void LoadFile(DMMesh*& place, const std::string& fileName) override;
  // The same over bytes in memory; the first fault found (a chunk or count
  // that runs past its room, order entries dropped, ...) goes to fault,
  // which stays empty for an intact file.
  static DMMesh* LoadBytes(const uint8_t* data, size_t size, std::string* fault = nullptr);
};
