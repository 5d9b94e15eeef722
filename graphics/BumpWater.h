#pragma once
// The bump-mapped water: at start it reads the wave settings of
// Config/Water.xml and prepares sixteen random waves, a cosine table, a
// noise texture, a quad, two render targets and the parameters of the
// method "BumpWater". Nothing draws the water.

#include <cstdint>

#include "platform/d3dx9/D3DX9.h"
#include "zaxel/XMLLoader.h"

struct WaterSettings : Serializable {
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  bool Reflect = false;
  float Noise = 0.2f;
  float Chop = 1.0f;
  float AngleDeviation = 15.0f;
  float MaxLength = 10.0f;
  float MinLength = 1.0f;
  float AmpOverLen = 0.1f;
  float RippleScale = 25.0f;
  float SpeedDeviation = 0.1f;
  float TransDel = -0.2f;
  float WindX = 0.0f;
  float WindY = 1.0f;
  int32_t TransIdx = 0;
};

struct WaterWave {
  float phase;
  float amplitude;
  float length;
  float speed;
  float frequency;
  float directionX, directionY;
  float waveX, waveY;
  float one;
};
static_assert(sizeof(WaterWave) == 40);

class BumpWater {
 public:
  static constexpr int kWaveCount = 16;
  static constexpr uint32_t kTextureSize = 256;
  static constexpr uint32_t kSceneWidth = 1024;
  static constexpr uint32_t kSceneHeight = 768;

  BumpWater() = default;
  ~BumpWater();
  BumpWater(const BumpWater&) = delete;
  BumpWater& operator=(const BumpWater&) = delete;

  void Init(d3d9::IDirect3DDevice9* device);
  // The settings' defaults, then the file's "serializable" when it has one.
  static WaterSettings ReadSettings(const char* file);
  // The sixteen waves, drawing three numbers each from the engine's
  // 15-bit generator.
  static void BuildWaves(const WaterSettings& settings, WaterWave* waves);
  // The green (and red) value of cosine-table texel i.
  static uint8_t CosineTexel(uint32_t i, float chop);

  const WaterSettings& GetSettings() const { return mSettings; }
  const WaterWave* GetWaves() const { return mWaves; }
  d3d9::IDirect3DTexture9* GetCosineTable() const { return mCosineTable; }
  d3d9::IDirect3DTexture9* GetNoiseTexture() const { return mNoiseTexture; }
  d3d9::IDirect3DVertexBuffer9* GetQuad() const { return mQuad; }
  d3dx9::ID3DXEffect* GetEffect() const { return mEffect; }
  d3dx9::D3DXHANDLE GetHandle(int index) const { return mHandles[index]; }

 private:
  void CreateTargets(d3d9::IDirect3DDevice9* device);
  void FindParameters();
  void FillCosineTable(d3d9::IDirect3DDevice9* device);
  void FillNoise(d3d9::IDirect3DDevice9* device);
  void FillQuad(d3d9::IDirect3DDevice9* device);
  void Release();

  d3dx9::ID3DXEffect* mEffect = nullptr;
  d3d9::IDirect3DTexture9* mCosineTable = nullptr;
  d3d9::IDirect3DTexture9* mNoiseTexture = nullptr;
  d3d9::IDirect3DVertexBuffer9* mQuad = nullptr;
  d3d9::IDirect3DTexture9* mBumpTarget = nullptr;
  d3d9::IDirect3DSurface9* mBumpSurface = nullptr;
  d3d9::IDirect3DTexture9* mSceneTarget = nullptr;
  d3d9::IDirect3DSurface9* mSceneSurface = nullptr;
  d3dx9::D3DXHANDLE mHandles[7] = {};
  WaterSettings mSettings;
  WaterWave mWaves[kWaveCount] = {};
  d3dx9::D3DXMATRIX mTexTransform;
};
