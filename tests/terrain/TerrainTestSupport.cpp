/*
 * Writes small images, builds a Terrain from them and reads the results back from the height
 * cells, the info texture and the patch vertex buffers. SetUp makes the scratch folder and the
 * layer images, the Write methods add height and info images, and Build loads them all; the
 * reading methods of the fixture need a finished Build. Image callbacks receive the column and the
 * row, with row 0 at the top.
 */
#include "terrain/TerrainTestSupport.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace test {

void WriteBmp(const std::string& path, int width, int height, const PixelFunction& pixel) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      // Bgr holds blue first while stb expects red first, so the channels are swapped here and
      // swapped back in ReadBmp.
      Bgr p = pixel(x, row);
      uint8_t* out = &rgb[(size_t(row) * size_t(width) + size_t(x)) * 3];
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
    }
  }
  // On failure this leaves only WriteBmp; the caller carries on with the test marked as failed.
  ASSERT_NE(stbi_write_bmp(path.c_str(), width, height, 3, rgb.data()), 0) << path;
}

// An unreadable file fails the test and gives an empty vector. Pixels are in row order from the
// top: (x, row) is at row * width + x.
std::vector<Bgr> ReadBmp(const std::string& path, int* width, int* height) {
  int channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), width, height, &channels, 3);
  EXPECT_NE(data, nullptr) << path;
  if (!data) return {};
  std::vector<Bgr> pixels(size_t(*width) * size_t(*height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = {data[3 * i + 2], data[3 * i + 1], data[3 * i]};
  stbi_image_free(data);
  return pixels;
}

void TerrainTest::SetUp() {
  GraphicsHostTest::SetUp();
  scratch = std::make_unique<ScratchDir>();
  const std::pair<const char*, Bgr> layers[] = {
      {"dirt.bmp", kDirtColour}, {"grass.bmp", kGrassColour}, {"rock.bmp", kRockColour}};
  for (const auto& [name, colour] : layers) {
    // A lambda cannot capture a structured binding before C++20, hence the named copy.
    Bgr flat = colour;
    WriteBmp(Path(name), 4, 4, [flat](int, int) { return flat; });
  }
}

void TerrainTest::TearDown() {
  // The terrain goes first, while the graphics host that its textures and buffers came from still
  // exists.
  terrain.reset();
  scratch.reset();
  GraphicsHostTest::TearDown();
}

std::string TerrainTest::Path(const std::string& name) const {
  return (scratch->Path() / name).string();
}

std::string TerrainTest::WriteHeights(const std::string& name,
                                      const std::function<uint8_t(int, int)>& blue) {
  const int points = int(Terrain::kGridPoints);
  std::string path = Path(name);
  // The image is upside down relative to the grid: its bottom row holds z = 0. Green and red get
  // unrelated patterns that wrap at 256 (x = 80 gives 257, stored as 1), so heights read from the
  // wrong channel would differ.
  WriteBmp(path, points, points, [&](int x, int row) {
    return Bgr{blue(x, points - 1 - row), uint8_t(x * 3 + 17), uint8_t(row * 5 + 101)};
  });
  return path;
}

std::string TerrainTest::WriteInfo(const std::string& name, int size, const PixelFunction& texel) {
  std::string path = Path(name);
  WriteBmp(path, size, size, texel);
  return path;
}

// An empty infoImage stands for a 512 x 512 image that selects grass everywhere. The file names
// must be set before Init. The returned reference lasts until the next Build or TearDown.
Terrain& TerrainTest::Build(const std::string& heightImage, const std::string& infoImage) {
  std::string info = infoImage;
  if (info.empty()) info = WriteInfo("info.bmp", 512, [](int, int) { return kSelectGrass; });
  terrain = std::make_unique<Terrain>();
  terrain->MapFileName = heightImage;
  terrain->Dirt.SetFileName(Path("dirt.bmp"));
  terrain->Grass.SetFileName(Path("grass.bmp"));
  terrain->Rock.SetFileName(Path("rock.bmp"));
  terrain->Info.SetFileName(info);
  terrain->Init();
  return *terrain;
}

float TerrainTest::Height(int x, int z) { return Cell(x, z).position.y; }

// Cells are stored row after row along x, so one step in z skips kGridPoints cells. Both
// coordinates must be below kGridPoints.
const HeightCell& TerrainTest::Cell(int x, int z) {
  return (*HeightMap::GetCells())[size_t(z) * Terrain::kGridPoints + size_t(x)];
}

std::vector<uint8_t> TerrainTest::InfoLevelBytes(uint32_t level) {
  d3d9::IDirect3DTexture9* texture = terrain->Info.GetD3DTexture();
  d3d9::D3DSURFACE_DESC desc;
  texture->GetLevelDesc(level, &desc);
  d3d9::D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(level, &locked, nullptr, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
  const auto* bits = static_cast<const uint8_t*>(locked.pBits);
  // Copies whole rows of Pitch bytes, including any padding, before the unlock makes the pointer
  // invalid.
  std::vector<uint8_t> bytes(bits, bits + size_t(desc.Height) * size_t(locked.Pitch));
  texture->UnlockRect(level);
  return bytes;
}

// Copies the entire level for a single texel; to examine many texels, call InfoLevelBytes once
// instead.
Bgr TerrainTest::InfoTexel(uint32_t level, uint32_t i, uint32_t j) {
  d3d9::D3DSURFACE_DESC desc;
  terrain->Info.GetD3DTexture()->GetLevelDesc(level, &desc);
  std::vector<uint8_t> bytes = InfoLevelBytes(level);
  const uint8_t* texel = &bytes[(size_t(j) * desc.Width + i) * 4];
  return {texel[0], texel[1], texel[2]};
}

std::vector<HeightCell> PatchVertices(const TerrainPatch& patch) {
  std::vector<HeightCell> vertices(Terrain::kPatchVertices);
  void* data = nullptr;
  EXPECT_EQ(patch.vertexBuffer->Lock(0, 0, &data, d3d9::D3DLOCK_READONLY), d3d9::D3D_OK);
  // The vertices are copied out while the buffer is locked, so the result does not depend on the
  // patch afterwards.
  std::memcpy(vertices.data(), data, vertices.size() * sizeof(HeightCell));
  patch.vertexBuffer->Unlock();
  return vertices;
}

}  // namespace test
