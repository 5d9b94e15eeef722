#pragma once
// The terrain texture generator: from a height image and a noise image it
// makes the 512 x 512 layer-weight image "Output.bmp" (24-bit BMP). Per
// texel, blue is the low-ground weight (below the water plane), green the
// middle weight (noise, less on steep ground) and red the remainder.
// Settings come from an XML stream ("TerraGen.xml").

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9Types.h"

struct TerraTexCell {
  float slope = 0.0f;
  float noise = 0.0f;   // 0..1
  float height = 0.0f;  // 0..1
};

// size x size cells; the cell of image column i and row j at i * size + j.
struct TerraTexGrid {
  void Resize(int32_t newSize);
  TerraTexCell& At(int32_t column, int32_t row) {
    return cells[static_cast<size_t>(column) * static_cast<size_t>(size) +
                 static_cast<size_t>(row)];
  }
  void Free();

  int32_t size = 0;
  std::vector<TerraTexCell> cells;
};

// One output texel, in the file's byte order.
struct TerraTexel {
  uint8_t blue = 0, green = 0, red = 0;
  bool operator==(const TerraTexel&) const = default;
};

class TerraTex {
 public:
  static constexpr int32_t kMapSize = 512;
  static constexpr char kOutputFile[] = "Output.bmp";

  // Reads the settings when the file's first element is "serializable".
  void Load(const std::string& fileName);
  // Writes "Output.bmp"; returns the save's result. Surfaces that cannot be
  // made and images that cannot be read are fatal.
  d3d9::HRESULT Generate();

  // The weights of one cell (height and noise 0..1, slope already scaled
  // by highPlane), each 0..255: clamped, never wrapped; a zero total gives
  // black.
  static TerraTexel WeightsOf(float height, float noise, float slope, float waterPlane);

  std::string heightFile;
  std::string noiseFile;
  std::string outputName;
  int32_t option = 0;
  int32_t mapSize = kMapSize;
  float waterPlane = 0.0f;
  float middlePlane = 0.0f;
  float highPlane = 0.0f;
  float scaleFactor = 1.0f;
  TerraTexGrid grid;

 private:
  void FillGrid(const uint8_t* height, int32_t heightPitch, const uint8_t* noise,
                int32_t noisePitch);
  void ComputeSlopes();
  void WriteWeights(uint8_t* output, int32_t pitch);
};
