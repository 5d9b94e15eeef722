// Our DDS reader: uncompressed RGB(A) and luminance with bit masks, DXT1,
// DXT3 and DXT5, plain textures and cube maps with their mip levels. Every
// size and offset is checked against the data before it is read.

#include <algorithm>
#include <cstring>

#include "platform/d3dx9/Image.h"

namespace d3dx9 {
namespace {

// Turns the bytes of a DDS file into BGRA pixels, one Image for each mip level of each face.
// DecodeDDS checks the header, then walks the pixel data with a running offset, asking LevelBytes
// how much each level takes. Block-compressed levels go to DecodeCompressed and the rest to
// DecodeMasked. Neither decoder knows where its input ends, so the size check in DecodeDDS has to
// come before them.
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRGB = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kMaxMipLevels = 15;

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct PixelFormat {
  uint32_t flags, fourCC, bits, red, green, blue, alpha;
};

// The channel under a mask, scaled to 0..255.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // Has to leave early: __builtin_ctz is undefined for 0, and max would be a zero divisor.
  if (mask == 0) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  // Green in 565 has mask 0x07E0, so shift is 5 and max 63; a field value of 32 becomes 32 * 255 /
  // 63 = 129, and 63 becomes 255.
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
}

// Writes blue, green, red, alpha, the order of Image::bgra.
void Rgb565(uint16_t c, uint8_t* out) {
  out[2] = static_cast<uint8_t>(((c >> 11) & 0x1F) * 255 / 31);
  out[1] = static_cast<uint8_t>(((c >> 5) & 0x3F) * 255 / 63);
  out[0] = static_cast<uint8_t>((c & 0x1F) * 255 / 31);
  out[3] = 255;
}

// One 4x4 colour block of DXT1 (with its 1-bit alpha) or of DXT3/5.
void ColorBlock(const uint8_t* block, bool dxt1, uint8_t colors[16][4]) {
  uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
  uint8_t palette[4][4];
  Rgb565(c0, palette[0]);
  Rgb565(c1, palette[1]);
  for (int i = 0; i < 3; ++i) {
    // In DXT1 the order of the two endpoints picks the mode: c0 > c1 gives two blends at thirds,
    // otherwise there is one midpoint and a transparent black entry. DXT3 and DXT5 use the thirds
    // whatever the order.
    if (c0 > c1 || !dxt1) {
      palette[2][i] = static_cast<uint8_t>((2 * palette[0][i] + palette[1][i]) / 3);
      palette[3][i] = static_cast<uint8_t>((palette[0][i] + 2 * palette[1][i]) / 3);
    } else {
      palette[2][i] = static_cast<uint8_t>((palette[0][i] + palette[1][i]) / 2);
      palette[3][i] = 0;
    }
  }
  palette[2][3] = 255;
  palette[3][3] = (c0 > c1 || !dxt1) ? 255 : 0;
  uint32_t indices = Read32(block + 4);
  // Two bits per pixel, lowest bits first. The copy includes the alpha byte, so the DXT3 and DXT5
  // alpha has to be written after this.
  for (int i = 0; i < 16; ++i) std::memcpy(colors[i], palette[(indices >> (2 * i)) & 3], 4);
}

void AlphaBlockDXT5(const uint8_t* block, uint8_t colors[16][4]) {
  uint8_t a[8] = {block[0], block[1]};
  // A first endpoint above the second gives six steps between them: 70 and 0 yield 60, 50, 40, 30,
  // 20, 10. Otherwise there are four steps, and the last two entries are fixed at 0 and 255: 0 and
  // 70 yield 14, 28, 42, 56.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1]) / 7);
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1]) / 5);
    a[6] = 0;
    a[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) colors[i][3] = a[(bits >> (3 * i)) & 7];
}

void AlphaBlockDXT3(const uint8_t* block, uint8_t colors[16][4]) {
  for (int i = 0; i < 16; ++i) {
    // Even pixels take the low half of a byte, odd ones the high half. Multiplying by 17 spreads
    // 0..15 over 0..255 exactly.
    uint8_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
    colors[i][3] = static_cast<uint8_t>(nibble * 17);
  }
}

// Compressed sizes round up to whole blocks: a 5x3 DXT1 level has 2 * 1 blocks and takes 16 bytes,
// and a 1x1 level still takes 8. Masked rows are counted as tightly packed.
size_t LevelBytes(const PixelFormat& format, uint32_t width, uint32_t height) {
  if (format.flags & kPixelFourCC) {
    size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format.fourCC == FourCC('D', 'X', 'T', '1') ? 8 : 16);
  }
  return size_t(width) * height * (format.bits / 8);
}

void DecodeCompressed(const PixelFormat& format, const uint8_t* data, Image* image) {
  bool dxt1 = format.fourCC == FourCC('D', 'X', 'T', '1');
  size_t blockSize = dxt1 ? 8 : 16;
  uint32_t blocksWide = (image->width + 3) / 4, blocksHigh = (image->height + 3) / 4;
  for (uint32_t by = 0; by < blocksHigh; ++by) {
    for (uint32_t bx = 0; bx < blocksWide; ++bx) {
      const uint8_t* block = data + (size_t(by) * blocksWide + bx) * blockSize;
      uint8_t colors[16][4];
      ColorBlock(dxt1 ? block : block + 8, dxt1, colors);
      if (format.fourCC == FourCC('D', 'X', 'T', '3')) AlphaBlockDXT3(block, colors);
      if (format.fourCC == FourCC('D', 'X', 'T', '5')) AlphaBlockDXT5(block, colors);
      for (uint32_t i = 0; i < 16; ++i) {
        uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Blocks at the right and bottom edges reach past an image whose sides aren't multiples of
        // 4; those pixels are dropped.
        if (x < image->width && y < image->height) std::memcpy(image->At(x, y), colors[i], 4);
      }
    }
  }
}

