#include "physics/HeightMap.h"

#include <algorithm>
#include <cmath>

namespace {

struct Grid {
  int32_t width = -1;
  int32_t depth = -1;
  std::vector<HeightCell> cells;
  float inverseCellX = 1.0f;
  float cellX = 1.0f;
  float inverseCellZ = 1.0f;
  float cellZ = 1.0f;
};

Grid gGrid;

bool Inside(int32_t i, int32_t j) { return i >= 0 && j >= 0 && i < gGrid.width && j < gGrid.depth; }

// Splits a grid coordinate into its cell index and the fraction within the
// cell. Coordinates more than a cell outside the grid, and non-finite ones,
// become index -2: every cell they blend then lies outside the grid, which
// is what the true index would give, without converting a huge value.
inline void SplitCoordinate(float f, int32_t count, int32_t& index, float& t) {
  if (!(f >= -2.0f && f < static_cast<float>(count) + 1.0f)) {
    index = -2;
    t = 0.0f;
    return;
  }
  float whole = std::floor(f);
  index = static_cast<int32_t>(whole);
  t = f - whole;
}

inline Vector3 Blend(const Vector3& a, const Vector3& b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

bool HeightMap::Create(int32_t width, int32_t depth, float cellSizeX, float cellSizeZ) {
  if (width <= 0 || depth <= 0 || !(cellSizeX > 0.0f) || !(cellSizeZ > 0.0f)) return false;
  gGrid.width = width;
  gGrid.depth = depth;
  gGrid.cellX = cellSizeX;
  gGrid.inverseCellX = 1.0f / cellSizeX;
  gGrid.cellZ = cellSizeZ;
  gGrid.inverseCellZ = 1.0f / cellSizeZ;
  gGrid.cells.resize(static_cast<size_t>(width) * static_cast<size_t>(depth));
  return true;
}

bool HeightMap::InitFromHeights(int32_t width, int32_t depth, float cellSize, const float* heights) {
  if (!heights || !Create(width, depth, cellSize, cellSize)) return false;
  for (int32_t j = 0; j < depth; ++j) {
    for (int32_t i = 0; i < width; ++i) {
      HeightCell& cell = gGrid.cells[static_cast<size_t>(j) * width + i];
      cell.position = {i * cellSize, heights[static_cast<size_t>(j) * width + i], j * cellSize};
    }
  }
  for (int32_t j = 0; j < depth; ++j)
    for (int32_t i = 0; i < width; ++i) RefreshNormal(i, j);
  return true;
}

void HeightMap::RefreshNormal(int32_t i, int32_t j) {
  if (!Inside(i, j)) return;
  const int32_t width = gGrid.width;
  HeightCell& cell = gGrid.cells[static_cast<size_t>(j) * width + i];
  Vector3 towardPreviousRow = j > 0 ? gGrid.cells[static_cast<size_t>(j - 1) * width + i].position - cell.position
                                    : Vector3(0.0f, 0.0f, -1.0f);
  Vector3 towardPreviousColumn = i > 0 ? gGrid.cells[static_cast<size_t>(j) * width + i - 1].position - cell.position
                                       : Vector3(-1.0f, 0.0f, 0.0f);
  cell.normal = towardPreviousRow.Cross(towardPreviousColumn).GetNormalized();
}

std::vector<HeightCell>* HeightMap::GetCells() { return &gGrid.cells; }

void HeightMap::Clear() {
  gGrid.cells.clear();
  gGrid.cells.shrink_to_fit();
  gGrid.width = 0;
  gGrid.depth = 0;
  gGrid.inverseCellX = 0.0f;
  gGrid.cellX = 0.0f;
  gGrid.inverseCellZ = 0.0f;
  gGrid.cellZ = 0.0f;
}

int32_t HeightMap::GetWidth() { return gGrid.width; }
int32_t HeightMap::GetDepth() { return gGrid.depth; }
float HeightMap::GetCellSizeX() { return gGrid.cellX; }
float HeightMap::GetCellSizeZ() { return gGrid.cellZ; }
float HeightMap::GetWorldWidth() { return static_cast<float>(gGrid.width) * gGrid.cellX; }
bool HeightMap::HasData() { return !gGrid.cells.empty(); }

float HeightMap::CellHeight(int32_t i, int32_t j) {
  if (gGrid.cells.empty() || !Inside(i, j)) return 0.0f;
  return gGrid.cells[static_cast<size_t>(j) * gGrid.width + i].position.y;
}

Vector3 HeightMap::CellNormal(int32_t i, int32_t j) {
  if (gGrid.cells.empty()) return {0.0f, 1.0f, 0.0f};
  if (!Inside(i, j)) return gGrid.cells.front().normal;
  return gGrid.cells[static_cast<size_t>(j) * gGrid.width + i].normal;
}

namespace {

// The four cells around a point, read once, and the point's place between
// them. Queries run for every dead boid and collider in every step, so the
// common case (all four inside the grid) reads the cells directly.
struct Patch {
  float h00, h10, h01, h11;
  Vector3 n00, n10, n01, n11;
  float tx, tz;
};

inline void Gather(float x, float z, Patch& patch) {
  int32_t i, j;
  SplitCoordinate(x * gGrid.inverseCellX, gGrid.width, i, patch.tx);
  SplitCoordinate(z * gGrid.inverseCellZ, gGrid.depth, j, patch.tz);
  if (i >= 0 && j >= 0 && i + 1 < gGrid.width && j + 1 < gGrid.depth) {
    const HeightCell* low = &gGrid.cells[static_cast<size_t>(j) * gGrid.width + i];
    const HeightCell* high = low + gGrid.width;
    patch.h00 = low[0].position.y;
    patch.h10 = low[1].position.y;
    patch.h01 = high[0].position.y;
    patch.h11 = high[1].position.y;
    patch.n00 = low[0].normal;
    patch.n10 = low[1].normal;
    patch.n01 = high[0].normal;
    patch.n11 = high[1].normal;
    return;
  }
  patch.h00 = HeightMap::CellHeight(i, j);
  patch.h10 = HeightMap::CellHeight(i + 1, j);
  patch.h01 = HeightMap::CellHeight(i, j + 1);
  patch.h11 = HeightMap::CellHeight(i + 1, j + 1);
  patch.n00 = HeightMap::CellNormal(i, j);
  patch.n10 = HeightMap::CellNormal(i + 1, j);
  patch.n01 = HeightMap::CellNormal(i, j + 1);
  patch.n11 = HeightMap::CellNormal(i + 1, j + 1);
}

// Normalises; a vector of length 0 stays as it is.
inline Vector3 Unit(const Vector3& v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return v;
  float inverse = 1.0f / length;
  return {v.x * inverse, v.y * inverse, v.z * inverse};
}

inline float BlendedHeight(const Patch& p) {
  float bottom = p.h00 * (1.0f - p.tx) + p.h10 * p.tx;
  float top = p.h01 * (1.0f - p.tx) + p.h11 * p.tx;
  return bottom * (1.0f - p.tz) + top * p.tz;
}

inline Vector3 BlendedNormal(const Patch& p) {
  Vector3 bottom = Unit(Blend(p.n00, p.n10, p.tx));
  Vector3 top = Unit(Blend(p.n01, p.n11, p.tx));
  return Unit(Blend(bottom, top, p.tz));
}

// The plane through (x, h, z) with the normal n, scaled to a unit normal.
inline Plane MakePlane(const Vector3& n, float x, float h, float z) {
  float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Cells never given a normal: treat the ground as level there.
  if (!(length > 0.0f)) return Plane{0.0f, 1.0f, 0.0f, -h};
  float d = -(n.x * x + n.y * h + n.z * z);
  float inverse = 1.0f / length;
  return Plane{n.x * inverse, n.y * inverse, n.z * inverse, d * inverse};
}

}  // namespace

float HeightMap::GetHeight(float x, float z) {
  Patch patch;
  Gather(x, z, patch);
  return BlendedHeight(patch);
}

Vector3 HeightMap::NormalAt(float x, float z) {
  Patch patch;
  Gather(x, z, patch);
  return BlendedNormal(patch);
}

void HeightMap::Sample(float x, float z, float& height, Vector3& normal) {
  Patch patch;
  Gather(x, z, patch);
  height = BlendedHeight(patch);
  normal = BlendedNormal(patch);
}

void HeightMap::Prefetch(float x, float z) {
  const float fx = x * gGrid.inverseCellX, fz = z * gGrid.inverseCellZ;
  if (!(fx >= 0.0f && fz >= 0.0f && fx < static_cast<float>(gGrid.width - 1) &&
        fz < static_cast<float>(gGrid.depth - 1))) {
    return;
  }
  const HeightCell* low =
      &gGrid.cells[static_cast<size_t>(fz) * static_cast<size_t>(gGrid.width) + static_cast<size_t>(fx)];
  const HeightCell* high = low + gGrid.width;
  // Two neighbouring cells' heights and normals lie within 60 bytes: at most
  // two cache lines a row.
  __builtin_prefetch(&low[0].position.y);
  __builtin_prefetch(&low[1].normal.z);
  __builtin_prefetch(&high[0].position.y);
  __builtin_prefetch(&high[1].normal.z);
}

Plane HeightMap::PlaneAt(const Vector3& p) {
  Patch patch;
  Gather(p.x, p.z, patch);
  return MakePlane(BlendedNormal(patch), p.x, BlendedHeight(patch), p.z);
}

void HeightMap::CollisionPlanes(const Vector3& centre, float radius, std::vector<Plane>& out) {
  // In float, so that a far or non-finite sphere is never converted to an
  // integer out of range; the bounds are then clamped to the grid.
  float ci = std::trunc(centre.x * gGrid.inverseCellX);
  float cj = std::trunc(centre.z * gGrid.inverseCellZ);
  float ri = std::ceil(radius * gGrid.inverseCellX);
  float rj = std::ceil(radius * gGrid.inverseCellZ);
  if (!std::isfinite(ci) || !std::isfinite(cj) || !std::isfinite(ri) || !std::isfinite(rj)) return;
  float i0 = std::max(0.0f, ci - ri);
  float i1 = std::min(static_cast<float>(gGrid.width - 2), ci + ri);
  float j0 = std::max(0.0f, cj - rj);
  float j1 = std::min(static_cast<float>(gGrid.depth - 2), cj + rj);
  if (!(i0 < i1) || !(j0 < j1)) return;
  const int32_t iBegin = static_cast<int32_t>(i0), iEnd = static_cast<int32_t>(i1);
  const int32_t jBegin = static_cast<int32_t>(j0), jEnd = static_cast<int32_t>(j1);
  // At a grid point the blend is the cell itself: its height and normal (the
  // plane's own scaling normalises the normal).
  for (int32_t j = jBegin; j < jEnd; ++j) {
    const HeightCell* cell = &gGrid.cells[static_cast<size_t>(j) * gGrid.width + iBegin];
    for (int32_t i = iBegin; i < iEnd; ++i, ++cell) {
      out.push_back(MakePlane(cell->normal, i * gGrid.cellX, cell->position.y, j * gGrid.cellZ));
    }
  }
}
