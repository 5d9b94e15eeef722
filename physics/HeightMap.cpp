/*
 * Keeps the height grid in three parallel arrays (full cells, packed heights and normals, tangent
 * planes) and answers terrain queries from the last two. Pack copies a cell into both, and Create
 * and RefreshNormal call it, so an edited cell stays unseen until then. Point queries gather the
 * four surrounding cells into a patch and blend it; sphere queries clamp a window of grid points
 * and walk its rows.
 */
#include "physics/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/HeightMapGrid.h"

HeightGrid gHeightGrid;

namespace {

bool Inside(int32_t i, int32_t j) { return i >= 0 && j >= 0 && i < gHeightGrid.width && j < gHeightGrid.depth; }

// The plane through (x, h, z) with the normal n, scaled to a unit normal.
inline Plane MakePlane(const Vector3& n, float x, float h, float z) {
  float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Cells never given a normal: treat the ground as level there.
  if (!(length > 0.0f)) return Plane{0.0f, 1.0f, 0.0f, -h};
  // d is taken with the unscaled normal and then scaled by the same factor, so the plane still
  // passes through the point: n = (0, 2, 0) at h = 3 gives d = -6, then (0, 1, 0, -3).
  float d = -(n.x * x + n.y * h + n.z * z);
  float inverse = 1.0f / length;
  return Plane{n.x * inverse, n.y * inverse, n.z * inverse, d * inverse};
}

// Hands cell (i, j) to the queries: its height and normal, and the tangent
// plane at its grid point, which at a grid point is the cell's own height
// and normal (the plane's own scaling normalises the normal).
void Pack(int32_t i, int32_t j) {
  const size_t index = static_cast<size_t>(j) * static_cast<size_t>(gHeightGrid.width) + static_cast<size_t>(i);
  const HeightCell& cell = gHeightGrid.cells[index];
  gHeightGrid.packed[index] = {cell.position.y, cell.normal};
  // x and z come from the indices, not from cell.position, so they hold for cells whose position
  // was never set.
  gHeightGrid.planes[index] = MakePlane(cell.normal, i * gHeightGrid.cellX, cell.position.y, j * gHeightGrid.cellZ);
}

inline Vector3 Blend(const Vector3& a, const Vector3& b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

bool HeightMap::Create(int32_t width, int32_t depth, float cellSizeX, float cellSizeZ) {
  if (width <= 0 || depth <= 0 || !(cellSizeX > 0.0f) || !(cellSizeZ > 0.0f)) return false;
  gHeightGrid.width = width;
  gHeightGrid.depth = depth;
  gHeightGrid.cellX = cellSizeX;
  gHeightGrid.inverseCellX = 1.0f / cellSizeX;
  gHeightGrid.cellZ = cellSizeZ;
  gHeightGrid.inverseCellZ = 1.0f / cellSizeZ;
  // resize keeps elements by index, not by grid place: going from width 4 to 5, element 4 turns
  // from cell (0, 1) into cell (4, 0).
  gHeightGrid.cells.resize(static_cast<size_t>(width) * static_cast<size_t>(depth));
  gHeightGrid.packed.resize(gHeightGrid.cells.size());
  gHeightGrid.planes.resize(gHeightGrid.cells.size());
  for (int32_t j = 0; j < depth; ++j)
    for (int32_t i = 0; i < width; ++i) Pack(i, j);
  return true;
}

bool HeightMap::InitFromHeights(int32_t width, int32_t depth, float cellSize, const float* heights) {
  if (!heights || !Create(width, depth, cellSize, cellSize)) return false;
  for (int32_t j = 0; j < depth; ++j) {
    for (int32_t i = 0; i < width; ++i) {
      HeightCell& cell = gHeightGrid.cells[static_cast<size_t>(j) * width + i];
      cell.position = {i * cellSize, heights[static_cast<size_t>(j) * width + i], j * cellSize};
    }
  }
  // Create packed the cells before their heights were set; RefreshNormal packs them again, which
  // brings the new heights to the queries.
  for (int32_t j = 0; j < depth; ++j)
    for (int32_t i = 0; i < width; ++i) RefreshNormal(i, j);
  return true;
}

// Reads only the previous row and column, so a new height at (i, j) alters the normals of (i, j),
// (i + 1, j) and (i, j + 1). The factor order matters: on level ground (0, 0, -1) x (-1, 0, 0) is
// (0, 1, 0); swapped, it would point down.
void HeightMap::RefreshNormal(int32_t i, int32_t j) {
  if (!Inside(i, j)) return;
  const int32_t width = gHeightGrid.width;
  const size_t index = static_cast<size_t>(j) * width + i;
  HeightCell& cell = gHeightGrid.cells[index];
  Vector3 towardPreviousRow = j > 0 ? gHeightGrid.cells[static_cast<size_t>(j - 1) * width + i].position - cell.position
                                    : Vector3(0.0f, 0.0f, -1.0f);
  Vector3 towardPreviousColumn =
      i > 0 ? gHeightGrid.cells[static_cast<size_t>(j) * width + i - 1].position - cell.position
            : Vector3(-1.0f, 0.0f, 0.0f);
  cell.normal = towardPreviousRow.Cross(towardPreviousColumn).GetNormalized();
  Pack(i, j);
}

std::vector<HeightCell>* HeightMap::GetCells() { return &gHeightGrid.cells; }

void HeightMap::Clear() {
  gHeightGrid.cells.clear();
  gHeightGrid.cells.shrink_to_fit();
  gHeightGrid.packed.clear();
  gHeightGrid.packed.shrink_to_fit();
  gHeightGrid.planes.clear();
  gHeightGrid.planes.shrink_to_fit();
  // With counts and inverse sizes at 0, a finite coordinate splits to index 0, which is outside
  // the grid, so later queries give height 0 and an up normal.
  gHeightGrid.width = 0;
  gHeightGrid.depth = 0;
  gHeightGrid.inverseCellX = 0.0f;
  gHeightGrid.cellX = 0.0f;
  gHeightGrid.inverseCellZ = 0.0f;
  gHeightGrid.cellZ = 0.0f;
}

int32_t HeightMap::GetWidth() { return gHeightGrid.width; }
int32_t HeightMap::GetDepth() { return gHeightGrid.depth; }
float HeightMap::GetCellSizeX() { return gHeightGrid.cellX; }
float HeightMap::GetCellSizeZ() { return gHeightGrid.cellZ; }
float HeightMap::GetWorldWidth() { return static_cast<float>(gHeightGrid.width) * gHeightGrid.cellX; }
bool HeightMap::HasData() { return !gHeightGrid.cells.empty(); }

float HeightMap::CellHeight(int32_t i, int32_t j) {
  if (gHeightGrid.cells.empty() || !Inside(i, j)) return 0.0f;
  return gHeightGrid.packed[static_cast<size_t>(j) * gHeightGrid.width + i].height;
}

Vector3 HeightMap::CellNormal(int32_t i, int32_t j) {
  if (gHeightGrid.cells.empty()) return {0.0f, 1.0f, 0.0f};
  if (!Inside(i, j)) return gHeightGrid.packed.front().normal;
  return gHeightGrid.packed[static_cast<size_t>(j) * gHeightGrid.width + i].normal;
}

namespace {

// Normalises; a vector of length 0 stays as it is.
inline Vector3 Unit(const Vector3& v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Opposite normals can blend to zero, and dividing would give NaN; a zero final normal makes
  // MakePlane return a level plane.
  if (length == 0.0f) return v;
  float inverse = 1.0f / length;
  return {v.x * inverse, v.y * inverse, v.z * inverse};
}

inline float BlendedHeight(const HeightPatch& p) {
  float bottom = p.h00 * (1.0f - p.tx) + p.h10 * p.tx;
  float top = p.h01 * (1.0f - p.tx) + p.h11 * p.tx;
  return bottom * (1.0f - p.tz) + top * p.tz;
}

// Normalising each row before the z blend gives a different vector from normalising once at the
// end; BlendFour does the same.
inline Vector3 BlendedNormal(const HeightPatch& p) {
  Vector3 bottom = Unit(Blend(p.n00, p.n10, p.tx));
  Vector3 top = Unit(Blend(p.n01, p.n11, p.tx));
  return Unit(Blend(bottom, top, p.tz));
}

}  // namespace

float HeightMap::GetHeight(float x, float z) {
  HeightPatch patch;
  Gather(x, z, patch);
  return BlendedHeight(patch);
}

Vector3 HeightMap::NormalAt(float x, float z) {
  HeightPatch patch;
  Gather(x, z, patch);
  return BlendedNormal(patch);
}

void HeightMap::Sample(float x, float z, float& height, Vector3& normal) {
  HeightPatch patch;
  Gather(x, z, patch);
  height = BlendedHeight(patch);
  normal = BlendedNormal(patch);
}

Plane HeightMap::PlaneAt(const Vector3& p) {
  HeightPatch patch;
  Gather(p.x, p.z, patch);
  return MakePlane(BlendedNormal(patch), p.x, BlendedHeight(patch), p.z);
}

namespace {

// The grid points whose tangent planes a sphere is tested against: rows
// jBegin..jEnd-1 and columns iBegin..iEnd-1. False when there are none.
struct PlaneWindow {
  int32_t iBegin, iEnd, jBegin, jEnd;
};

// With cell size 2, width 20, centre.x = 12 and radius 3, ci is 6 and ri is 2, so the columns are
// 4 to 7, the end being exclusive. A radius of 0 leaves the window empty, as does a grid under
// three cells wide or deep, so an empty map is never indexed.
bool WindowAround(const Vector3& centre, float radius, PlaneWindow& window) {
  // In float, so that a far or non-finite sphere is never converted to an
  // integer out of range; the bounds are then clamped to the grid.
  float ci = std::trunc(centre.x * gHeightGrid.inverseCellX);
  float cj = std::trunc(centre.z * gHeightGrid.inverseCellZ);
  float ri = std::ceil(radius * gHeightGrid.inverseCellX);
  float rj = std::ceil(radius * gHeightGrid.inverseCellZ);
  if (!std::isfinite(ci) || !std::isfinite(cj) || !std::isfinite(ri) || !std::isfinite(rj)) return false;
  float i0 = std::max(0.0f, ci - ri);
  float i1 = std::min(static_cast<float>(gHeightGrid.width - 2), ci + ri);
  float j0 = std::max(0.0f, cj - rj);
  float j1 = std::min(static_cast<float>(gHeightGrid.depth - 2), cj + rj);
  if (!(i0 < i1) || !(j0 < j1)) return false;
  window = {static_cast<int32_t>(i0), static_cast<int32_t>(i1), static_cast<int32_t>(j0), static_cast<int32_t>(j1)};
  return true;
}

}  // namespace

// Uses the same window as CollisionPlanes, and Pack writes heights and planes together, so these
// are the points those planes pass through.
float HeightMap::HighestPlanePoint(const Vector3& centre, float radius) {
  PlaneWindow window;
  float highest = -std::numeric_limits<float>::infinity();
  if (!WindowAround(centre, radius, window)) return highest;
  for (int32_t j = window.jBegin; j < window.jEnd; ++j) {
    const PackedCell* row = &gHeightGrid.packed[static_cast<size_t>(j) * gHeightGrid.width];
    for (int32_t i = window.iBegin; i < window.iEnd; ++i) highest = std::max(highest, row[i].height);
  }
  return highest;
}

void HeightMap::CollisionPlanes(const Vector3& centre, float radius, std::vector<Plane>& out) {
  PlaneWindow window;
  if (!WindowAround(centre, radius, window)) return;
  for (int32_t j = window.jBegin; j < window.jEnd; ++j) {
    const Plane* row = &gHeightGrid.planes[static_cast<size_t>(j) * gHeightGrid.width];
    out.insert(out.end(), row + window.iBegin, row + window.iEnd);
  }
}
