/*
 * Turns parametric surfaces into indexed triangles. Each shape supplies a function from (s, t) to
 * a position and normal; AddGrid samples it, places the samples and hands the quads to
 * AddTriangle, which settles the winding and drops empty faces. Two index lists run in step: one
 * names vertices with their own normals and texture coordinates, the other names spots shared by
 * vertices at the same rounded position. Displace, Facet and SmoothNormals rework whatever has
 * been added so far, so their place among the Add calls changes the result.
 */
#include "tools/assetgen/MeshBuilder.h"

#include <cmath>
#include <numbers>

namespace zmf {

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalize(V3 a) {
  float length = Length(a);
  // A zero vector comes back unchanged instead of dividing by zero.
  return length > 0.0f ? a * (1.0f / length) : a;
}

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Spots closer than this share a position index.
constexpr float kWeldScale = 10000.0f;
// Faces with less area are left out (the corners at a pole).
constexpr float kMinArea = 1e-9f;

// Rodrigues' formula; the axis may have any non-zero length. A quarter turn about y takes (1, 0,
// 0) to (0, 0, -1).
V3 Rotate(V3 v, V3 axis, float angle) {
  if (angle == 0.0f) return v;
  V3 k = Normalize(axis);
  float c = std::cos(angle), s = std::sin(angle);
  return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0f - c));
}

V3 PositionOf(const Vertex& v) { return {v.x, v.y, v.z}; }
V3 NormalOf(const Vertex& v) { return {v.nx, v.ny, v.nz}; }

}  // namespace

V3 Transform::Point(V3 p) const {
  return Rotate({p.x * scale.x, p.y * scale.y, p.z * scale.z}, axis, angle) + move;
}

// Dividing by the scale keeps a normal perpendicular to the stretched surface. With scale (2, 1,
// 1), normal (1, 1, 0) becomes (0.5, 1, 0), still square to the tangent (1, -1, 0) stretched to
// (2, -1, 0). No scale component may be zero.
V3 Transform::Normal(V3 n) const {
  return Normalize(Rotate({n.x / scale.x, n.y / scale.y, n.z / scale.z}, axis, angle));
}

Transform At(float x, float y, float z) {
  Transform t;
  t.move = {x, y, z};
  return t;
}

Transform Scaled(float x, float y, float z, V3 move) {
  Transform t;
  t.scale = {x, y, z};
  t.move = move;
  return t;
}

Transform Turned(V3 axis, float angle, V3 move) {
  Transform t;
  t.axis = axis;
  t.angle = angle;
  t.move = move;
  return t;
}

// Rounding to steps of 1/10000 decides what is shared: 0.50001 and 0.50004 both give 5000. New
// spots are numbered in the order they are met.
uint16_t MeshBuilder::PositionIndex(V3 p) {
  auto key = std::make_tuple(std::llround(p.x * kWeldScale), std::llround(p.y * kWeldScale),
                             std::llround(p.z * kWeldScale));
  auto found = mPositions.find(key);
  if (found != mPositions.end()) return found->second;
  uint16_t index = mNextPosition++;
  mPositions.emplace(key, index);
  return index;
}

// The corners are put in the order whose cross product agrees with the
// vertices' own normals, so every face winds clockwise seen from outside.
void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  V3 pa = PositionOf(mVertices[a]), pb = PositionOf(mVertices[b]), pc = PositionOf(mVertices[c]);
  V3 n = Cross(pb - pa, pc - pb);
  // Where two corners coincide, as at a pole, the cross product is zero and has no direction to
  // compare. The face is skipped but its vertices stay.
  if (Length(n) < kMinArea) return;
  V3 wanted = NormalOf(mVertices[a]) + NormalOf(mVertices[b]) + NormalOf(mVertices[c]);
  // Swapping two corners reverses the cross product, so callers may pass corners in either order
  // as long as the normals point outward.
  if (Dot(n, wanted) < 0.0f) std::swap(b, c);
  // Both lists grow together: entry k of each describes the same corner, which Facet and
  // SmoothNormals rely on.
  for (uint32_t corner : {a, b, c}) {
    mIndices.push_back(static_cast<uint16_t>(corner));
    mPositionIndices.push_back(PositionIndex(PositionOf(mVertices[corner])));
  }
}

void MeshBuilder::AddGrid(int cols, int rows, const Surface& surface, const Transform& place,
                          float uScale, float vScale) {
  // Indices count from here, so shapes added earlier keep theirs.
  uint32_t base = static_cast<uint32_t>(mVertices.size());
  for (int j = 0; j <= rows; ++j) {
    // One more sample than quads each way. On a closed surface the last column repeats the first
    // spot, with its own texture coordinate, and the position index joins the two.
    for (int i = 0; i <= cols; ++i) {
      float s = float(i) / float(cols), t = float(j) / float(rows);
      V3 p, n;
      surface(s, t, p, n);
      V3 wp = place.Point(p), wn = place.Normal(n);
      mVertices.push_back({wp.x, wp.y, wp.z, s * uScale, t * vScale, wn.x, wn.y, wn.z});
    }
  }
  // Samples lie row by row: with 4 columns, at(1, 2) is base + 2 * 5 + 1 = base + 11.
  auto at = [&](int i, int j) { return base + uint32_t(j * (cols + 1) + i); };
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      AddTriangle(at(i, j), at(i + 1, j), at(i, j + 1));
      AddTriangle(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    }
  }
}

