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

// Points are split and their cells fetched a chunk ahead of the blending:
// the cells of one chunk are on their way while the one before is read.
constexpr size_t kChunk = 32;

// SplitCoordinate for four coordinates.
inline void SplitFour(Float4 f, int32_t count, int32_t* index, float* t) {
  const Mask4 inGrid = (f >= Splat(-2.0f)) & (f < Splat(static_cast<float>(count) + 1.0f));
  const Float4 whole = Floor(f);  // exact wherever inGrid holds
  TruncateToInts(index, Select(inGrid, whole, Splat(-2.0f)));
  Store(t, Select(inGrid, f - whole, Splat(0.0f)));
}

// Where a patch's four cells are: the first, (i, j), and the distance in
// cells to the row above; (i + 1, j) and (i + 1, j + 1) follow those. A
// patch reaching out of the grid is copied, as CellHeight and CellNormal
// give its cells, into room for two rows of two.
struct PatchAt {
  const PackedCell* first;
  size_t rowStride;
};

inline PatchAt FindPatch(int32_t i, int32_t j, PackedCell* outside) {
  if (PatchInside(i, j)) {
    const size_t width = static_cast<size_t>(gHeightGrid.width);
    return {&gHeightGrid.packed[static_cast<size_t>(j) * width + static_cast<size_t>(i)], width};
  }
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t ci = i + (k & 1), cj = j + (k >> 1);
    outside[k] = {HeightMap::CellHeight(ci, cj), HeightMap::CellNormal(ci, cj)};
  }
  return {outside, 2};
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

// One corner of four patches (0 to 3 as in the patch) as height and normal
// in each lane: a packed cell is four floats, so each lane's is one load.
inline void CornerColumns(const PatchAt* patches, int corner, Float4& height, Vector4x3& normal) {
  const size_t up = static_cast<size_t>(corner >> 1), right = static_cast<size_t>(corner & 1);
  auto cell = [&](int lane) {
    return physics_simd::Load(&patches[lane].first[up * patches[lane].rowStride + right].height);
  };
  height = cell(0), normal.x = cell(1), normal.y = cell(2), normal.z = cell(3);
  Transpose(height, normal.x, normal.y, normal.z);
}

// Normalises; a vector of length 0 stays as it is (times 1 is exact).
inline Vector4x3 Unit(const Vector4x3& v) {
  const Float4 length = Sqrt(Dot(v, v));
  return v * Select(length == Splat(0.0f), Splat(1.0f), Splat(1.0f) / length);
}

inline Vector4x3 Blend(const Vector4x3& a, const Vector4x3& b, Float4 t) { return a * (Splat(1.0f) - t) + b * t; }

inline void BlendFour(const PatchAt* patches, Float4 tx, Float4 tz, float* heights, float* nx, float* ny, float* nz) {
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
  struct Split {
    int32_t i[kChunk], j[kChunk];
    float tx[kChunk], tz[kChunk];
  };
  Split splits[2];
  const size_t whole = count / 4 * 4;
  auto split = [&](size_t start, Split& into) {
    const size_t end = std::min(start + kChunk, whole);
    for (size_t at = start, k = 0; at < end; at += 4, k += 4) {
      SplitFour(physics_simd::Load(xs + at) * Splat(grid.inverseCellX), grid.width, into.i + k, into.tx + k);
      SplitFour(physics_simd::Load(zs + at) * Splat(grid.inverseCellZ), grid.depth, into.j + k, into.tz + k);
      for (size_t lane = k; lane < k + 4; ++lane) PrefetchPatch(into.i[lane], into.j[lane]);
    }
  };
  PackedCell outside[4][4];
  split(0, splits[0]);
  for (size_t start = 0, chunk = 0; start < whole; start += kChunk, ++chunk) {
    if (start + kChunk < whole) split(start + kChunk, splits[(chunk + 1) % 2]);
    const Split& s = splits[chunk % 2];
    const size_t end = std::min(start + kChunk, whole);
    for (size_t at = start, k = 0; at < end; at += 4, k += 4) {
      PatchAt patches[4];
      for (size_t lane = 0; lane < 4; ++lane) patches[lane] = FindPatch(s.i[k + lane], s.j[k + lane], outside[lane]);
      BlendFour(patches, physics_simd::Load(s.tx + k), physics_simd::Load(s.tz + k), heights + at, nx + at, ny + at,
                nz + at);
    }
  }
  // The last points, fewer than four.
  for (size_t k = whole; k < count; ++k) {
    Vector3 normal;
    Sample(xs[k], zs[k], heights[k], normal);
    nx[k] = normal.x;
    ny[k] = normal.y;
    nz[k] = normal.z;
  }
}
