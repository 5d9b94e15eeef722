#pragma once
// The in-memory model that the 3DS reader builds.

#include <memory>
#include <vector>

#include "tools/zmgenerator/Vector.h"

namespace graphics {

struct Vertex {
  vmath::Vector<float, 3> position;
};

struct TexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

struct Face {
  int indices[3] = {0, 0, 0};
};

struct Mesh {
  bool hasTexCoords = false;
  int unused = 0;
  std::vector<Vertex> vertices;
  std::vector<TexCoord> texCoords;
  std::vector<Face> faces;
};

struct Material {};

struct Model {
  std::vector<std::unique_ptr<Mesh>> meshes;  // in file order
  std::vector<Material> materials;            // never filled
};

}  // namespace graphics
