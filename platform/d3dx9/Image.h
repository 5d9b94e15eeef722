#pragma once
// Decoded images for the loaders: 8-bit B, G, R, A per pixel (the memory
// order of A8R8G8B8), rows top first.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/D3DX9.h"

namespace d3dx9 {

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bgra;

  uint8_t* At(uint32_t x, uint32_t y) { return &bgra[(size_t(y) * width + x) * 4]; }
  const uint8_t* At(uint32_t x, uint32_t y) const { return &bgra[(size_t(y) * width + x) * 4]; }
};

struct LoadedImage {
  D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
  bool cube = false;
  uint32_t mipLevels = 1;            // in the file
  std::vector<std::vector<Image>> faces;  // faces[face][level]; one face unless a cube
  const Image& Top() const { return faces[0][0]; }
};

// The largest side an image may have.
constexpr uint32_t kMaxImageSide = 16384;

// False with a reason ("not a DDS file", "truncated ...").
bool LoadImageFile(const char* file, LoadedImage* image, std::string* error);
bool DecodeDDS(const uint8_t* data, size_t size, LoadedImage* image, std::string* error);

// The source rectangle stretched to the size: box-averaged when shrinking,
// bilinear when growing.
Image Resample(const Image& source, const win32::RECT& from, uint32_t width, uint32_t height);

// Pixel conversion between BGRA and a surface format (A8R8G8B8,
// X8R8G8B8, R8G8B8, R5G6B5); false for other formats.
bool FromBGRA(const uint8_t* bgra, D3DFORMAT format, uint8_t* out, uint32_t count);
bool ToBGRA(const uint8_t* in, D3DFORMAT format, uint8_t* bgra, uint32_t count);

// Sets the last-error text the loaders report.
void SetLoadError(const std::string& text);

}  // namespace d3dx9
