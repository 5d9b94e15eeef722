// Textures, cube textures and surfaces from files, and surfaces to files.

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/DeviceFixture.h"

namespace test {
namespace {

// Checks how image files become textures, cube textures and surfaces, and how a surface is saved
// as a bitmap. DDS inputs are assembled in memory from DdsHeader plus pixel bytes, while PNG and
// BMP inputs come from stb_image_write and may then be cut or patched. The tests put these files
// in the temporary folder, load them, and compare texels read through a lock or straight from a
// surface's pixels. For textures that must not load, the text of D3DXGetLastLoadError has to name
// the reason.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + name; }

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps bytes equal to a newline from being translated on Windows. The temporary
  // stream closes at the end of the statement, so the file is complete before a loader opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}

// Stores the value lowest byte first, as DDS and BMP headers need: 124 becomes 7C 00 00 00. It
// overwrites in place and never grows the vector, so at + 4 must not exceed its size.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A DDS header; the pixel data follows it.
std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, uint32_t mips, uint32_t pixelFlags,
                               uint32_t fourCC, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                               uint32_t a, uint32_t caps2 = 0) {
  // Four bytes of magic plus the 124-byte header. Fields not written below stay zero.
  std::vector<uint8_t> out(128, 0);
  std::memcpy(out.data(), "DDS ", 4);
  Put32(out, 4, 124);
  // The mip count flag is set only above one level, although the count itself is written in either
  // case.
  Put32(out, 8, 0x1007 | (mips > 1 ? 0x20000u : 0u));
  // Height comes before width in a DDS header, the reverse of this function's parameters.
  Put32(out, 12, height);
  Put32(out, 16, width);
  Put32(out, 28, mips);
  // The pixel format is a nested structure that starts here with its own size, 32; the flags,
  // code, bit count and masks after it belong to it.
  Put32(out, 76, 32);
  Put32(out, 80, pixelFlags);
  Put32(out, 84, fourCC);
  Put32(out, 88, bits);
  Put32(out, 92, r);
  Put32(out, 96, g);
  Put32(out, 100, b);
  Put32(out, 104, a);
  Put32(out, 112, caps2);
  return out;
}

// The bytes of a 64 x 64 image in the format of the name's extension (PNG
// or BMP), its pixels varied so that a cut PNG lacks most of them; the
// pixel at (5, 10) is (10, 20, 30).
std::vector<uint8_t> ImageFileBytes(const std::string& name) {
  std::vector<uint8_t> rgb(64 * 64 * 3);
  // A row is 192 bytes, so i / 192 is the row number and shifts the pattern from row to row. The
  // cast keeps the low eight bits: i = 192 gives 1345, stored as 65.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 192);
  // The marked pixel starts at byte (10 * 64 + 5) * 3 = 1935.
  uint8_t* marked = &rgb[(10 * 64 + 5) * 3];
  marked[0] = 10, marked[1] = 20, marked[2] = 30;
  std::string file = TempPath(name);
  if (name.ends_with(".png")) {
    stbi_write_png(file.c_str(), 64, 64, 3, rgb.data(), 64 * 3);
  } else {
    stbi_write_bmp(file.c_str(), 64, 64, 3, rgb.data());
  }
  // Reads the encoded file back, since callers want the file's bytes rather than the pixels.
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr uint32_t kRGB = 0x40, kAlpha = 0x1, kFourCC = 0x4;
// Put32 writes the low byte first, so the file holds 44 58 54 31, the letters in reading order.
constexpr uint32_t kDXT1 = 0x31545844;  // "DXT1"

// Works only for formats of four bytes per texel. Rows are found through Pitch, which may be
// larger than the width times four, and the texel is copied out because the locked pointer is not
// valid after UnlockRect.
std::vector<uint8_t> TexelAt(IDirect3DTexture9* texture, uint32_t level, uint32_t x, uint32_t y) {
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint8_t* p = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch) + x * 4;
  std::vector<uint8_t> texel(p, p + 4);
  texture->UnlockRect(level);
  return texel;
}

using ImageTest = DeviceTest;

TEST_F(ImageTest, PngTextureKeepsTheImageSizeAndStoresTexelsAsBgra) {
  // 3 x 2 RGBA: the first pixel (10, 20, 30, 40).
  std::vector<uint8_t> rgba(3 * 2 * 4, 255);
  rgba[0] = 10, rgba[1] = 20, rgba[2] = 30, rgba[3] = 40;
  std::string file = TempPath("odd.png");
  ASSERT_TRUE(stbi_write_png(file.c_str(), 3, 2, 4, rgba.data(), 12));
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info{};
  // D3DX_DEFAULT as width and height must keep 3 x 2, without rounding up to a power of two; as
  // level count it asks for the full mip chain.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(info.Height, 2u);
  // The info describes the file, which has one level, while the texture made from it has two.
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 3u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(texture->GetLevelCount(), 2u);  // 3x2 and 1x1
  // Red and blue change places and alpha stays last: 10, 20, 30, 40 in the file is 30, 20, 10, 40
  // in memory.
  EXPECT_EQ(TexelAt(texture, 0, 0, 0), (std::vector<uint8_t>{30, 20, 10, 40}));
  texture->Release();
}

TEST_F(ImageTest, DdsPixelFormatsDecodeToTheirColours) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t mips;
    std::vector<uint8_t> firstTexel;  // B, G, R, A
  };
  std::vector<Case> cases;
  {
    // 2x2 A8R8G8B8 with two levels: level 0 all (B 1, G 2, R 3, A 4).
    auto bytes = DdsHeader(2, 2, 2, kRGB | kAlpha, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
    // Five texels: four for the 2 x 2 level and one for the 1 x 1 level after it.
    for (int i = 0; i < 5; ++i) bytes.insert(bytes.end(), {1, 2, 3, 4});
    cases.push_back({"argb.dds", bytes, 2, {1, 2, 3, 4}});
  }
  {
    // 1x1 R8G8B8: bytes B, G, R.
    auto bytes = DdsHeader(1, 1, 1, kRGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    // The format has no alpha, so the loader must supply 255.
    bytes.insert(bytes.end(), {50, 60, 70});
    cases.push_back({"rgb.dds", bytes, 1, {50, 60, 70, 255}});
  }
  {
    // 4x4 DXT1, colour 0 pure red (0xF800) everywhere.
    auto bytes = DdsHeader(4, 4, 1, kFourCC, kDXT1, 0, 0, 0, 0, 0);
    // A DXT1 block is two little-endian 5:6:5 colours and sixteen 2-bit indices. 00 F8 is 0xF800,
    // full red, and the zero indices select that colour for all sixteen texels.
    bytes.insert(bytes.end(), {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0});
    cases.push_back({"dxt1.dds", bytes, 1, {0, 0, 255, 255}});
  }
  for (const Case& c : cases) {
    std::string file = TempPath(c.name);
    WriteBytes(file, c.bytes);
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                           D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                           &texture),
              D3D_OK)
        << c.name << ": " << D3DXGetLastLoadError();
    EXPECT_EQ(info.MipLevels, c.mips) << c.name;
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    EXPECT_EQ(TexelAt(texture, 0, 0, 0), c.firstTexel) << c.name;
    texture->Release();
  }
}

