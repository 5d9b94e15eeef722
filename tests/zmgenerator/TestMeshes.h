#pragma once
// Generated meshes for the vertex-order tests and the benchmark.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/zmgenerator/Model.h"

namespace testmesh {

graphics::Mesh FromLists(const std::vector<std::array<float, 3>>& positions,
                         const std::vector<std::array<int, 3>>& faces);

// cols x rows vertices on a square grid of the given spacing, each square split
// into two triangles; jitter (a fraction of the spacing) moves every vertex
// by a random amount.
graphics::Mesh Grid(int cols, int rows, float spacing, float jitter, uint32_t seed);

// A sphere of rings x segments vertices (no poles: each end ring is closed by
// a fan of triangles from its first vertex).
graphics::Mesh Sphere(int rings, int segments, float radius);

// Random faces over random points: non-manifold, with shared and crossing edges.
graphics::Mesh TriangleSoup(int vertices, int faces, uint32_t seed);

// A small random mesh: integer coordinates on a small range (many ties and
// coincident vertices), random faces, some degenerate, sometimes several parts.
graphics::Mesh RandomSmall(uint32_t seed);

struct Named {
  std::string name;
  graphics::Mesh mesh;
};

// The corpus on which the fast order must equal the direct one: ties,
// coincident vertices, zero-length edges, degenerate faces, several
// components, isolated vertices and non-finite coordinates.
std::vector<Named> Corpus();

}  // namespace testmesh