void DecodeMasked(const PixelFormat& format, const uint8_t* data, Image* image) {
  uint32_t bytes = format.bits / 8;
  bool hasAlpha = (format.flags & kPixelAlpha) && format.alpha != 0;
  bool luminance = (format.flags & kPixelLuminance) != 0;
  for (size_t i = 0; i < size_t(image->width) * image->height; ++i) {
    uint32_t pixel = 0;
    for (uint32_t b = 0; b < bytes; ++b) pixel |= uint32_t(data[i * bytes + b]) << (8 * b);
    uint8_t* out = &image->bgra[i * 4];
    if (luminance) {
      out[0] = out[1] = out[2] = Channel(pixel, format.red);
    } else {
      out[0] = Channel(pixel, format.blue);
      out[1] = Channel(pixel, format.green);
      out[2] = Channel(pixel, format.red);
    }
    out[3] = hasAlpha ? Channel(pixel, format.alpha) : 255;
  }
}

// For compressed data only the FourCC counts. For the rest, bits has to be one to four whole
// bytes, because LevelBytes and DecodeMasked divide it by 8 and a pixel is gathered in 32 bits.
bool Supported(const PixelFormat& format, std::string* error) {
  if (format.flags & kPixelFourCC) {
    if (format.fourCC == FourCC('D', 'X', 'T', '1') || format.fourCC == FourCC('D', 'X', 'T', '3') ||
        format.fourCC == FourCC('D', 'X', 'T', '5')) {
      return true;
    }
    *error = "unsupported DDS compression";
    return false;
  }
  if (!(format.flags & (kPixelRGB | kPixelLuminance)) ||
      (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32)) {
    *error = "unsupported DDS pixel format";
    return false;
  }
  return true;
}

}  // namespace

bool DecodeDDS(const uint8_t* data, size_t size, LoadedImage* image, std::string* error) {
  // The size test comes first so that the header reads here and below stay inside the data.
  if (size < 4 + kHeaderSize || Read32(data) != kMagic) {
    *error = "not a DDS file";
    return false;
  }
  const uint8_t* header = data + 4;
  if (Read32(header) != kHeaderSize || Read32(header + 72) != kPixelFormatSize) {
    *error = "corrupt DDS header";
    return false;
  }
  uint32_t flags = Read32(header + 4);
  uint32_t height = Read32(header + 8), width = Read32(header + 12);
  uint32_t mips = (flags & kFlagMipMapCount) ? Read32(header + 24) : 1;
  PixelFormat format{Read32(header + 76), Read32(header + 80), Read32(header + 84),
                     Read32(header + 88), Read32(header + 92), Read32(header + 96),
                     Read32(header + 100)};
  uint32_t caps2 = Read32(header + 108);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) {
    *error = "bad DDS image size";
    return false;
  }
  if (!Supported(format, error)) return false;
  mips = std::clamp(mips, 1u, kMaxMipLevels);
  uint32_t full = 1;
  // Counts the levels down to 1x1: a 256x64 image has 9. The header's count is cut to that, and a
  // count of 0 has already become 1.
  for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++full;
  mips = std::min(mips, full);
  bool cube = (caps2 & kCaps2Cube) != 0;
  if (cube && (caps2 & kCaps2AllFaces) != kCaps2AllFaces) {
    *error = "DDS cube map without all six faces";
    return false;
  }
  if (cube && width != height) {
    *error = "DDS cube map with faces that are not square";
    return false;
  }
  image->fileFormat = D3DXIFF_DDS;
  image->cube = cube;
  image->mipLevels = mips;
  image->faces.assign(cube ? 6 : 1, {});
  size_t offset = 4 + kHeaderSize;
  // Each face is stored with its whole mip chain before the next face begins. On truncated data
  // the levels read so far stay in image, so its contents count only when the result is true.
  for (auto& face : image->faces) {
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < mips; ++level) {
      size_t bytes = LevelBytes(format, w, h);
      // Compared by subtraction, so that offset + bytes can't overflow; testing offset first keeps
      // size - offset from wrapping.
      if (offset > size || bytes > size - offset) {
        *error = "truncated DDS data";
        return false;
      }
      Image levelImage;
      levelImage.width = w;
      levelImage.height = h;
      levelImage.bgra.assign(size_t(w) * h * 4, 0);
      if (format.flags & kPixelFourCC) {
        DecodeCompressed(format, data + offset, &levelImage);
      } else {
        DecodeMasked(format, data + offset, &levelImage);
      }
      face.push_back(std::move(levelImage));
      offset += bytes;
      // The sides stop at 1 separately: 8x2 goes to 4x1, 2x1, then 1x1.
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
  }
  return true;
}

}  // namespace d3dx9
