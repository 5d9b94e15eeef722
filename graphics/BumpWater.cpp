/*
 * Prepares the data of a bump-mapped water surface. Init is the entry point and starts over each
 * time: it releases the old objects, creates the render targets and reads the settings, and only
 * then derives the waves and the cosine table, which both depend on those settings. Waves and
 * noise draw from the same random generator, so the order of the steps decides which numbers each
 * of them gets. The object owns its textures, surfaces and quad, while the effect is borrowed from
 * the graphics module's method library.
 */
#include "graphics/BumpWater.h"

#include <cmath>
#include <cstring>

#include "graphics/GraphicsZaxel.h"
#include "graphics/RenderMethod.h"
#include "zaxel/ZaxelMath.h"

using namespace d3dx9;

namespace {

const char kSettingsFile[] = "Config/Water.xml";
const char kMethod[] = "BumpWater";
// A name's position here is its index in mHandles and so the argument for GetHandle.
// FindParameters loops over exactly seven entries, so a change in length has to be made there and
// in the array too.
const char* const kParameterNames[] = {"cReScale", "cScaleBias", "tCosineLUT", "tBiasNoise",
                                       "Noise",    "UTrans",     "Coef"};
constexpr float kTexels = 256.0f;
constexpr float kWaveLengthFactor = 0.0053051645f;
constexpr float kQuadDepth = 0.5f;
constexpr float kHalfTexel = 1.0f / 512.0f;
constexpr float kTexScale = 20.0f;

float UnitDraw() { return float(Rand()) / float(kRandMax); }

// Alpha and blue are fixed at full; red 0x12 with green 0x34 gives 0xFF1234FF.
D3DCOLOR Texel(uint8_t red, uint8_t green) {
  return 0xFF0000FFu | uint32_t(red) << 16 | uint32_t(green) << 8;
}

// Taking the pointer by reference lets the caller's own copy be cleared, so releasing twice does
// nothing the second time.
template <class T>
void ReleaseObject(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

struct QuadVertex {
  float x, y, z, u, v;
};
static_assert(sizeof(QuadVertex) == 20);

}  // namespace

// These names are the keys ReadXML looks for, so a renamed one has to change in both methods.
void WaterSettings::WriteXML(XMLWriter& writer) {
  writer.Write("Reflect", Reflect);
  writer.Write("Noise", Noise);
  writer.Write("Chop", Chop);
  writer.Write("AngleDeviation", AngleDeviation);
  writer.Write("MaxLength", MaxLength);
  writer.Write("MinLength", MinLength);
  writer.Write("AmpOverLen", AmpOverLen);
  writer.Write("RippleScale", RippleScale);
  writer.Write("SpeedDeviation", SpeedDeviation);
  writer.Write("TransDel", TransDel);
  writer.Write("WindX", WindX);
  writer.Write("WindY", WindY);
  writer.Write("TransIdx", TransIdx);
}

void WaterSettings::ReadXML(XMLReader& reader) {
  reader.Read("Reflect", Reflect);
  reader.Read("Noise", Noise);
  reader.Read("Chop", Chop);
  reader.Read("AngleDeviation", AngleDeviation);
  reader.Read("MaxLength", MaxLength);
  reader.Read("MinLength", MinLength);
  reader.Read("AmpOverLen", AmpOverLen);
  reader.Read("RippleScale", RippleScale);
  reader.Read("SpeedDeviation", SpeedDeviation);
  reader.Read("TransDel", TransDel);
  reader.Read("WindX", WindX);
  reader.Read("WindY", WindY);
  reader.Read("TransIdx", TransIdx);
}

BumpWater::~BumpWater() { Release(); }

void BumpWater::Release() {
  ReleaseObject(mCosineTable);
  ReleaseObject(mNoiseTexture);
  ReleaseObject(mQuad);
  ReleaseObject(mBumpSurface);
  ReleaseObject(mBumpTarget);
  ReleaseObject(mSceneSurface);
  ReleaseObject(mSceneTarget);
  // Only forgotten, not released: the pointer came from the method library and no reference was
  // taken here.
  mEffect = nullptr;
}

WaterSettings BumpWater::ReadSettings(const char* file) {
  WaterSettings settings;
  XMLReader reader;
  reader.Open(file);
  // An element with another name is not read, so the defaults stay; EndElement is called only for
  // the element that was accepted.
  if (reader.BeginElement(nullptr) && reader.ElementName() == "serializable") {
    settings.ReadXML(reader);
    reader.EndElement("serializable");
  }
  reader.Close();
  return settings;
}

void BumpWater::BuildWaves(const WaterSettings& s, WaterWave* waves) {
  for (int i = 0; i < kWaveCount; ++i) {
    WaterWave& wave = waves[i];
    // The draw is spread to -1..1, so the wave turns away from the wind by at most AngleDeviation
    // degrees to either side.
    float turn = (2.0f * UnitDraw() - 1.0f) * s.AngleDeviation * kPi / 180.0f;
    float dx = std::sin(turn) * s.WindY - std::cos(turn) * s.WindX;
    float dy = std::sin(turn) * s.WindX + std::cos(turn) * s.WindY;
    // The wanted lengths run evenly from MinLength to MaxLength. With the defaults, wave 0 gets
    // 256 * 1 / 25 = 10.24 texels and wave 15 gets 256 * 10 / 25 = 102.4.
    float wanted = kTexels *
                   (s.MinLength + (s.MaxLength - s.MinLength) * float(i) / float(kWaveCount - 1)) /
                   s.RippleScale;
    float k = kTexels / wanted;
    // Rounding gives a whole number of cycles across the 256 texels on both axes, so the pattern
    // repeats without a seam. Length and direction are then taken from the rounded vector, not
    // from the wanted one, to stay consistent with it.
    wave.waveX = std::round(k * dx);
    wave.waveY = std::round(k * dy);
    float magnitude = std::sqrt(wave.waveX * wave.waveX + wave.waveY * wave.waveY);
    wave.length = kTexels / magnitude;
    wave.frequency = 2.0f * kPi / wave.length;
    wave.directionX = wave.waveX / magnitude;
    wave.directionY = wave.waveY / magnitude;
    wave.amplitude = wave.length * s.AmpOverLen;
    wave.phase = UnitDraw();
    // Speed falls with the square root of the length: a wave four times as long runs at half the
    // speed, before the random deviation.
    wave.speed = (1.0f + s.SpeedDeviation * (2.0f * UnitDraw() - 1.0f)) /
                 (3.0f * std::sqrt(wave.length * kWaveLengthFactor));
    wave.one = 1.0f;
  }
}

// Dividing by 255 puts texels 0 and 255 at the same angle, one full turn apart. A chop of 0 leaves
// a plain cosine, and larger values flatten the curve where the sine is low. For texel 0 and chop
// 1 the product is 1 * 0.5, so the result is 0.75 * 255.999, cut to 191.
uint8_t BumpWater::CosineTexel(uint32_t i, float chop) {
  float a = float(i) * 2.0f * kPi / 255.0f;
  float s = std::sin(a) * 0.5f + 0.5f;
  return static_cast<uint8_t>((std::cos(a) * std::pow(s, chop) + 1.0f) * 0.5f * 255.999f);
}

void BumpWater::CreateTargets(IDirect3DDevice9* device) {
  // Direct3D 9 requires render targets to live in the default pool; the other resources here are
  // managed.
  D3DXCreateTexture(device, kTextureSize, kTextureSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                    D3DPOOL_DEFAULT, &mBumpTarget);
  if (mBumpTarget) mBumpTarget->GetSurfaceLevel(0, &mBumpSurface);
  D3DXCreateTexture(device, kSceneWidth, kSceneHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                    D3DPOOL_DEFAULT, &mSceneTarget);
  if (mSceneTarget) mSceneTarget->GetSurfaceLevel(0, &mSceneSurface);
}

// Without the method the water keeps no effect and no handles.
void BumpWater::FindParameters() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  RenderMethod* method = graphics ? graphics->GetMethodLibrary().GetMethod(kMethod) : nullptr;
  mEffect = method ? method->GetEffect() : nullptr;
  for (int i = 0; i < 7; ++i) {
    mHandles[i] = mEffect ? mEffect->GetParameterByName(nullptr, kParameterNames[i]) : nullptr;
  }
  mTexTransform = D3DXMATRIX();
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) mTexTransform(row, col) = 0.0f;
    // Sets the elements (0,0), (1,1), (2,0) and (3,1) to 20; the rest stay zero.
    mTexTransform(row, row % 2) = kTexScale;
  }
}

