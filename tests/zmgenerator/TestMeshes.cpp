/*
 * Generates the meshes on which vertex orders are compared, from regular shapes to random and
 * deliberately awkward ones. The public builders number their vertices first and then add faces
 * that refer to those numbers. Seam, SnappedSoup and Corpus start from such meshes and then join,
 * move or overwrite parts of them. Randomness comes from a generator local to each builder, so a
 * mesh depends on its arguments and not on what was built before it.
 */
#include "TestMeshes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace testmesh {

namespace {

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : mState(seed) {}
  uint32_t Next() {
    mState = mState * 1664525u + 1013904223u;
    // The low bits of a generator modulo a power of two repeat after short periods, so the lowest
    // eight are dropped.
    return mState >> 8;
  }
  float Uniform() { return static_cast<float>(Next() & 0xFFFF) / 65535.0f; }  // 0..1
  // The limit must be positive, since it is the divisor; the result lies in 0..limit-1.
  int Below(int limit) { return static_cast<int>(Next() % static_cast<uint32_t>(limit)); }

 private:
  uint32_t mState;
};

graphics::Vertex At(float x, float y, float z) {
  graphics::Vertex vertex;
  vertex.position[0] = x, vertex.position[1] = y, vertex.position[2] = z;
  return vertex;
}

graphics::Face Tri(int a, int b, int c) {
  graphics::Face face;
  face.indices[0] = a, face.indices[1] = b, face.indices[2] = c;
  return face;
}

// Appends other's vertices and faces to mesh.
void Append(graphics::Mesh& mesh, const graphics::Mesh& other) {
  // The count has to be taken before the insert: it is the number that other's vertex 0 gets in
  // the combined mesh.
  const int base = static_cast<int>(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), other.vertices.begin(), other.vertices.end());
  for (graphics::Face face : other.faces) {
    for (int& index : face.indices) index += base;
    mesh.faces.push_back(face);
  }
}

// Two grids side by side whose touching columns are separate, coincident
// vertices joined by zero-length edges (a seam).
graphics::Mesh Seam(int rows) {
  graphics::Mesh mesh = Grid(6, rows, 1.0f, 0.0f, 1);
  graphics::Mesh right = Grid(6, rows, 1.0f, 0.0f, 1);
  // Six columns at spacing 1 span x from 0 to 5, so a shift of 5 lays the right grid's first
  // column exactly on the left grid's last.
  for (auto& vertex : right.vertices) vertex.position[0] += 5.0f;
  Append(mesh, right);
  const int base = 6 * rows;
  for (int r = 0; r + 1 < rows; ++r) {
    const int a = r * 6 + 5, b = (r + 1) * 6 + 5;  // last column of the left grid
    // With 12 rows base is 72, so for r = 0 the square is a = 5, b = 11, c = 72, d = 78; a and c
    // share one position, as do b and d.
    const int c = base + r * 6, d = base + (r + 1) * 6;  // first column of the right grid
    mesh.faces.push_back(Tri(a, c, b));
    mesh.faces.push_back(Tri(b, c, d));
  }
  return mesh;
}

// Points snapped to a coarse lattice, so that many vertices coincide and
// many faces have zero-length edges; the start vertex among them.
graphics::Mesh SnappedSoup(int vertices, int faces, uint32_t seed) {
  graphics::Mesh mesh = TriangleSoup(vertices, faces, seed);
  for (auto& vertex : mesh.vertices) {
    // Coordinates run from 0 to 20, so the scaled and rounded ones are whole numbers from 0 to 6,
    // which leaves 343 lattice points.
    for (int axis = 0; axis < 3; ++axis) vertex.position[axis] = std::round(vertex.position[axis] * 0.3f);
  }
  // The order starts at the first index of face 0, so copying that vertex over the second index
  // guarantees a zero-length edge at the start, whatever the seed.
  mesh.vertices[mesh.faces[0].indices[1]] = mesh.vertices[mesh.faces[0].indices[0]];
  return mesh;
}

}  // namespace

graphics::Mesh FromLists(const std::vector<std::array<float, 3>>& positions,
                         const std::vector<std::array<int, 3>>& faces) {
  graphics::Mesh mesh;
  for (const auto& p : positions) mesh.vertices.push_back(At(p[0], p[1], p[2]));
  for (const auto& f : faces) mesh.faces.push_back(Tri(f[0], f[1], f[2]));
  return mesh;
}

graphics::Mesh Grid(int cols, int rows, float spacing, float jitter, uint32_t seed) {
  Lcg random(seed);
  graphics::Mesh mesh;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The offset is at most half of jitter times spacing either way: spacing 0.5 and jitter 0.6
      // move a vertex by up to 0.15 along x and z.
      const float dx = (random.Uniform() - 0.5f) * jitter * spacing;
      const float dz = (random.Uniform() - 0.5f) * jitter * spacing;
      mesh.vertices.push_back(At(c * spacing + dx, 0.0f, r * spacing + dz));
    }
  }
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < cols; ++c) {
      // The corners of one square; with 13 columns the first has a = 0, b = 1, d = 13, e = 14, and
      // both triangles share the diagonal a-e.
      const int a = r * cols + c, b = a + 1, d = a + cols, e = d + 1;
      mesh.faces.push_back(Tri(a, b, e));
      mesh.faces.push_back(Tri(a, e, d));
    }
  }
  return mesh;
}

