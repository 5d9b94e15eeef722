// Image files into decoded images; resampling and pixel conversion.

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/d3dx9/Image.h"
#include "platform/win32/Files.h"

namespace d3dx9 {
namespace {

// SetLoadError replaces this text and D3DXGetLastLoadError hands out a reference to it, so what a
// caller reads through that reference changes with the next SetLoadError. LoadImageFile does not
// touch it: it reports through its own error parameter.
std::string gLastLoadError;

// Judges by the leading bytes alone. No signature is tested for TGA, so it is the answer for
// whatever matches nothing else, including other kinds of file the decoder accepts.
D3DXIMAGE_FILEFORMAT FormatOfBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N') {
    return D3DXIFF_PNG;
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return D3DXIFF_JPG;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return D3DXIFF_BMP;
  return D3DXIFF_TGA;
}

// Does no bounds check: the caller must know that at + 1 lies inside the data. Bytes 0x34 0x12
// give 0x1234.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 would
// not fit a signed int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The decoder reads a bitmap whose pixel data is cut short as if the rest
// were black: the file must hold all the rows its header promises.
bool BmpPixelsPresent(const std::vector<uint8_t>& bytes, std::string* error) {
  constexpr size_t kFileHeader = 14;
  constexpr uint32_t kCoreHeader = 12;  // 16-bit sizes, no compression
  constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  // 18 bytes are just enough for the two fields read next, the pixel offset at 10 and the info
  // header size at 14.
  if (bytes.size() < kFileHeader + 4) {
    *error = "truncated BMP header";
    return false;
  }
  const uint32_t pixelOffset = Le32(bytes, 10);
  const uint32_t infoSize = Le32(bytes, kFileHeader);
  // The end of the last field read below: 26 for the core header, whose depth is at 24, and 34 for
  // the others, whose compression is at 30.
  const size_t infoEnd = kFileHeader + (infoSize == kCoreHeader ? 12 : 20);
  if (bytes.size() < infoEnd) {
    *error = "truncated BMP header";
    return false;
  }
  uint64_t width, height, bits, compression;
  if (infoSize == kCoreHeader) {
    width = Le16(bytes, 18);
    height = Le16(bytes, 20);
    bits = Le16(bytes, 24);
    compression = kRgb;
  } else {
    // The sizes are signed here. They are widened to 64 bits before std::abs, since the lowest
    // 32-bit value has no positive counterpart in 32 bits.
    const auto signedWidth = int32_t(Le32(bytes, 18)), signedHeight = int32_t(Le32(bytes, 22));
    width = uint64_t(std::abs(int64_t(signedWidth)));
    height = uint64_t(std::abs(int64_t(signedHeight)));  // negative: rows top first
    bits = Le16(bytes, 28);
    compression = Le32(bytes, 30);
  }
  // Tested before the compression exit, so an oversized bitmap is refused whatever its
  // compression. The limit also keeps the products below far from overflowing.
  if (width > kMaxImageSide || height > kMaxImageSide) {
    *error = "bad image size";
    return false;
  }
  // Run-length data has no fixed size, nor have odd depths: the decoder
  // refuses both anyway.
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) return true;
  if (bits > 32) return true;
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, 12 bytes.
  const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
  // Summed in 64 bits, as the offset alone may come close to the 32-bit limit. With offset 54 and
  // two 12-byte rows the data ends at 78, and a file of exactly 78 bytes passes.
  const uint64_t end = uint64_t(pixelOffset) + rowBytes * height;
  if (end > bytes.size()) {
    *error = "truncated BMP: its pixel data ends at byte " + std::to_string(bytes.size()) + " of " +
             std::to_string(end);
    return false;
  }
  return true;
}

}  // namespace

const std::string& D3DXGetLastLoadError() { return gLastLoadError; }
void SetLoadError(const std::string& text) { gLastLoadError = text; }

