#pragma once
// The height map's storage and the cell reads its queries share (internal to
// physics/).

#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/HeightMap.h"

// What the queries read of a cell, packed: 16 bytes where the cell has 40,
// so that the whole grid's heights and normals stay in the cache for the
// scattered reads of every dead boid and collider in every step.
struct PackedCell {
  float height;
  Vector3 normal;
};
static_assert(sizeof(PackedCell) == 16);

struct HeightGrid {
  int32_t width = -1;
  int32_t depth = -1;
  std::vector<HeightCell> cells;
  // cells[k].position.y and cells[k].normal, element for element.
  std::vector<PackedCell> packed;
  // The tangent plane at each grid point, for CollisionPlanes.
  std::vector<Plane> planes;
  float inverseCellX = 1.0f;
  float cellX = 1.0f;
  float inverseCellZ = 1.0f;
  float cellZ = 1.0f;
};

extern HeightGrid gHeightGrid;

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

// Whether cells (i, j) to (i + 1, j + 1) all lie inside the grid.
inline bool PatchInside(int32_t i, int32_t j) {
  return i >= 0 && j >= 0 && i + 1 < gHeightGrid.width && j + 1 < gHeightGrid.depth;
}

// The four cells around a point, read once, and the point's place between
// them.
struct HeightPatch {
  float h00, h10, h01, h11;
  Vector3 n00, n10, n01, n11;
  float tx, tz;
};

// Reads the cells (i, j) to (i + 1, j + 1) into the patch. Queries run for
// every dead boid and collider in every step, so the common case (all four
// inside the grid) reads the cells directly.
inline void ReadPatch(int32_t i, int32_t j, HeightPatch& patch) {
  if (PatchInside(i, j)) {
    const PackedCell* low = &gHeightGrid.packed[static_cast<size_t>(j) * gHeightGrid.width + i];
    const PackedCell* high = low + gHeightGrid.width;
    patch.h00 = low[0].height;
    patch.h10 = low[1].height;
    patch.h01 = high[0].height;
    patch.h11 = high[1].height;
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

inline void Gather(float x, float z, HeightPatch& patch) {
  int32_t i, j;
  SplitCoordinate(x * gHeightGrid.inverseCellX, gHeightGrid.width, i, patch.tx);
  SplitCoordinate(z * gHeightGrid.inverseCellZ, gHeightGrid.depth, j, patch.tz);
  ReadPatch(i, j, patch);
}
