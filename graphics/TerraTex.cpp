/*
 * Builds a layer-weight image from a height and a noise image. Generate stretches both images onto
 * scratch surfaces, copies them into the grid, derives a slope per cell from the neighbouring
 * heights, and writes the three weights of each cell to the output surface, which it saves as a
 * BMP. The grid carries the data between these steps, so FillGrid must precede ComputeSlopes, and
 * both must precede WriteWeights.
 */
#include "graphics/TerraTex.h"

#include <cmath>
#include <memory>

#include "graphics/GraphicsZaxel.h"
#include "zaxel/Assert.h"
#include "zaxel/Console.h"
#include "zaxel/XMLLoader.h"

using namespace d3dx9;

namespace {

constexpr uint32_t kTexelBytes = 3;  // R8G8B8: blue, green, red
constexpr float kNoiseLift = 0.3f;   // the middle weight's floor before the remainder

struct SurfaceRelease {
  void operator()(IDirect3DSurface9* surface) const { surface->Release(); }
};
using SurfaceHolder = std::unique_ptr<IDirect3DSurface9, SurfaceRelease>;

// Scratch surfaces can be locked and are not bound to the formats the device supports, which
// allows plain 24-bit texels. Without a device the holder is empty and hr reports a failure.
SurfaceHolder CreateSurface(IDirect3DDevice9* device, HRESULT& hr) {
  IDirect3DSurface9* surface = nullptr;
  hr = device
           ? device->CreateOffscreenPlainSurface(TerraTex::kMapSize, TerraTex::kMapSize,
                                                 D3DFMT_R8G8B8, D3DPOOL_SCRATCH, &surface, nullptr)
           : D3DERR_INVALIDCALL;
  return SurfaceHolder(SUCCEEDED(hr) ? surface : nullptr);
}

// The null rectangles mean whole image to whole surface, so a source of another size is scaled to
// kMapSize.
void LoadStretched(IDirect3DSurface9* surface, const std::string& file, int line) {
  HRESULT hr = D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, file.c_str(), nullptr,
                                        D3DX_FILTER_TRIANGLE, 0, nullptr);
  if (SUCCEEDED(hr)) return;
  if (!D3DXGetLastLoadError().empty()) GetConsole().AddLine(D3DXGetLastLoadError());
  Assert("SUCCEEDED(hr)", "TerraTex", line, "Failure to Load Surface\nIn file " + file);
}

uint8_t WeightByte(float weight, float total) {
  const float value = 255.0f * weight / total;
  // Written as a negated test so that NaN also gives 0. Converting a float outside the byte's
  // range would be undefined, hence both limits come before the cast, which drops the fraction:
  // 127.5 becomes 127.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}

}  // namespace

// ---- grid ----

void TerraTexGrid::Resize(int32_t newSize) {
  size = newSize;
  cells.assign(static_cast<size_t>(newSize) * static_cast<size_t>(newSize), TerraTexCell{});
}

void TerraTexGrid::Free() {
  cells.clear();
  // clear alone keeps the capacity, about 3 MB for 512 x 512 cells of three floats.
  cells.shrink_to_fit();
}

// ---- settings ----

void TerraTex::Load(const std::string& fileName) {
  XMLReader reader;
  reader.Open(fileName);
  // With any other first element the settings keep their current values.
  if (reader.BeginElement(nullptr) && reader.ElementName() == "serializable") {
    reader.Read("MapSize", mapSize);
    reader.Read("HeightMap", heightFile);
    reader.Read("NoiseMap", noiseFile);
    reader.Read("Output", outputName);
    reader.Read("Option", option);
    reader.Read("WaterPlane", waterPlane);
    reader.Read("MiddlePlane", middlePlane);
    reader.Read("HighPlane", highPlane);
    reader.Read("ScaleFactor", scaleFactor);
    reader.EndElement("serializable");
  }
  reader.Close();
}

// ---- generation ----

TerraTexel TerraTex::WeightsOf(float height, float noise, float slope, float waterPlane) {
  const float w = waterPlane / 255.0f;
  float L = 0.0f;
  if (!(height > w)) {
    const float quotient = std::fabs(w - height) / w;
    // A water plane of 0 with height 0 divides 0 by 0; the result is not finite and counts as full
    // low-ground weight.
    L = std::isfinite(quotient) ? std::fmin(quotient, 1.0f) : 1.0f;
  }
  // Water plane 51 gives w = 0.2, and height 0.1 then gives L = 0.5. With noise 0.4 and slope 0.5,
  // g is 0.5, G 0.25, K 0.5 and the total 1.25, so the bytes come to about 102, 51 and 102.
  const float g = (1.0f - slope) * noise + kNoiseLift;
  const float G = (1.0f - L) * g;
  // K goes negative when g passes 1: above water with noise 1 and slope 0, G is 1.3, K is -0.3 and
  // the total 1, so WeightByte clamps green to 255 and red to 0.
  const float K = 1.0f - g;
  const float total = L + G + K;
  if (total == 0.0f || !std::isfinite(total)) return {};
  return {WeightByte(L, total), WeightByte(G, total), WeightByte(K, total)};
}

