#pragma once
// Builders of connected triangle meshes without coincident vertices, the kind
// a flock can spread over.

#include <array>
#include <functional>
#include <vector>

#include "tools/assetgen/Write3DS.h"

// A geodesic sphere around the origin: an icosahedron whose faces are split
// into four, subdivisions times (12, 42, 162, 642, ... vertices).
ShapeMesh Geosphere(int subdivisions, float radius);

// A surface of revolution about the y axis. profile holds (radius, height)
// points from the outer rim inward; the last has radius 0 and becomes the
// single vertex on the axis.
ShapeMesh Revolve(const std::vector<std::array<float, 2>>& profile, int segments);

// Renumbers the vertices in a fixed pseudo-random order. The vertex order of
// a ZM mesh breaks ties of distance by vertex number; on a regular mesh with
// its vertices numbered row by row, a partly filled shape would then fill from
// one side.
void ShuffleVertexNumbers(ShapeMesh& mesh, uint32_t seed);

// A flat shape in the x-y plane (facing -z), filled with a triangular lattice
// of the given spacing over |x| <= halfWidth, |y| <= halfHeight: every lattice
// triangle whose corners are all inside. Only the largest connected part is kept.
ShapeMesh FlatShape(const std::function<bool(float x, float y)>& inside, float halfWidth, float halfHeight,
                    float spacing);
