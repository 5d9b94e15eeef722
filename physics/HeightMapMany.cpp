// HeightMap::SampleMany: Sample at many points, four at a time. Each lane
// repeats the scalar query's operations in the same order, so the results
// are Sample's to the bit.

#include <algorithm>

#include "physics/Float4.h"
#include "physics/HeightMap.h"
#include "physics/HeightMapGrid.h"

namespace {

using physics_simd::Float4;
using physics_simd::Mask4;
using physics_simd::Splat;
using physics_simd::Vector4x3;

// Points split and fetched before any is blended: the cells of the later
// points are on their way while the earlier ones are read.
constexpr size_t kChunk = 32;

// SplitCoordinate for four coordinates.
inline void SplitFour(Float4 f, int32_t count, int32_t* index, float* t) {
  const Mask4 inGrid = (f >= Splat(-2.0f)) & (f < Splat(static_cast<float>(count) + 1.0f));
  const Float4 whole = Floor(f);  // exact wherever inGrid holds
  TruncateToInts(index, Select(inGrid, whole, Splat(-2.0f)));
  Store(t, Select(inGrid, f - whole, Splat(0.0f)));
}

inline void PrefetchPatch(int32_t i, int32_t j) {
  if (!PatchInside(i, j)) return;
  const PackedCell* low = &gHeightGrid.packed[static_cast<size_t>(j) * gHeightGrid.width + i];
  const PackedCell* high = low + gHeightGrid.width;
  // Two neighbouring cells lie within 32 bytes: at most two cache lines a row.
  __builtin_prefetch(&low[0]);
  __builtin_prefetch(&low[1].normal.z);
  __builtin_prefetch(&high[0]);
  __builtin_prefetch(&high[1].normal.z);
}

// The four cells of a patch, (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1):
// in the grid, or, for a patch reaching out of it, copies of what CellHeight
// and CellNormal give there.
struct PatchCells {
  const PackedCell* corner[4];
  PackedCell* outside;  // room for four cells
};

inline void FindPatch(int32_t i, int32_t j, PatchCells& cells) {
  if (PatchInside(i, j)) {
    const PackedCell* low = &gHeightGrid.packed[static_cast<size_t>(j) * gHeightGrid.width + i];
    const PackedCell* high = low + gHeightGrid.width;
    cells.corner[0] = low, cells.corner[1] = low + 1, cells.corner[2] = high, cells.corner[3] = high + 1;
    return;
  }
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t ci = i + (k & 1), cj = j + (k >> 1);
    cells.outside[k] = {HeightMap::CellHeight(ci, cj), HeightMap::CellNormal(ci, cj)};
    cells.corner[k] = &cells.outside[k];
  }
}

// One corner of four patches: its height and normal in each lane. A packed
// cell is four floats, so each lane's cell is one load.
inline void CornerColumns(const PatchCells* patches, int corner, Float4& height, Vector4x3& normal) {
  auto row = [&](int lane) { return physics_simd::Load(&patches[lane].corner[corner]->height); };
  height = row(0), normal.x = row(1), normal.y = row(2), normal.z = row(3);
  Transpose(height, normal.x, normal.y, normal.z);
}

// Normalises; a vector of length 0 stays as it is.
inline Vector4x3 Unit(const Vector4x3& v) {
  const Float4 length = Sqrt(Dot(v, v));
  return Select(length == Splat(0.0f), v, v * (Splat(1.0f) / length));
}

inline Vector4x3 Blend(const Vector4x3& a, const Vector4x3& b, Float4 t) { return a * (Splat(1.0f) - t) + b * t; }

inline void BlendFour(const PatchCells* patches, Float4 tx, Float4 tz, float* heights, float* nx, float* ny,
                      float* nz) {
  Float4 h00, h10, h01, h11;
  Vector4x3 n00, n10, n01, n11;
  CornerColumns(patches, 0, h00, n00);
  CornerColumns(patches, 1, h10, n10);
  CornerColumns(patches, 2, h01, n01);
  CornerColumns(patches, 3, h11, n11);
  const Float4 one = Splat(1.0f);
  const Float4 bottom = h00 * (one - tx) + h10 * tx;
  const Float4 top = h01 * (one - tx) + h11 * tx;
  Store(heights, bottom * (one - tz) + top * tz);
  const Vector4x3 normal = Unit(Blend(Unit(Blend(n00, n10, tx)), Unit(Blend(n01, n11, tx)), tz));
  Store(nx, normal.x);
  Store(ny, normal.y);
  Store(nz, normal.z);
}

}  // namespace

void HeightMap::SampleMany(size_t count, const float* xs, const float* zs, float* heights, float* nx, float* ny,
                           float* nz) {
  const HeightGrid& grid = gHeightGrid;
  PackedCell outside[4][4];
  PatchCells patches[4];
  for (size_t lane = 0; lane < 4; ++lane) patches[lane].outside = outside[lane];
  for (size_t start = 0; start < count; start += kChunk) {
    const size_t groups = std::min(kChunk, count - start) / 4 * 4;
    int32_t i[kChunk], j[kChunk];
    float tx[kChunk], tz[kChunk];
    for (size_t k = 0; k < groups; k += 4) {
      const size_t at = start + k;
      SplitFour(physics_simd::Load(xs + at) * Splat(grid.inverseCellX), grid.width, i + k, tx + k);
      SplitFour(physics_simd::Load(zs + at) * Splat(grid.inverseCellZ), grid.depth, j + k, tz + k);
      for (size_t lane = k; lane < k + 4; ++lane) PrefetchPatch(i[lane], j[lane]);
    }
    for (size_t k = 0; k < groups; k += 4) {
      for (size_t lane = 0; lane < 4; ++lane) FindPatch(i[k + lane], j[k + lane], patches[lane]);
      const size_t at = start + k;
      BlendFour(patches, physics_simd::Load(tx + k), physics_simd::Load(tz + k), heights + at, nx + at, ny + at,
                nz + at);
    }
  }
  // The last points, fewer than four (every chunk but the last is whole).
  for (size_t k = count / 4 * 4; k < count; ++k) {
    Vector3 normal;
    Sample(xs[k], zs[k], heights[k], normal);
    nx[k] = normal.x;
    ny[k] = normal.y;
    nz[k] = normal.z;
  }
}
