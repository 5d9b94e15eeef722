#pragma once
// Shape meshes and their 3DS files (the source files of the game's ZM meshes).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ShapeMesh {
  std::vector<std::array<float, 3>> vertices;  // game axes: y is up
  std::vector<std::array<uint16_t, 3>> faces;
};

// A 3DS file of one object holding mesh. False when the mesh has more
// vertices or faces than a 3DS list can count.
bool Encode3DS(const ShapeMesh& mesh, const std::string& objectName, std::string& file);