// DDS data goes to DecodeDDS, which may fill several faces and levels; everything else goes
// through stb_image and yields one face with one level. On the stb_image path the image is written
// only once nothing can fail any more, so a failure there leaves it as it was.
bool LoadImageFile(const char* file, LoadedImage* image, std::string* error) {
  win32::WholeFile read = win32::ReadWholeFile(file ? file : "");
  if (!read) {
    *error = read.error;
    return false;
  }
  const std::vector<uint8_t>& bytes = read.bytes;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0) {
    return DecodeDDS(bytes.data(), bytes.size(), image, error);
  }
  // stb_image takes the length as an int, so a larger size would be mangled by the cast below.
  if (bytes.size() > size_t(INT32_MAX)) {
    *error = "the file is too large";
    return false;
  }
  if (FormatOfBytes(bytes) == D3DXIFF_BMP && !BmpPixelsPresent(bytes, error)) return false;
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for four channels whatever the file holds; channels receives the file's own
  // count and is not used. The pixels belong to stb_image, and each way out from here must free
  // them.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height,
                                          &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    *error = std::string("corrupt or unsupported image (") + (reason ? reason : "unknown") + ")";
    return false;
  }
  // The signs are tested before the casts, which would turn a negative size into a huge one.
  if (width <= 0 || height <= 0 || uint32_t(width) > kMaxImageSide ||
      uint32_t(height) > kMaxImageSide) {
    stbi_image_free(pixels);
    *error = "bad image size";
    return false;
  }
  Image top;
  top.width = uint32_t(width);
  top.height = uint32_t(height);
  top.bgra.resize(size_t(width) * size_t(height) * 4);
  // The decoder delivers R, G, B, A, so bytes 0 and 2 change places: opaque red 255, 0, 0, 255 is
  // stored as 0, 0, 255, 255.
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    top.bgra[i * 4 + 0] = pixels[i * 4 + 2];
    top.bgra[i * 4 + 1] = pixels[i * 4 + 1];
    top.bgra[i * 4 + 2] = pixels[i * 4 + 0];
    top.bgra[i * 4 + 3] = pixels[i * 4 + 3];
  }
  stbi_image_free(pixels);
  image->fileFormat = FormatOfBytes(bytes);
  image->cube = false;
  image->mipLevels = 1;
  // Drops faces left from an earlier load, so that faces[0][0], which Top() returns, is the new
  // picture.
  image->faces.assign(1, {});
  image->faces[0].push_back(std::move(top));
  return true;
}

// The rectangle's right and bottom are exclusive. It must hold at least one pixel and lie inside
// the source, since samples are clamped to the rectangle and not to the image. A zero width or
// height gives an image without pixels.
Image Resample(const Image& source, const win32::RECT& from, uint32_t width, uint32_t height) {
  Image out;
  out.width = width;
  out.height = height;
  out.bgra.assign(size_t(width) * height * 4, 0);
  float sourceWidth = float(from.right - from.left), sourceHeight = float(from.bottom - from.top);
  float scaleX = sourceWidth / float(width), scaleY = sourceHeight / float(height);
  // Clamping to the rectangle keeps pixels beside it from bleeding into the result's edges.
  auto clampX = [&](int x) { return uint32_t(std::clamp(x, int(from.left), int(from.right) - 1)); };
  auto clampY = [&](int y) { return uint32_t(std::clamp(y, int(from.top), int(from.bottom) - 1)); };
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      // Both axes must shrink or stay equal for the box; if either grows, both are interpolated.
      // At equal size the box is a single pixel, so the result is a plain copy.
      if (scaleX >= 1.0f && scaleY >= 1.0f) {
        // Box: every source pixel whose centre falls in the destination's.
        int x0 = from.left + int(std::floor(float(x) * scaleX));
        // At least one column is taken, which keeps n above zero. Shrinking 5 columns to 2 gives a
        // scale of 2.5: the first result covers columns 0 and 1, the second 2 to 4.
        int x1 = std::max(x0 + 1, from.left + int(std::floor(float(x + 1) * scaleX)));
        int y0 = from.top + int(std::floor(float(y) * scaleY));
        int y1 = std::max(y0 + 1, from.top + int(std::floor(float(y + 1) * scaleY)));
        int n = 0;
        for (int sy = y0; sy < y1; ++sy) {
          for (int sx = x0; sx < x1; ++sx) {
            const uint8_t* p = source.At(clampX(sx), clampY(sy));
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
            ++n;
          }
        }
        for (float& s : sum) s /= float(n);
      } else {
        // The half pixels line up centres instead of corners. Growing 2 columns to 4, x = 1 maps
        // to 0.25, three quarters of column 0 and one quarter of column 1.
        float fx = float(from.left) + (float(x) + 0.5f) * scaleX - 0.5f;
        float fy = float(from.top) + (float(y) + 0.5f) * scaleY - 0.5f;
        // Floor, not a cast, which would round towards zero: x = 0 in that example maps to -0.25,
        // giving ix = -1 and tx = 0.75, and both neighbours clamp to column 0.
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        float tx = fx - float(ix), ty = fy - float(iy);
        const uint8_t* p00 = source.At(clampX(ix), clampY(iy));
        const uint8_t* p10 = source.At(clampX(ix + 1), clampY(iy));
        const uint8_t* p01 = source.At(clampX(ix), clampY(iy + 1));
        const uint8_t* p11 = source.At(clampX(ix + 1), clampY(iy + 1));
        for (int c = 0; c < 4; ++c) {
          float top = float(p00[c]) * (1 - tx) + float(p10[c]) * tx;
          float bottom = float(p01[c]) * (1 - tx) + float(p11[c]) * tx;
          sum[c] = top * (1 - ty) + bottom * ty;
        }
      }
      uint8_t* q = out.At(x, y);
      for (int c = 0; c < 4; ++c) q[c] = uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
    }
  }
  return out;
}