TEST_F(ImageTest, DdsCubeMapLoadsItsSixFaces) {
  // In the last argument 0x200 marks a cube map and 0xFC00 is the six face bits together, 0x400 to
  // 0x8000.
  auto bytes = DdsHeader(2, 2, 1, kRGB | kAlpha, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u,
                         0x200 | 0xFC00);
  // Faces are stored in the order +X, -X, +Y, -Y, +Z, -Z. Writing the face number into the blue
  // byte shows which one a lock returns; -Y is number 3.
  for (uint8_t face = 0; face < 6; ++face) {
    for (int i = 0; i < 4; ++i) bytes.insert(bytes.end(), {face, 0, 0, 255});
  }
  std::string file = TempPath("cube.dds");
  WriteBytes(file, bytes);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileA(device, file.c_str(), &cube), D3D_OK)
      << D3DXGetLastLoadError();
  D3DLOCKED_RECT locked;
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &locked, nullptr, D3DLOCK_READONLY),
            D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[0], 3);
  cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0);
  cube->Release();

  // A plain image is not a cube, and the old texture is not touched.
  IDirect3DCubeTexture9* notCube = nullptr;
  std::string flat = TempPath("flat.dds");
  // With caps2 left at 0 the header has no cube flags. The image is square, so its shape alone is
  // no reason to refuse it.
  auto flatBytes = DdsHeader(1, 1, 1, kRGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  flatBytes.insert(flatBytes.end(), {1, 2, 3});
  WriteBytes(flat, flatBytes);
  EXPECT_TRUE(FAILED(D3DXCreateCubeTextureFromFileA(device, flat.c_str(), &notCube)));
  EXPECT_EQ(notCube, nullptr);
}

