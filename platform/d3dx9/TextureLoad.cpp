// Textures, cube textures and surfaces from image files, and surfaces to
// image files.

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/Internal.h"
#include "platform/d3dx9/Image.h"

namespace d3dx9 {
namespace {

// The load error text is set on failure and emptied on success, so it describes the latest decode
// unless a caller sets its own message afterwards. A null name also reaches the loader and is
// shown as "(null)".
bool Decode(const char* file, LoadedImage* image) {
  std::string error;
  if (!LoadImageFile(file, image, &error)) {
    SetLoadError(std::string(file ? file : "(null)") + ": " + error);
    return false;
  }
  SetLoadError("");
  return true;
}

// Describes the decoded image rather than the created texture: the size is that of the file's top
// level even if the texture was scaled. A null info is allowed and skipped.
void FillInfo(const LoadedImage& image, D3DXIMAGE_INFO* info) {
  if (!info) return;
  *info = {image.Top().width, image.Top().height, 1, image.mipLevels, D3DFMT_A8R8G8B8,
           image.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE, image.fileFormat};
}

void ApplyColorKey(Image& image, D3DCOLOR key) {
  if (key == 0) return;
  // The key is ARGB while pixels are stored as B, G, R, A, so 0xFF102030 becomes 30 20 10 FF.
  // Alpha takes part in the match, so a pixel of the same colour with another alpha stays as it
  // is.
  uint8_t match[4] = {uint8_t(key & 0xFF), uint8_t((key >> 8) & 0xFF), uint8_t((key >> 16) & 0xFF),
                      uint8_t(key >> 24)};
  for (size_t i = 0; i + 4 <= image.bgra.size(); i += 4) {
    if (std::memcmp(&image.bgra[i], match, 4) == 0) std::memset(&image.bgra[i], 0, 4);
  }
}

// Writes the decoded levels of a face into the texture; the levels the
// file lacks are made from the ones above them.
bool FillFace(TextureStorage& storage, uint32_t face, const std::vector<Image>& levels) {
  uint32_t bpp = BytesPerPixel(storage.format);
  // A file with 1 level and a texture with 9 gives 1, leaving levels 1 to 8 to BuildMipChain; a
  // file with 9 and a texture with 1 also gives 1, and the extra file levels are ignored.
  uint32_t given = std::min<uint32_t>(uint32_t(levels.size()), storage.levels);
  for (uint32_t level = 0; level < given; ++level) {
    TextureStorage::Image& target = storage.At(face, level);
    const Image* source = &levels[level];
    Image resized;
    if (source->width != target.width || source->height != target.height) {
      resized = Resample(*source, win32::RECT{0, 0, int32_t(source->width), int32_t(source->height)},
                         target.width, target.height);
      source = &resized;
    }
    target.pixels.resize(size_t(target.width) * target.height * bpp);
    // A format that FromBGRA cannot produce ends the fill here; levels already done stay written.
    if (!FromBGRA(source->bgra.data(), storage.format, target.pixels.data(),
                  target.width * target.height)) {
      return false;
    }
    storage.Upload(face, level);
  }
  BuildMipChain(storage, face, given);
  return true;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileA(const char* file, D3DXIMAGE_INFO* info) {
  LoadedImage image;
  // The null check comes first, so a missing info neither decodes the file nor touches the load
  // error.
  if (!info || !Decode(file, &image)) return D3DERR_INVALIDCALL;
  FillInfo(image, info);
  return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height,
                          uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture) {
  if (!device) return D3DERR_INVALIDCALL;
  // In Direct3D 9 a level count of 0 asks for the full chain down to 1x1.
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, uint32_t size, uint32_t mipLevels,
                              uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture) {
  if (!device) return D3DERR_INVALIDCALL;
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  return device->CreateCubeTexture(size, mipLevels, usage, format, pool, texture, nullptr);
}

// Decodes, applies the colour key, creates and then fills, handing out the texture only when all
// of it worked. Past the argument check, a failure leaves the caller's pointer null and releases
// what was created.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, uint32_t width,
                                     uint32_t height, uint32_t mipLevels, uint32_t usage,
                                     D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                     uint32_t mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo, void* palette,
                                     IDirect3DTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  LoadedImage image;
  if (!Decode(file, &image)) return D3DERR_INVALIDCALL;
  if (image.cube) {
    SetLoadError(std::string(file) + ": a cube map is not a plain texture");
    return D3DERR_INVALIDCALL;
  }
  // Done before any scaling, because resampling blends colours and the exact match would then miss
  // pixels at the borders.
  for (Image& level : image.faces[0]) ApplyColorKey(level, colorKey);
  const Image& top = image.Top();
  // Both defaults and 0 take the file's size as it is, with no rounding to a power of two. A
  // different size makes FillFace resample.
  if (width == D3DX_DEFAULT || width == D3DX_DEFAULT_NONPOW2 || width == 0) width = top.width;
  if (height == D3DX_DEFAULT || height == D3DX_DEFAULT_NONPOW2 || height == 0) height = top.height;
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
  IDirect3DTexture9* result = nullptr;
  HRESULT hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, &result, nullptr);
  if (FAILED(hr)) {
    SetLoadError(std::string(file) + ": the texture cannot be made in that format");
    return hr;
  }
  // The render target test comes first, as it keeps FillFace from running on such storage.
  if (result->Storage().IsRenderTarget() ||
      !FillFace(result->Storage(), 0, image.faces[0])) {
    result->Release();
    SetLoadError(std::string(file) + ": the texture cannot be filled in that format");
    return D3DERR_INVALIDCALL;
  }
  FillInfo(image, sourceInfo);
  *texture = result;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                   IDirect3DTexture9** texture) {
  return D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                      0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                       IDirect3DCubeTexture9** texture) {
  if (!device || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  LoadedImage image;
  if (!Decode(file, &image)) return D3DERR_INVALIDCALL;
  if (!image.cube) {
    SetLoadError(std::string(file) + ": not a cube map");
    return D3DERR_INVALIDCALL;
  }
  IDirect3DCubeTexture9* result = nullptr;
  // A cube face is square, so the top level's width gives the edge. The 0 asks for a full mip
  // chain, whose missing levels FillFace builds.
  HRESULT hr = device->CreateCubeTexture(image.Top().width, 0, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, &result, nullptr);
  if (FAILED(hr)) return hr;
  for (uint32_t face = 0; face < 6; ++face) FillFace(result->Storage(), face, image.faces[face]);
  *texture = result;
  return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface9* surface, const void* palette,
                                 const win32::RECT* destRect, const char* file,
                                 const win32::RECT* sourceRect, uint32_t filter,
                                 D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo) {
  if (!surface) return D3DERR_INVALIDCALL;
  LoadedImage image;
  if (!Decode(file, &image)) return D3DERR_INVALIDCALL;
  // A copy, so the key changes only the pixels to be placed and not the decoded image.
  Image top = image.Top();
  ApplyColorKey(top, colorKey);
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  win32::RECT dest = destRect ? *destRect : win32::RECT{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
  // Right and bottom are cut to the surface, while a negative left or top is refused below: 0 to
  // 300 on a surface 256 wide becomes 0 to 256.
  dest.right = std::min(dest.right, int32_t(desc.Width));
  dest.bottom = std::min(dest.bottom, int32_t(desc.Height));
  win32::RECT from = sourceRect ? *sourceRect : win32::RECT{0, 0, int32_t(top.width), int32_t(top.height)};
  from.right = std::min(from.right, int32_t(top.width));
  from.bottom = std::min(from.bottom, int32_t(top.height));
  // Also catches rectangles that the clamping emptied, so the sizes below are at least 1 and the
  // unsigned conversion cannot wrap.
  if (dest.left < 0 || dest.top < 0 || dest.left >= dest.right || dest.top >= dest.bottom ||
      from.left < 0 || from.top < 0 || from.left >= from.right || from.top >= from.bottom) {
    return D3DERR_INVALIDCALL;
  }
  uint32_t destWidth = uint32_t(dest.right - dest.left), destHeight = uint32_t(dest.bottom - dest.top);
  Image placed;
  // The low byte holds the filter kind; the bits above it are modifiers that must not affect this
  // test.
  if ((filter & 0xFF) == D3DX_FILTER_NONE) {
    // Unscaled, into the top-left corner, clipped.
    placed.width = std::min(destWidth, uint32_t(from.right - from.left));
    placed.height = std::min(destHeight, uint32_t(from.bottom - from.top));
    placed.bgra.resize(size_t(placed.width) * placed.height * 4);
    for (uint32_t y = 0; y < placed.height; ++y) {
      std::memcpy(placed.At(0, y), top.At(uint32_t(from.left), uint32_t(from.top) + y),
                  size_t(placed.width) * 4);
    }
  } else {
    placed = Resample(top, from, destWidth, destHeight);
  }
  D3DLOCKED_RECT locked;
  if (FAILED(surface->LockRect(&locked, nullptr, 0))) return D3DERR_INVALIDCALL;
  uint32_t bpp = BytesPerPixel(desc.Format);
  bool converted = true;
  for (uint32_t y = 0; y < placed.height && converted; ++y) {
    // The whole surface is locked, so the rectangle's offset is added by hand: top 10, y 2, pitch
    // 1024, left 4 and 4 bytes per pixel give 12 * 1024 + 16 = 12304.
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(dest.top + int32_t(y)) * locked.Pitch +
                   size_t(dest.left) * bpp;
    converted = FromBGRA(placed.At(0, y), desc.Format, row, placed.width);
  }
  // Unlocked before the result is tested, so a failed conversion does not leave the surface
  // locked.
  surface->UnlockRect();
  if (!converted) return D3DERR_INVALIDCALL;
  FillInfo(image, sourceInfo);
  return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(const char* file, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const void* palette,
                               const win32::RECT* sourceRect) {
  if (!file || !surface || (format != D3DXIFF_BMP && format != D3DXIFF_PNG)) {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  Image pixels;
  pixels.width = desc.Width;
  pixels.height = desc.Height;
  pixels.bgra.resize(size_t(desc.Width) * desc.Height * 4);
  // Image surfaces and texture levels with a CPU copy are read through a lock; the rest are copied
  // out with GetRenderTargetData.
  bool lockable = surface->GetKind() == IDirect3DSurface9::Kind::kImage ||
                  (surface->GetKind() == IDirect3DSurface9::Kind::kTextureLevel &&
                   surface->Container()->Storage().HasCPUCopy());
  if (lockable) {
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
    bool converted = true;
    for (uint32_t y = 0; y < desc.Height && converted; ++y) {
      converted = ToBGRA(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                         desc.Format, pixels.At(0, y), desc.Width);
    }
    surface->UnlockRect();
    if (!converted) return D3DERR_INVALIDCALL;
  } else {
    IDirect3DDevice9* device = nullptr;
    surface->GetDevice(&device);
    IDirect3DSurface9* copy = nullptr;
    HRESULT hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(surface, copy);
    // A8R8G8B8 lies in memory as B, G, R, A, the order Image uses, so no conversion is needed. The
    // pixels must be taken before the copy is released.
    if (SUCCEEDED(hr)) pixels.bgra = copy->Pixels();
    if (copy) copy->Release();
    // GetDevice added a reference, which is returned on success and failure alike.
    device->Release();
    if (FAILED(hr)) return hr;
  }
  win32::RECT from = sourceRect ? *sourceRect : win32::RECT{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
  from.right = std::min(from.right, int32_t(desc.Width));
  from.bottom = std::min(from.bottom, int32_t(desc.Height));
  if (from.left < 0 || from.top < 0 || from.left >= from.right || from.top >= from.bottom) {
    return D3DERR_INVALIDCALL;
  }
  int width = from.right - from.left, height = from.bottom - from.top;
  // BMP is written without alpha, PNG keeps it.
  int channels = format == D3DXIFF_BMP ? 3 : 4;
  std::vector<uint8_t> out(size_t(width) * size_t(height) * size_t(channels));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = pixels.At(uint32_t(from.left + x), uint32_t(from.top + y));
      // Rows are packed without padding: at width 64 with 4 channels, pixel 3 of row 2 starts at
      // (2 * 64 + 3) * 4 = 524.
      uint8_t* q = &out[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
      // The stb writers expect red first, so blue and red trade places: B 10, G 20, R 30 becomes
      // 30, 20, 10.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      if (channels == 4) q[3] = p[3];
    }
  }
  int written = format == D3DXIFF_BMP
                    ? stbi_write_bmp(file, width, height, channels, out.data())
                    : stbi_write_png(file, width, height, channels, out.data(), width * channels);
  return written ? D3D_OK : E_FAIL;
}

}  // namespace d3dx9