void BumpWater::FillCosineTable(IDirect3DDevice9* device) {
  D3DXCreateTexture(device, kTextureSize, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mCosineTable);
  D3DLOCKED_RECT locked{};
  if (!mCosineTable || FAILED(mCosineTable->LockRect(0, &locked, nullptr, 0))) return;
  // The texture is one texel high, so the pitch is not needed here, unlike in FillNoise.
  auto* row = static_cast<D3DCOLOR*>(locked.pBits);
  for (uint32_t i = 0; i < kTextureSize; ++i) {
    uint8_t c = CosineTexel(i, mSettings.Chop);
    row[i] = Texel(c, c);
  }
  mCosineTable->UnlockRect(0);
}

void BumpWater::FillNoise(IDirect3DDevice9* device) {
  D3DXCreateTexture(device, kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                    &mNoiseTexture);
  D3DLOCKED_RECT locked{};
  if (!mNoiseTexture || FAILED(mNoiseTexture->LockRect(0, &locked, nullptr, 0))) return;
  for (uint32_t y = 0; y < kTextureSize; ++y) {
    // Rows are stepped by the pitch in bytes, as the driver may pad them beyond 256 * 4.
    auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) +
                                            size_t(y) * size_t(locked.Pitch));
    for (uint32_t x = 0; x < kTextureSize; ++x) {
      // Two separate statements fix the order of the draws, which function arguments would leave
      // open. A draw of 1.0 scales to 255.999 and is cut to 255, so it still fits the byte.
      float r1 = UnitDraw();
      float r2 = UnitDraw();
      row[x] = Texel(static_cast<uint8_t>(255.999f * r1), static_cast<uint8_t>(255.999f * r2));
    }
  }
  mNoiseTexture->UnlockRect(0);
}

void BumpWater::FillQuad(IDirect3DDevice9* device) {
  // The corners span clip space from -1 to 1, with v growing upwards. The shift of 1/512 is half a
  // texel of a 256-texel texture, which lines texel centres up with pixel centres in Direct3D 9.
  const QuadVertex quad[4] = {{-1, 1, kQuadDepth, kHalfTexel, 1 + kHalfTexel},
                              {1, 1, kQuadDepth, 1 + kHalfTexel, 1 + kHalfTexel},
                              {-1, -1, kQuadDepth, kHalfTexel, kHalfTexel},
                              {1, -1, kQuadDepth, 1 + kHalfTexel, kHalfTexel}};
  device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &mQuad, nullptr);
  void* data = nullptr;
  if (mQuad && SUCCEEDED(mQuad->Lock(0, 0, &data, 0))) {
    std::memcpy(data, quad, sizeof(quad));
    mQuad->Unlock();
  }
}

void BumpWater::Init(IDirect3DDevice9* device) {
  Release();
  CreateTargets(device);
  mSettings = ReadSettings(kSettingsFile);
  BuildWaves(mSettings, mWaves);
  FindParameters();
  FillCosineTable(device);
  FillNoise(device);
  FillQuad(device);
}
