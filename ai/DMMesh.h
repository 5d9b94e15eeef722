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
// is bounded by its chunk and by the file; a file that cannot be opened
// gives no mesh.
class DMMeshReader : public AssetLoader<DMMesh> {
 public:
  void LoadFile(DMMesh*& place, const std::string& fileName) override;
  // The same over bytes in memory (the fuzz target's entry).
  static DMMesh* LoadBytes(const uint8_t* data, size_t size);
};
