#pragma once
// The one terrain grid of the world: a regular grid of cells in the x-z
// plane, each the terrain vertex at that grid point. The terrain fills it;
// physics, AI and logic read heights, normals, tangent planes and ray hits.
// Cell (i, j) lies at world x = i * cell size x, z = j * cell size z and is
// element j * width + i.
//
// The queries read a packed copy of every cell's height and normal, which
// Create, InitFromHeights and RefreshNormal keep. Whoever changes cells
// through GetCells calls RefreshNormal for each changed cell afterwards (the
// terrain does: a changed height changes the normals too); until then the
// queries see the cell as it was.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/Plane.h"
#include "zaxel/ZaxelMath.h"

// A height-map cell and a terrain vertex in one layout.
struct HeightCell {
  Vector3 position;
  Vector3 normal;
  float u = 0.0f, v = 0.0f;
  float u2 = 0.0f, v2 = 0.0f;
};
static_assert(sizeof(HeightCell) == 40);

class HeightMap {
 public:
  // The highest point the ray query looks at.
  static constexpr float kRayCeiling = 2560.0f;

  // False, changing nothing, for a non-positive count or size. Cells already
  // present keep their contents; added cells are zero.
  static bool Create(int32_t width, int32_t depth, float cellSizeX, float cellSizeZ);
  // Creates a width x depth map with square cells from row-major heights
  // (heights[j * width + i]), sets each cell's position and gives it the
  // terrain's normal: normalise(A x B) with A the step to the previous row
  // and B the step to the previous column ((0, 0, -1) and (-1, 0, 0) at the
  // first row and column). Texture coordinates are left to the caller.
  static bool InitFromHeights(int32_t width, int32_t depth, float cellSize, const float* heights);
  // Recomputes the normal of one cell from its neighbours, as above, and
  // hands the cell's height and normal to the queries.
  static void RefreshNormal(int32_t i, int32_t j);
  static std::vector<HeightCell>* GetCells();
  // Frees the cells; counts and sizes become 0.
  static void Clear();

  static int32_t GetWidth();
  static int32_t GetDepth();
  static float GetCellSizeX();
  static float GetCellSizeZ();
  // Width times cell size x: the side of the square world.
  static float GetWorldWidth();
  static bool HasData();

  // 0 outside the grid or on an empty map.
  static float CellHeight(int32_t i, int32_t j);
  // The first cell's normal outside the grid; up on an empty map.
  static Vector3 CellNormal(int32_t i, int32_t j);
  // Bilinear height; cells outside the grid count as 0.
  static float GetHeight(float x, float z);
  // Bilinear blend of the cell normals, normalised.
  static Vector3 NormalAt(float x, float z);
  // GetHeight and NormalAt at once, from one read of the cells.
  static void Sample(float x, float z, float& height, Vector3& normal);
  // Sample at count points (xs[k], zs[k]), for callers that hold their
  // points in columns: the same results to the bit, several points at once.
  static void SampleMany(size_t count, const float* xs, const float* zs, float* heights, float* nx, float* ny,
                         float* nz);
  // The tangent plane of the terrain under p (p.y is ignored).
  static Plane PlaneAt(const Vector3& p);
  // Appends the tangent planes of the grid points around the sphere; out is
  // not cleared.
  static void CollisionPlanes(const Vector3& centre, float radius, std::vector<Plane>& out);
  // The height of the highest grid point whose plane CollisionPlanes gives
  // for the sphere (minus infinity when it gives none).
  static float HighestPlanePoint(const Vector3& centre, float radius);
  // The ray is origin x, y, z then direction x, y, z. Marches the ray along x
  // one column at a time; true with the ray's point at the first column
  // whose cell rises above it.
  static bool RayIntersect(const float ray[6], Vector3& hit);
  static bool RayIntersect(const Vector3& origin, const Vector3& direction, Vector3& hit);
};