// Six separate grids give 24 vertices, so each side keeps a flat normal, while the corners still
// share 8 position indices.
void MeshBuilder::AddBox(V3 half, const Transform& place) {
  const V3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      V3 n = axes[axis] * side, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      AddGrid(
          1, 1,
          [&](float s, float t, V3& p, V3& normal) {
            V3 q = n + u * (2 * s - 1) + v * (2 * t - 1);
            p = {q.x * half.x, q.y * half.y, q.z * half.z};
            normal = n;
          },
          place);
    }
  }
}

void MeshBuilder::AddSphere(V3 radii, int slices, int stacks, const Transform& place) {
  AddGrid(
      slices, stacks,
      [&](float s, float t, V3& p, V3& n) {
        float theta = kTwoPi * s, phi = std::numbers::pi_v<float> * t;
        V3 unit{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        // The seam and the poles land on the same spots from both sides.
        if (s == 1.0f) unit = {std::sin(phi), -std::cos(phi), 0.0f};
        if (t == 0.0f || t == 1.0f) unit = {0.0f, -std::cos(phi) > 0 ? 1.0f : -1.0f, 0.0f};
        p = {unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
        // The gradient of the ellipsoid at p, which is unit divided by the radii; the radii must
        // not be zero.
        n = Normalize({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
      },
      place, 2.0f, 1.0f);
}

void MeshBuilder::AddRevolved(const std::vector<std::pair<float, float>>& profile, int segments,
                              const Transform& place) {
  // Runs between repeated points are smooth; each run is a grid of its own.
  size_t start = 0;
  // Going one past the last point closes the final run, and testing the size first keeps
  // profile[end] in range. For (0,0), (w,0), (w,0), (0,h) the runs are points 0-1, a base disc,
  // and points 2-3, a cone.
  for (size_t end = 1; end <= profile.size(); ++end) {
    bool crease = end == profile.size() || profile[end] == profile[end - 1];
    if (!crease) continue;
    std::vector<std::pair<float, float>> run(profile.begin() + long(start),
                                             profile.begin() + long(end));
    start = end;
    if (run.size() < 2) continue;
    int rows = int(run.size()) - 1;
    AddGrid(
        segments, rows,
        [&](float s, float t, V3& p, V3& n) {
          // The rows match the profile points, so rounding recovers the point's index and nothing
          // is interpolated.
          size_t k = size_t(std::lround(t * float(rows)));
          size_t before = k == 0 ? 0 : k - 1, after = k + 1 < run.size() ? k + 1 : k;
          float dr = run[after].first - run[before].first;
          float dy = run[after].second - run[before].second;
          float theta = kTwoPi * (s == 1.0f ? 0.0f : s);
          float r = run[k].first;
          p = {r * std::cos(theta), run[k].second, r * std::sin(theta)};
          V3 radial{std::cos(theta), 0.0f, std::sin(theta)};
          // The profile's direction (dr, dy) turned a quarter to (dy, -dr). It points outward when
          // the profile runs from the bottom up: a rising wall gives the radial direction, a base
          // drawn away from the axis gives straight down. The reverse order would turn the faces
          // inward.
          n = Normalize(radial * dy + V3{0, -dr, 0});
        },
        place, 1.0f, 1.0f);
  }
}

void MeshBuilder::AddTorus(float ringRadius, float tubeRadius, int segments, int sides,
                           const Transform& place) {
  AddGrid(
      segments, sides,
      [&](float s, float t, V3& p, V3& n) {
        // Both directions close, so each end reuses angle 0 and meets its start exactly.
        float theta = kTwoPi * (s == 1.0f ? 0.0f : s), phi = kTwoPi * (t == 1.0f ? 0.0f : t);
        V3 radial{std::cos(theta), 0.0f, std::sin(theta)};
        V3 offset = radial * std::cos(phi) + V3{0, std::sin(phi), 0};
        p = radial * ringRadius + offset * tubeRadius;
        n = offset;
      },
      place, 4.0f, 1.0f);
}

void MeshBuilder::Displace(const std::function<float(V3)>& amount) {
  std::map<uint16_t, std::pair<V3, V3>> moved;  // position index -> (spot, mean normal)
  std::vector<uint16_t> spotOf(mVertices.size(), 0);
  // Normals are summed per spot before anything moves. Vertices at a box corner have three
  // different normals, and moving each along its own would tear the corner open.
  for (size_t v = 0; v < mVertices.size(); ++v) {
    spotOf[v] = PositionIndex(PositionOf(mVertices[v]));
    auto& entry = moved[spotOf[v]];
    entry.first = PositionOf(mVertices[v]);
    entry.second = entry.second + NormalOf(mVertices[v]);
  }
  for (size_t v = 0; v < mVertices.size(); ++v) {
    const auto& [spot, normal] = moved[spotOf[v]];
    // The function sees the old position. Only positions change here; normals keep their old
    // values until Facet or SmoothNormals runs.
    V3 p = spot + Normalize(normal) * amount(spot);
    mVertices[v].x = p.x;
    mVertices[v].y = p.y;
    mVertices[v].z = p.z;
  }
  // The index of a spot stays with it under its new coordinates.
  std::map<std::tuple<int64_t, int64_t, int64_t>, uint16_t> positions;
  for (size_t v = 0; v < mVertices.size(); ++v) {
    V3 p = PositionOf(mVertices[v]);
    positions[std::make_tuple(std::llround(p.x * kWeldScale), std::llround(p.y * kWeldScale),
                              std::llround(p.z * kWeldScale))] = spotOf[v];
  }
  // Faces already hold these numbers, so the map is rebuilt rather than renumbered; shapes added
  // later can then join the moved spots.
  mPositions = std::move(positions);
}

// Corners are written out in face order, so mPositionIndices still fits and the faces stay joined
// by spot. A box of 12 triangles goes from 24 vertices to 36.
void MeshBuilder::Facet() {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  for (size_t f = 0; f + 2 < mIndices.size(); f += 3) {
    Vertex corners[3] = {mVertices[mIndices[f]], mVertices[mIndices[f + 1]],
                         mVertices[mIndices[f + 2]]};
    V3 n = Normalize(Cross(PositionOf(corners[1]) - PositionOf(corners[0]),
                           PositionOf(corners[2]) - PositionOf(corners[1])));
    for (Vertex& corner : corners) {
      corner.nx = n.x;
      corner.ny = n.y;
      corner.nz = n.z;
      indices.push_back(static_cast<uint16_t>(vertices.size()));
      vertices.push_back(corner);
    }
  }
  mVertices = std::move(vertices);
  mIndices = std::move(indices);
}

void MeshBuilder::SmoothNormals() {
  std::map<uint16_t, V3> sums;
  for (size_t f = 0; f + 2 < mIndices.size(); f += 3) {
    V3 p0 = PositionOf(mVertices[mIndices[f]]), p1 = PositionOf(mVertices[mIndices[f + 1]]);
    V3 p2 = PositionOf(mVertices[mIndices[f + 2]]);
    // Left unnormalized, so larger faces weigh more in the sum.
    V3 n = Cross(p1 - p0, p2 - p1);
    for (size_t k = 0; k < 3; ++k)
      sums[mPositionIndices[f + k]] = sums[mPositionIndices[f + k]] + n;
  }
  // Every vertex at a spot gets the same normal, which also smooths creases and seams. Shapes
  // added afterwards keep their own normals.
  for (size_t f = 0; f < mIndices.size(); ++f) {
    V3 n = Normalize(sums[mPositionIndices[f]]);
    Vertex& v = mVertices[mIndices[f]];
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
  }
}

// Vertex v's entries start at v * mInfluencesPerVertex, so shorter lists are padded with zero
// weights: lists of 1 and 3 pairs both take 3 entries. Call it after the last step that adds or
// splits vertices, or the entries no longer match.
void MeshBuilder::Bind(const std::function<std::vector<std::pair<uint32_t, float>>(V3)>& weights) {
  std::vector<std::vector<std::pair<uint32_t, float>>> all;
  mInfluencesPerVertex = 0;
  for (const Vertex& v : mVertices) {
    all.push_back(weights(PositionOf(v)));
    mInfluencesPerVertex = std::max<uint32_t>(mInfluencesPerVertex, uint32_t(all.back().size()));
  }
  mInfluences.clear();
  for (auto& list : all) {
    list.resize(mInfluencesPerVertex, {0u, 0.0f});
    for (auto [bone, weight] : list) mInfluences.push_back({weight, bone});
  }
}

SubMesh MeshBuilder::Build() const {
  SubMesh out;
  out.vertices = mVertices;
  out.indices = mIndices;
  out.positionIndices = mPositionIndices;
  out.influencesPerVertex = mInfluencesPerVertex;
  out.influences = mInfluences;
  return out;
}

// A unit quaternion, scalar first, from half the angle; angle 0 gives (1, 0, 0, 0). RestPoint
// applies it with the vector part negated, so a positive angle turns a node the opposite way from
// Turned.
Key MakeKey(float time, V3 position, V3 axis, float angle) {
  Key key;
  key.time = time;
  key.position[0] = position.x;
  key.position[1] = position.y;
  key.position[2] = position.z;
  V3 k = Normalize(axis);
  float s = std::sin(angle / 2.0f);
  key.rotation[0] = std::cos(angle / 2.0f);
  key.rotation[1] = k.x * s;
  key.rotation[2] = k.y * s;
  key.rotation[3] = k.z * s;
  return key;
}

}  // namespace zmf