TEST_F(ImageTest, BrokenFilesFailWithAReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> truncated = DdsHeader(64, 64, 1, kRGB | kAlpha, 0, 32, 0xFF0000, 0xFF00,
                                             0xFF, 0xFF000000u);
  // The header promises 64 * 64 * 4 = 16384 bytes of pixels, but only 100 follow.
  truncated.resize(truncated.size() + 100);
  // 2^30 * 4 texels of 4 bytes are 2^34 bytes, which wraps to 0 in 32 bits. The size itself must
  // be refused, before any check for missing data.
  std::vector<uint8_t> huge = DdsHeader(1u << 30, 4, 1, kRGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  // The eight signature bytes are valid, so the file passes as a PNG and fails in decoding.
  std::vector<uint8_t> badPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3, 4};
  // Files cut in half: no format gives a partial image.
  std::vector<uint8_t> cutPng = ImageFileBytes("whole.png"), cutBmp = ImageFileBytes("whole.bmp");
  cutPng.resize(cutPng.size() / 2);
  // The whole file is 54 header bytes plus 64 rows of 192, 12342 in all; half is 6171. The
  // expected message below quotes both numbers.
  cutBmp.resize(cutBmp.size() / 2);
  std::vector<uint8_t> bmpHeader = ImageFileBytes("whole.bmp");
  // Twenty bytes hold the 14-byte file header but only the start of the info header.
  bmpHeader.resize(20);
  const Case cases[] = {
      {"broken.png", badPng, "corrupt"},
      {"cut.png", cutPng, "corrupt"},
      {"cut.bmp", cutBmp, "truncated BMP: its pixel data ends at byte 6171 of 12342"},
      {"header.bmp", bmpHeader, "truncated BMP header"},
      {"short.dds", truncated, "truncated DDS data"},
      {"huge.dds", huge, "bad DDS image size"},
      {"header.dds", {'D', 'D', 'S', ' ', 1, 2}, "not a DDS file"},
  };
  for (const Case& c : cases) {
    std::string file = TempPath(c.name);
    WriteBytes(file, c.bytes);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, file.c_str(), &texture))) << c.name;
    EXPECT_EQ(texture, nullptr);
    const std::string& error = D3DXGetLastLoadError();
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  IDirect3DTexture9* texture = nullptr;
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, "Textures/none.png", &texture)));
  EXPECT_NE(D3DXGetLastLoadError().find("does not exist"), std::string::npos);
  // A folder with an image's name. create_directories accepts one left by an earlier run.
  std::filesystem::create_directories(TempPath("folder.png"));
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, TempPath("folder.png").c_str(), &texture)));
  EXPECT_NE(D3DXGetLastLoadError().find("folder.png: is a folder"), std::string::npos);
}

