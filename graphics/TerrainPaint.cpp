// Terrain deformation: the soft disc painted into the Info texture (and its
// smaller mip levels), the height changes of the four modes, the normals
// and the patch refresh.

#include <algorithm>
#include <cmath>

#include "graphics/Terrain.h"
#include "physics/HeightMap.h"

using namespace d3dx9;

namespace {

constexpr float kRadiusScale = 6.5f;  // world radius per unit of the radius argument
constexpr float kOuterScale = 1.4f;   // the soft rim reaches this far
constexpr float kRaiseStep = 10.0f;   // mode 3
constexpr uint32_t kTexelBytes = 4;   // A8R8G8B8: blue, green, red, alpha
enum PaintMode { kDome = 0, kCrater = 1, kFlatten = 2, kRaise = 3 };

bool IsFinite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Texels [x0, x1) x [y0, y1) of one level.
struct TexelRect {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Averages the 2 x 2 blocks under the rectangle of the smaller level from
// the larger one (edges clamp), as the texture's own chain was made.
void Downsample(const uint8_t* source, int32_t sourcePitch, uint32_t sourceWidth,
                uint32_t sourceHeight, uint8_t* dest, int32_t destPitch, const TexelRect& rect) {
  for (uint32_t y = rect.y0; y < rect.y1; ++y) {
    const uint32_t sy0 = std::min(2 * y, sourceHeight - 1),
                   sy1 = std::min(2 * y + 1, sourceHeight - 1);
    for (uint32_t x = rect.x0; x < rect.x1; ++x) {
      const uint32_t sx0 = std::min(2 * x, sourceWidth - 1),
                     sx1 = std::min(2 * x + 1, sourceWidth - 1);
      for (uint32_t c = 0; c < kTexelBytes; ++c) {
        auto at = [&](uint32_t sx, uint32_t sy) {
          return int(source[size_t(sy) * size_t(sourcePitch) + sx * kTexelBytes + c]);
        };
        const int sum = at(sx0, sy0) + at(sx1, sy0) + at(sx0, sy1) + at(sx1, sy1);
        dest[size_t(y) * size_t(destPitch) + x * kTexelBytes + c] = uint8_t((sum + 2) / 4);
      }
    }
  }
}

// Brings the levels below 0 up to date over the painted rectangle.
void UpdateSmallerLevels(IDirect3DTexture9* texture, TexelRect rect) {
  for (uint32_t level = 1; level < texture->GetLevelCount() && !rect.Empty(); ++level) {
    D3DSURFACE_DESC larger, smaller;
    texture->GetLevelDesc(level - 1, &larger);
    texture->GetLevelDesc(level, &smaller);
    rect = {rect.x0 / 2, rect.y0 / 2, std::min((rect.x1 + 1) / 2, smaller.Width),
            std::min((rect.y1 + 1) / 2, smaller.Height)};
    D3DLOCKED_RECT source, dest;
    if (FAILED(texture->LockRect(level - 1, &source, nullptr, D3DLOCK_READONLY))) return;
    if (FAILED(texture->LockRect(level, &dest, nullptr, D3DLOCK_NOSYSLOCK))) {
      texture->UnlockRect(level - 1);
      return;
    }
    Downsample(static_cast<const uint8_t*>(source.pBits), source.Pitch, larger.Width, larger.Height,
               static_cast<uint8_t*>(dest.pBits), dest.Pitch, rect);
    texture->UnlockRect(level - 1);
    texture->UnlockRect(level);
  }
}

}  // namespace

void Terrain::Paint(int32_t mode, const Vector3& position, float radius) {
  // Positions and radii can come from other machines: nothing that is not
  // a number reaches the integer conversions below.
  const float R = kRadiusScale * radius;
  const float outer = kOuterScale * R;
  if (!IsFinite(position) || !std::isfinite(radius) || !std::isfinite(outer * outer)) return;
  // The height map belongs to the terrain that built it.
  if (!built) return;
  PaintInfo(position, R);
  ChangeCells(mode, position, R);
  RefreshPatchesAround(position, R);
}

void Terrain::PaintInfo(const Vector3& position, float R) {
  IDirect3DTexture9* texture = Info.GetD3DTexture();
  const float W = float(patchesPerSide * kCellsPerPatch) * kCellSize;
  if (!texture || !(W > 0.0f)) return;
  D3DSURFACE_DESC desc;
  if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return;
  const float w = float(desc.Width), h = float(desc.Height);
  const float cu = position.x / W * (w - 1.0f);
  const float cv = (1.0f - position.z / W) * (w - 1.0f);
  const float outer = w * kOuterScale * R / W;
  const float inner = w * R / W;
  const float band = outer - inner;
  const float uLow = std::max(cu - outer, 0.0f), uHigh = std::min(cu + outer, w - 1.0f);
  const float vLow = std::max(cv - outer, 0.0f), vHigh = std::min(cv + outer, h - 1.0f);
  if (!(uLow < uHigh) || !(vLow < vHigh)) return;

  if (FAILED(texture->GetSurfaceLevel(0, &infoSurface))) return;
  D3DLOCKED_RECT locked;
  if (FAILED(infoSurface->LockRect(&locked, nullptr, D3DLOCK_NOSYSLOCK))) {
    infoSurface->Release();
    infoSurface = nullptr;
    return;
  }
  auto* bits = static_cast<uint8_t*>(locked.pBits);
  const float outerSquared = outer * outer, innerSquared = inner * inner;
  TexelRect painted{desc.Width, desc.Height, 0, 0};
  for (int32_t i = int32_t(uLow); float(i) < uHigh; ++i) {
    for (int32_t j = int32_t(vLow); float(j) < vHigh; ++j) {
      const float du = cu - float(i), dv = cv - float(j);
      const float d2 = du * du + dv * dv;
      if (d2 >= outerSquared) continue;
      const float t = d2 <= innerSquared ? 0.0f : std::min((std::sqrt(d2) - inner) / band, 1.0f);
      uint8_t* texel = bits + size_t(j) * size_t(locked.Pitch) + size_t(i) * kTexelBytes;
      // Painting only ever lowers green: a spot painted before stays.
      if (float(texel[1]) / 255.0f <= t) continue;
      texel[0] = 0;
      texel[1] = uint8_t(255.0f * t);
      texel[2] = uint8_t(255.0f * (1.0f - t));
      painted = {std::min(painted.x0, uint32_t(i)), std::min(painted.y0, uint32_t(j)),
                 std::max(painted.x1, uint32_t(i) + 1), std::max(painted.y1, uint32_t(j) + 1)};
    }
  }
  infoSurface->UnlockRect();
  infoSurface->Release();
  infoSurface = nullptr;
  UpdateSmallerLevels(texture, painted);
}

HeightCell* Terrain::CellAt(int32_t x, int32_t z) const {
  std::vector<HeightCell>& cells = *HeightMap::GetCells();
  const size_t index = size_t(z) * MapXSize + size_t(x);
  return index < cells.size() ? &cells[index] : nullptr;
}

float Terrain::FlattenLevel(const Vector3& position) const {
  const int32_t last = int32_t(MapXSize) - 1;
  auto nearest = [&](float coordinate) {
    return int32_t(std::clamp(std::floor(coordinate / kCellSize + 0.5f), 0.0f, float(last)));
  };
  const int32_t cx = nearest(position.x), cz = nearest(position.z);
  const int32_t offsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  float sum = 0.0f;
  for (const auto& offset : offsets) {
    const HeightCell* cell =
        CellAt(std::clamp(cx + offset[0], 0, last), std::clamp(cz + offset[1], 0, last));
    if (cell) sum += cell->position.y;
  }
  return sum / 5.0f;
}

void Terrain::ChangeCells(int32_t mode, const Vector3& position, float R) {
  if (!HeightMap::HasData() || mode < kDome || mode > kRaise) return;
  const CellSquare square = SquareAround(position, R);
  if (square.Empty()) return;
  const float level = mode == kFlatten ? FlattenLevel(position) : 0.0f;
  const float R2 = R * R, outer = kOuterScale * R, outer2 = outer * outer;
  for (int32_t z = square.zLo; z < square.zHi; ++z) {
    for (int32_t x = square.xLo; x < square.xHi; ++x) {
      HeightCell* cell = CellAt(x, z);
      if (!cell) continue;
      float& height = cell->position.y;
      const float dx = position.x - cell->position.x, dz = position.z - cell->position.z;
      const float d2 = dx * dx + dz * dz;
      switch (mode) {
        case kDome:
          if (R2 - d2 > 0.0f) height += std::sqrt(R2 - d2);
          break;
        case kCrater:
          if (R2 - d2 > 0.0f) height = std::min(height, position.y - std::sqrt(R2 - d2));
          break;
        case kFlatten:
          if (!(d2 < outer2)) break;
          if (d2 <= R2) {
            height = level;
          } else {
            const float t = (std::sqrt(d2) - R) / (outer - R);
            height = t * height + (1.0f - t) * level;
          }
          break;
        default:
          height += kRaiseStep;
          break;
      }
      HeightMap::RefreshNormal(x, z);
    }
  }
  // The normals of the column and row just above the square follow the
  // changed heights of their lower neighbours too.
  for (int32_t z = square.zLo; z < square.zHi; ++z) HeightMap::RefreshNormal(square.xHi, z);
  for (int32_t x = square.xLo; x < square.xHi; ++x) HeightMap::RefreshNormal(x, square.zHi);
}