// The caller provides room for count pixels of 4, 4, 3 or 2 bytes in the order of the cases. An
// unsupported format returns false with out untouched.
bool FromBGRA(const uint8_t* bgra, D3DFORMAT format, uint8_t* out, uint32_t count) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      std::memcpy(out, bgra, size_t(count) * 4);
      return true;
    case D3DFMT_X8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(out + i * 4, bgra + i * 4, 3);
        out[i * 4 + 3] = 255;
      }
      return true;
    case D3DFMT_R8G8B8:
      for (uint32_t i = 0; i < count; ++i) std::memcpy(out + i * 3, bgra + i * 4, 3);
      return true;
    case D3DFMT_R5G6B5:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bgra + i * 4;
        // The low bits are cut off, not rounded. B 255, G 128, R 64 become 31, 32 and 8, packed as
        // 0x441F and stored low byte first: 1F 44.
        uint16_t c = uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3));
        out[i * 2] = uint8_t(c & 0xFF);
        out[i * 2 + 1] = uint8_t(c >> 8);
      }
      return true;
    default:
      return false;
  }
}

// The reverse of FromBGRA. Formats that carry no alpha come out opaque, with 255 in the fourth
// byte.
bool ToBGRA(const uint8_t* in, D3DFORMAT format, uint8_t* bgra, uint32_t count) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      std::memcpy(bgra, in, size_t(count) * 4);
      return true;
    case D3DFMT_X8R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(bgra + i * 4, in + i * 4, 3);
        bgra[i * 4 + 3] = 255;
      }
      return true;
    case D3DFMT_R8G8B8:
      for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(bgra + i * 4, in + i * 3, 3);
        bgra[i * 4 + 3] = 255;
      }
      return true;
    case D3DFMT_R5G6B5:
      for (uint32_t i = 0; i < count; ++i) {
        uint16_t c = uint16_t(in[i * 2] | in[i * 2 + 1] << 8);
        // Scaling by 255 / 31 lets a full 31 reach 255, where a shift would stop at 248. The trip
        // through 16 bits is lossy: a red of 64 is packed as 8 and comes back as 65.
        bgra[i * 4 + 2] = uint8_t(((c >> 11) & 0x1F) * 255 / 31);
        bgra[i * 4 + 1] = uint8_t(((c >> 5) & 0x3F) * 255 / 63);
        bgra[i * 4 + 0] = uint8_t((c & 0x1F) * 255 / 31);
        bgra[i * 4 + 3] = 255;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace d3dx9