HRESULT TerraTex::Generate() {
  // Replaces a size read by Load. The surfaces are kMapSize on each side and the loops run to
  // mapSize, so a larger value would run past the locked texels.
  mapSize = kMapSize;
  grid.Resize(mapSize);
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  IDirect3DDevice9* device = graphics ? graphics->GetDevice() : nullptr;
  HRESULT hr = D3D_OK;
  SurfaceHolder height = CreateSurface(device, hr);
  if (FAILED(hr)) Assert("SUCCEEDED(hr)", "TerraTex", 60, "Failure to Create Surface");
  SurfaceHolder noise = CreateSurface(device, hr);
  if (FAILED(hr)) Assert("SUCCEEDED(hr)", "TerraTex", 62, "Failure to Create Surface");
  SurfaceHolder output = CreateSurface(device, hr);
  LoadStretched(height.get(), heightFile, 66);
  LoadStretched(noise.get(), noiseFile, 68);

  D3DLOCKED_RECT heightBits, noiseBits, outputBits;
  const uint32_t readFlags = D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK;
  bool locked = SUCCEEDED(height->LockRect(&heightBits, nullptr, readFlags));
  // If the second lock fails, the first is undone here, since the unlocks below run only when both
  // succeeded.
  if (locked && FAILED(noise->LockRect(&noiseBits, nullptr, readFlags))) {
    height->UnlockRect();
    locked = false;
  }
  // Stays the result when a lock fails and nothing is saved.
  HRESULT saved = D3DERR_INVALIDCALL;
  if (locked) {
    FillGrid(static_cast<const uint8_t*>(heightBits.pBits), heightBits.Pitch,
             static_cast<const uint8_t*>(noiseBits.pBits), noiseBits.Pitch);
    ComputeSlopes();
    height->UnlockRect();
    noise->UnlockRect();
    if (output && SUCCEEDED(output->LockRect(&outputBits, nullptr, D3DLOCK_NOSYSLOCK))) {
      WriteWeights(static_cast<uint8_t*>(outputBits.pBits), outputBits.Pitch);
      // The surface must be unlocked before D3DX can read it for the save.
      output->UnlockRect();
      saved = D3DXSaveSurfaceToFileA(kOutputFile, D3DXIFF_BMP, output.get(), nullptr, nullptr);
    }
  }
  grid.Free();
  return saved;
}

void TerraTex::FillGrid(const uint8_t* height, int32_t heightPitch, const uint8_t* noise,
                        int32_t noisePitch) {
  for (int32_t j = 0; j < mapSize; ++j) {
    // Rows are stepped by the pitch, which may be larger than the 1536 bytes of 512 texels.
    const uint8_t* heightRow = height + static_cast<size_t>(j) * static_cast<size_t>(heightPitch);
    const uint8_t* noiseRow = noise + static_cast<size_t>(j) * static_cast<size_t>(noisePitch);
    for (int32_t i = 0; i < mapSize; ++i) {
      TerraTexCell& cell = grid.At(i, j);
      // Only the first byte of a texel, its blue, is used; 51 becomes 0.2.
      cell.height = float(heightRow[static_cast<size_t>(i) * kTexelBytes]) / 255.0f;
      cell.noise = float(noiseRow[static_cast<size_t>(i) * kTexelBytes]) / 255.0f;
    }
  }
}

void TerraTex::ComputeSlopes() {
  for (int32_t i = 0; i < mapSize; ++i) {
    for (int32_t j = 0; j < mapSize; ++j) {
      const float own = grid.At(i, j).height;
      float sum = 0.0f;
      for (int32_t di = -1; di <= 1; ++di) {
        for (int32_t dj = -1; dj <= 1; ++dj) {
          const int32_t ni = i + di, nj = j + dj;
          // Neighbours outside the map are left out, so a corner cell sums three differences and
          // an inner cell eight.
          if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni >= mapSize || nj >= mapSize) continue;
          sum += std::fabs(grid.At(ni, nj).height - own);
        }
      }
      // The sum is not averaged: one neighbour 0.25 higher, the rest level and a highPlane of 2
      // give a slope of 0.5. Writing it during the walk is harmless because only heights are read
      // from other cells.
      grid.At(i, j).slope = sum * highPlane;
    }
  }
}

void TerraTex::WriteWeights(uint8_t* output, int32_t pitch) {
  for (int32_t j = 0; j < mapSize; ++j) {
    uint8_t* row = output + static_cast<size_t>(j) * static_cast<size_t>(pitch);
    for (int32_t i = 0; i < mapSize; ++i) {
      const TerraTexCell& cell = grid.At(i, j);
      const TerraTexel texel = WeightsOf(cell.height, cell.noise, cell.slope, waterPlane);
      uint8_t* out = row + static_cast<size_t>(i) * kTexelBytes;
      out[0] = texel.blue;
      out[1] = texel.green;
      out[2] = texel.red;
    }
  }
}