// A whole bitmap loads, bottom-up as written or top-down (a negative height).
TEST_F(ImageTest, WholeBitmapsLoadInBothRowOrders) {
  std::vector<uint8_t> bytes = ImageFileBytes("whole.bmp");
  for (bool topDown : {false, true}) {
    // Offset 22 is the BMP height, and a negative one means top-down rows. Only the header
    // changes, so the picture flips and marked row 10 is found at 63 - 10 = 53. The patch stays in
    // bytes, which is why the bottom-up case has to run first.
    if (topDown) Put32(bytes, 22, uint32_t(-64));
    std::string file = TempPath(topDown ? "topdown.bmp" : "bottomup.bmp");
    WriteBytes(file, bytes);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, file.c_str(), &texture), D3D_OK) << D3DXGetLastLoadError();
    EXPECT_EQ(TexelAt(texture, 0, 5, topDown ? 63 - 10 : 10), (std::vector<uint8_t>{30, 20, 10, 255}));
    texture->Release();
  }
}

// A 4x4 image of four 2x2 quadrants: red, green / blue, white.
std::string QuadrantImage() {
  std::vector<uint8_t> rgb(4 * 4 * 3);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = &rgb[size_t(y * 4 + x) * 3];
      bool right = x >= 2, bottom = y >= 2;
      // White, at the bottom right, needs all three channels, so its condition recurs in each
      // line. For x = 3, y = 0 only the green line gives 255.
      p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
      p[1] = (right && !bottom) || (right && bottom) ? 255 : 0;
      p[2] = (!right && bottom) || (right && bottom) ? 255 : 0;
    }
  }
  std::string file = TempPath("quadrants.png");
  stbi_write_png(file.c_str(), 4, 4, 3, rgb.data(), 12);
  return file;
}

TEST_F(ImageTest, SurfaceLoadIsUnscaledWithoutFilterAndStretchedWithOne) {
  std::string file = QuadrantImage();
  // Reads three bytes per pixel straight from the surface's own storage, without a lock, so it
  // suits only R8G8B8.
  auto rgbAt = [](IDirect3DSurface9* s, int x, int y) {
    const uint8_t* p = s->Pixels().data() + size_t(y) * s->Pitch() + size_t(x) * 3;
    return std::vector<int>{p[2], p[1], p[0]};  // stored B, G, R
  };
  using RGB = std::vector<int>;
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                nullptr),
            D3D_OK);
  // Without a filter the 4 x 4 image is copied one to one into the top left corner. (3, 0) is
  // therefore already green, and (5, 5) lies outside the copy.
  ASSERT_EQ(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, file.c_str(), nullptr,
                                     D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  EXPECT_EQ(rgbAt(surface, 0, 0), (RGB{255, 0, 0}));
  EXPECT_EQ(rgbAt(surface, 3, 0), (RGB{0, 255, 0}));
  EXPECT_EQ(rgbAt(surface, 0, 3), (RGB{0, 0, 255}));
  EXPECT_EQ(rgbAt(surface, 5, 5), (RGB{0, 0, 0}));  // untouched

  // Now the image fills all 8 x 8 pixels. The corners tested lie outside the 4 x 4 area of the
  // first load and away from the quadrant borders, where filtering may mix colours.
  ASSERT_EQ(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, file.c_str(), nullptr,
                                     D3DX_FILTER_TRIANGLE, 0, nullptr),
            D3D_OK);
  EXPECT_EQ(rgbAt(surface, 7, 0), (RGB{0, 255, 0}));
  EXPECT_EQ(rgbAt(surface, 0, 7), (RGB{0, 0, 255}));
  EXPECT_EQ(rgbAt(surface, 7, 7), (RGB{255, 255, 255}));
  surface->Release();
}

TEST_F(ImageTest, SavedSurfaceIsA24BitBmp) {
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(5, 3, D3DFMT_R8G8B8, D3DPOOL_SCRATCH, &surface,
                                                nullptr),
            D3D_OK);
  surface->Pixels()[0] = 200;  // blue of the first pixel
  std::string file = TempPath("saved.bmp");
  ASSERT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
  surface->Release();
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The two BMP headers take 54 bytes; more than that means pixel data follows, and the indexing
  // below stays in range.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // These fields are little-endian, so the low byte is enough for small values. A top-down file
  // would store -3 as its height, with a low byte of 253.
  EXPECT_EQ(bytes[18], 5);   // width
  EXPECT_EQ(bytes[22], 3);   // height
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
}

}  // namespace
}  // namespace test
