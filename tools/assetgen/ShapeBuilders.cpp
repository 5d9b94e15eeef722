/*
 * Builds indexed triangle meshes as a sphere, a surface of revolution or a flat lattice cut to an
 * outline, and can renumber their vertices. The builders keep neighbouring faces connected by
 * reusing vertex indices instead of adding a second vertex at the same place. Geosphere refines an
 * icosahedron by repeated calls to Subdivide, Revolve joins rings of vertices, and FlatShape
 * filters a full grid and passes it to LargestPart. Faces hold 16-bit indices, which limits how
 * many vertices a mesh can have.
 */
#include "tools/assetgen/ShapeBuilders.h"

#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <utility>

namespace {

using Vec3 = std::array<float, 3>;

// Keeps the direction and sets the length; v must not be the zero vector, since its norm is the
// divisor.
Vec3 Scaled(const Vec3& v, float length) {
  const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] * length / norm, v[1] * length / norm, v[2] * length / norm};
}

// The casts cut silently to 16 bits, so callers must keep indices at 65535 or below.
std::array<uint16_t, 3> Tri(int a, int b, int c) {
  return {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)};
}

// Splits every face into four; the new vertices are shared edge midpoints.
ShapeMesh Subdivide(const ShapeMesh& mesh, float radius) {
  ShapeMesh finer;
  finer.vertices = mesh.vertices;
  std::map<std::pair<int, int>, int> midpoints;
  auto midpoint = [&](int a, int b) {
    // The two faces at an edge may name its ends in opposite order. Sorting them makes (7, 3) and
    // (3, 7) the same key, so the second face finds the vertex made by the first and the surface
    // stays joined.
    const auto key = std::minmax(a, b);
    auto found = midpoints.find(key);
    if (found != midpoints.end()) return found->second;
    const Vec3& p = finer.vertices[a];
    const Vec3& q = finer.vertices[b];
    // The sum isn't halved because Scaled discards its length anyway, pushing the midpoint out
    // onto the sphere. The new vertex is computed before the vector grows, while p and q are still
    // valid.
    finer.vertices.push_back(Scaled({p[0] + q[0], p[1] + q[1], p[2] + q[2]}, radius));
    const int index = static_cast<int>(finer.vertices.size()) - 1;
    midpoints.emplace(key, index);
    return index;
  };
  for (const auto& face : mesh.faces) {
    const int a = face[0], b = face[1], c = face[2];
    const int ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    // Three corner faces and the middle one, all wound like the parent face.
    finer.faces.push_back(Tri(a, ab, ca));
    finer.faces.push_back(Tri(b, bc, ab));
    finer.faces.push_back(Tri(c, ca, bc));
    finer.faces.push_back(Tri(ab, bc, ca));
  }
  return finer;
}

// Keeps the largest set of faces connected through shared vertices, and only
// the vertices they use.
ShapeMesh LargestPart(const ShapeMesh& mesh) {
  std::vector<int> parent(mesh.vertices.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Union-find lookup: follows parents to the representative of v's part, shortening the path on
  // the way.
  auto root = [&](int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& face : mesh.faces) {
    parent[root(face[1])] = root(face[0]);
    parent[root(face[2])] = root(face[0]);
  }
  std::map<int, int> faceCount;
  // Counting has to wait until all faces are merged, because a root can still change before that.
  for (const auto& face : mesh.faces) ++faceCount[root(face[0])];
  int best = -1, bestCount = 0;
  for (const auto& [part, count] : faceCount) {
    // The strict comparison lets the part with the lowest root win a tie. A mesh without faces
    // leaves best at -1 and yields an empty result.
    if (count > bestCount) best = part, bestCount = count;
  }
  ShapeMesh kept;
  std::vector<int> newIndex(mesh.vertices.size(), -1);
  for (const auto& face : mesh.faces) {
    if (root(face[0]) != best) continue;
    std::array<uint16_t, 3> renumbered{};
    for (int corner = 0; corner < 3; ++corner) {
      int& index = newIndex[face[corner]];
      // A vertex gets its new number when a kept face first uses it; -1 marks those not yet
      // copied, and vertices no kept face uses are dropped.
      if (index < 0) {
        index = static_cast<int>(kept.vertices.size());
        kept.vertices.push_back(mesh.vertices[face[corner]]);
      }
      renumbered[corner] = static_cast<uint16_t>(index);
    }
    kept.faces.push_back(renumbered);
  }
  return kept;
}

}  // namespace