graphics::Mesh Sphere(int rings, int segments, float radius) {
  graphics::Mesh mesh;
  for (int r = 0; r < rings; ++r) {
    // The half-step keeps the end rings off the poles, where a whole ring would fall on one point:
    // 9 rings run from -80 to 80 degrees.
    const double latitude = std::numbers::pi * ((r + 0.5) / rings - 0.5);
    for (int s = 0; s < segments; ++s) {
      const double longitude = 2.0 * std::numbers::pi * s / segments;
      mesh.vertices.push_back(At(static_cast<float>(radius * std::cos(latitude) * std::cos(longitude)),
                                 static_cast<float>(radius * std::sin(latitude)),
                                 static_cast<float>(radius * std::cos(latitude) * std::sin(longitude))));
    }
  }
  // The modulo joins the last segment back to the first, so s + 1 may equal segments without
  // leaving the ring.
  auto index = [segments](int r, int s) { return r * segments + s % segments; };
  for (int r = 0; r + 1 < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      mesh.faces.push_back(Tri(index(r, s), index(r + 1, s), index(r + 1, s + 1)));
      mesh.faces.push_back(Tri(index(r, s), index(r + 1, s + 1), index(r, s + 1)));
    }
  }
  for (int s = 1; s + 1 < segments; ++s) {
    mesh.faces.push_back(Tri(index(0, 0), index(0, s + 1), index(0, s)));
    mesh.faces.push_back(Tri(index(rings - 1, 0), index(rings - 1, s), index(rings - 1, s + 1)));
  }
  return mesh;
}

graphics::Mesh TriangleSoup(int vertices, int faces, uint32_t seed) {
  Lcg random(seed);
  graphics::Mesh mesh;
  for (int v = 0; v < vertices; ++v) {
    mesh.vertices.push_back(At(random.Uniform() * 20.0f, random.Uniform() * 20.0f, random.Uniform() * 20.0f));
  }
  for (int f = 0; f < faces; ++f) {
    // The three numbers are drawn independently, so a face may name a vertex twice and some
    // vertices may belong to no face.
    mesh.faces.push_back(Tri(random.Below(vertices), random.Below(vertices), random.Below(vertices)));
  }
  return mesh;
}

graphics::Mesh RandomSmall(uint32_t seed) {
  Lcg random(seed);
  const int vertices = 3 + random.Below(40);
  // Coordinates are below range, so a range of 1 puts all the vertices at the origin.
  const int range = 1 + random.Below(6);
  graphics::Mesh mesh;
  for (int v = 0; v < vertices; ++v) {
    // The factor Below(2) is 0 or 1, which flattens about half of the vertices onto z = 0 and
    // makes coincidences more frequent.
    mesh.vertices.push_back(At(static_cast<float>(random.Below(range)), static_cast<float>(random.Below(range)),
                               static_cast<float>(random.Below(2) * random.Below(range))));
  }
  // Faces mostly between nearby numbers, so that the mesh has some structure.
  const int faces = 1 + random.Below(2 * vertices);
  for (int f = 0; f < faces; ++f) {
    const int a = random.Below(vertices);
    // Gives a number from a to a + 3, held to the last vertex; for a equal to the last vertex it
    // can only return a.
    auto near = [&]() { return std::min(vertices - 1, a + random.Below(4)); };
    // One time in five the third corner repeats the first, which makes the face degenerate on
    // purpose.
    mesh.faces.push_back(Tri(a, near(), random.Below(5) == 0 ? a : near()));
  }
  return mesh;
}

std::vector<Named> Corpus() {
  std::vector<Named> corpus;
  corpus.push_back({"regular grid (many ties)", Grid(13, 11, 1.0f, 0.0f, 1)});
  corpus.push_back({"jittered grid", Grid(16, 14, 0.5f, 0.6f, 7)});
  corpus.push_back({"sphere", Sphere(9, 18, 3.0f)});
  corpus.push_back({"seam of coincident vertices", Seam(12)});
  corpus.push_back({"triangle soup", TriangleSoup(150, 260, 11)});
  corpus.push_back({"snapped soup (zero-length edges at the start)", SnappedSoup(160, 300, 5)});

  graphics::Mesh pieces = Grid(8, 8, 1.0f, 0.3f, 3);
  Append(pieces, Sphere(5, 8, 2.0f));
  pieces.vertices.push_back(At(100.0f, 0.0f, 0.0f));  // isolated
  pieces.faces.push_back(Tri(3, 3, 9));              // degenerate faces
  pieces.faces.push_back(Tri(10, 11, 10));
  corpus.push_back({"components, isolated vertex, degenerate faces", pieces});

  // The spacing squares to about 1e38 and a float ends near 3.4e38, so path sums overflow after a
  // few edges even where a single weight is finite.
  graphics::Mesh huge = Grid(10, 10, 1.0e19f, 0.5f, 9);  // squared lengths overflow to infinity
  corpus.push_back({"infinite weights", huge});

  graphics::Mesh notANumber = Grid(9, 9, 1.0f, 0.4f, 13);
  // Vertices 40 (row 4, column 4) and 70 (row 7, column 7) lie inside the 9 x 9 grid, so the bad
  // values enter the weights of edges on all sides.
  notANumber.vertices[40].position[1] = std::numeric_limits<float>::quiet_NaN();
  notANumber.vertices[70].position[0] = std::numeric_limits<float>::infinity();
  corpus.push_back({"NaN and infinite coordinates", notANumber});
  return corpus;
}

}  // namespace testmesh