ShapeMesh Geosphere(int subdivisions, float radius) {
  // The golden ratio: the corners (±1, ±t, 0) and their rotations form a regular icosahedron. The
  // face table refers to them by their order in the list.
  const float t = static_cast<float>((1.0 + std::sqrt(5.0)) / 2.0);
  ShapeMesh mesh;
  for (const Vec3& corner : std::vector<Vec3>{{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                              {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                              {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}}) {
    mesh.vertices.push_back(Scaled(corner, radius));
  }
  const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                            {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                            {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                            {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (const auto& face : faces) mesh.faces.push_back(Tri(face[0], face[1], face[2]));
  // Each pass works on the previous result, giving 10 * 4^n + 2 vertices after n passes. Six
  // passes make 40962, the most that 16-bit indices can hold; a seventh would make 163842.
  for (int i = 0; i < subdivisions; ++i) mesh = Subdivide(mesh, radius);
  return mesh;
}

ShapeMesh Revolve(const std::vector<std::array<float, 2>>& profile, int segments) {
  ShapeMesh mesh;
  // The profile needs at least two points, one ring and the axis, for the closing fan to have a
  // ring to join.
  const int rings = static_cast<int>(profile.size()) - 1;  // the last point is the axis
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const double angle = 2.0 * std::numbers::pi * s / segments;
      mesh.vertices.push_back({static_cast<float>(profile[r][0] * std::cos(angle)), profile[r][1],
                               static_cast<float>(profile[r][0] * std::sin(angle))});
    }
  }
  const int axis = static_cast<int>(mesh.vertices.size());
  mesh.vertices.push_back({0.0f, profile.back()[1], 0.0f});
  // The modulo closes the seam: with 32 segments, s = 32 leads back to vertex 0 of the ring, so no
  // duplicate column is needed.
  auto at = [segments](int r, int s) { return r * segments + s % segments; };
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      mesh.faces.push_back(Tri(at(r, s), at(r + 1, s), at(r + 1, s + 1)));
      mesh.faces.push_back(Tri(at(r, s), at(r + 1, s + 1), at(r, s + 1)));
    }
  }
  // The innermost ring closes with a fan of single triangles around the axis vertex.
  for (int s = 0; s < segments; ++s) mesh.faces.push_back(Tri(at(rings - 1, s), axis, at(rings - 1, s + 1)));
  return mesh;
}

void ShuffleVertexNumbers(ShapeMesh& mesh, uint32_t seed) {
  std::vector<int> newIndex(mesh.vertices.size());
  std::iota(newIndex.begin(), newIndex.end(), 0);
  std::mt19937 random(seed);  // its output is the same everywhere, unlike std::shuffle's use of it
  // A Fisher-Yates shuffle: each step swaps the last open slot with a random one at or before it,
  // so newIndex stays a permutation.
  for (std::size_t i = newIndex.size(); i > 1; --i) std::swap(newIndex[i - 1], newIndex[random() % i]);
  std::vector<std::array<float, 3>> vertices(mesh.vertices.size());
  // newIndex maps old numbers to new ones. If newIndex[5] is 2, position 5 moves to slot 2 and
  // faces that used 5 now use 2, so the shape is unchanged.
  for (std::size_t v = 0; v < vertices.size(); ++v) vertices[newIndex[v]] = mesh.vertices[v];
  mesh.vertices = std::move(vertices);
  for (auto& face : mesh.faces) {
    for (uint16_t& index : face) index = static_cast<uint16_t>(newIndex[index]);
  }
}

ShapeMesh FlatShape(const std::function<bool(float x, float y)>& inside, float halfWidth, float halfHeight,
                    float spacing) {
  // Height of an equilateral triangle with side spacing, which must be positive.
  const float rowHeight = spacing * std::sqrt(3.0f) / 2.0f;
  // One more than the points that fit, so that even rows reach past the right edge. A half width
  // of 101 at spacing 4.3 gives 46 + 2 = 48 columns.
  const int columns = static_cast<int>(2.0f * halfWidth / spacing) + 2;
  const int rows = static_cast<int>(2.0f * halfHeight / rowHeight) + 1;
  if (rows * columns > 65535) return {};  // beyond what a 3DS face can index
  ShapeMesh lattice;
  std::vector<bool> in;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const float x = -halfWidth + column * spacing + (row % 2 ? spacing / 2.0f : 0.0f);
      const float y = -halfHeight + row * rowHeight;
      // Points outside are stored too, because at() computes an index from row and column alone;
      // LargestPart removes the unused ones later.
      lattice.vertices.push_back({x, y, 0.0f});
      in.push_back(inside(x, y));
    }
  }
  auto at = [columns](int row, int column) { return row * columns + column; };
  auto add = [&](int a, int b, int c) {
    if (in[a] && in[b] && in[c]) lattice.faces.push_back(Tri(a, b, c));
  };
  for (int row = 0; row + 1 < rows; ++row) {
    for (int column = 0; column + 1 < columns; ++column) {
      // Odd rows sit half a step to the right of even rows.
      if (row % 2 == 0) {
        // The diagonal of each cell alternates with the row shift, which keeps the triangles
        // equilateral, and all four forms have the same winding.
        add(at(row, column), at(row, column + 1), at(row + 1, column));
        add(at(row, column + 1), at(row + 1, column + 1), at(row + 1, column));
      } else {
        add(at(row, column), at(row + 1, column + 1), at(row + 1, column));
        add(at(row, column), at(row, column + 1), at(row + 1, column + 1));
      }
    }
  }
  return LargestPart(lattice);
}
