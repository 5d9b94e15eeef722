// Textures, cube textures and surfaces.

#include <algorithm>
#include <cstring>

#include "platform/d3d9/Internal.h"

namespace d3d9 {

// Keeps textures as GL texture objects paired, where HasCPUCopy() holds, with a byte copy of every
// face and level. CreateTextureStorage sizes and allocates both sides, and has to succeed before
// anything is locked or uploaded. Locking hands out a pointer into the byte copy, and unlocking
// sends the level to GL unless the lock was read-only. 2D textures, cube textures and
// texture-level surfaces all go through LockImage and UnlockImage, so they share one locked flag
// per image. Image surfaces instead lock pixels of their own and make no GL calls here.
uint32_t FullMipCount(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  uint32_t size = std::max(width, height);
  while (size > 1) {
    size /= 2;
    ++levels;
  }
  return levels;
}

GLenum TextureStorage::FaceTarget(uint32_t face) const {
  // GL numbers the six cube face targets consecutively from positive X, so face 5 gives negative
  // Z.
  return type == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
}

TextureStorage::~TextureStorage() {
  // Storage that never got through creation has no name or core, and so nothing to delete.
  if (name && core) {
    core->MakeCurrent();
    // GL may hand the same number out again after deletion, so the core has to drop the name
    // first.
    core->ForgetTexture(name);
    glDeleteTextures(1, &name);
  }
}

// Sends the whole level, even when only a rectangle of it was locked. It writes into the GL image
// that CreateTextureStorage allocated, so the image's size must not change afterwards.
void TextureStorage::Upload(uint32_t face, uint32_t level) {
  FormatInfo info;
  if (!GetFormatInfo(format, &info) || !core) return;
  Image& image = At(face, level);
  core->MakeCurrent();
  core->BindTexture(0, target, name);
  // Rows are packed without padding. With GL's default alignment of 4, a row of 3 two-byte pixels
  // would be read as 8 bytes instead of 6, shearing the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0,
                  static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height),
                  info.format, info.type, image.pixels.empty() ? nullptr : image.pixels.data());
}

// The caller fills in type, format, size, levels, usage and pool beforehand. A false return comes
// before any GL call and leaves the storage as it was.
bool CreateTextureStorage(DeviceCore& core, TextureStorage& storage) {
  FormatInfo info;
  if (!GetFormatInfo(storage.format, &info) || storage.width == 0 || storage.height == 0 ||
      !core.FitsSurface(storage.width, storage.height)) {
    return false;
  }
  storage.core = &core;
  storage.target = storage.type == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  storage.faces = storage.type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  uint32_t full = FullMipCount(storage.width, storage.height);
  // Zero asks for the whole chain, and a longer request is cut to it: 256x64 halves from 256 down
  // to 1 in 8 steps, giving 9 levels.
  if (storage.levels == 0 || storage.levels > full) storage.levels = full;
  if (storage.IsRenderTarget()) storage.levels = 1;

  core.MakeCurrent();
  glGenTextures(1, &storage.name);
  core.BindTexture(0, storage.target, storage.name);
  glTexParameteri(storage.target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's default maximum level is far higher, so without this a shortened chain would count as
  // incomplete under mipmap filtering.
  glTexParameteri(storage.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(storage.levels - 1));
  // Makes shaders read alpha as 1, whatever the format supplies for it.
  if (info.opaque) glTexParameteri(storage.target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  storage.images.resize(static_cast<size_t>(storage.faces) * storage.levels);
  for (uint32_t face = 0; face < storage.faces; ++face) {
    uint32_t w = storage.width, h = storage.height;
    for (uint32_t level = 0; level < storage.levels; ++level) {
      TextureStorage::Image& image = storage.At(face, level);
      image.width = w;
      image.height = h;
      // Without a CPU copy the pixels stay empty, and the null passed below makes GL allocate the
      // level with undefined contents.
      if (storage.HasCPUCopy()) image.pixels.assign(size_t(w) * h * info.bytesPerPixel, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(storage.FaceTarget(face), static_cast<GLint>(level),
                   static_cast<GLint>(info.internalFormat), static_cast<GLsizei>(w),
                   static_cast<GLsizei>(h), 0, info.format, info.type,
                   image.pixels.empty() ? nullptr : image.pixels.data());
      // Each side stops at 1 on its own: 8x2 goes to 4x1, 2x1, then 1x1.
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
  }
  return true;
}

namespace {

// One level from the next larger by averaging 2x2 blocks (edges clamp).
void Downsample(const TextureStorage::Image& source, TextureStorage::Image& dest,
                uint32_t bytesPerPixel, bool signedBytes) {
  for (uint32_t y = 0; y < dest.height; ++y) {
    for (uint32_t x = 0; x < dest.width; ++x) {
      // The clamp matters once a side has shrunk to 1, where both samples fall on the same texel.
      // With an odd side the last column or row is left out: width 5 gives width 2, made from
      // columns 0 to 3.
      uint32_t x0 = std::min(2 * x, source.width - 1), x1 = std::min(2 * x + 1, source.width - 1);
      uint32_t y0 = std::min(2 * y, source.height - 1),
               y1 = std::min(2 * y + 1, source.height - 1);
      for (uint32_t c = 0; c < bytesPerPixel; ++c) {
        auto at = [&](uint32_t sx, uint32_t sy) {
          uint8_t byte = source.pixels[(size_t(sy) * source.width + sx) * bytesPerPixel + c];
          // Signed bytes must be widened with their sign: 0xFF and 0x01 are -1 and 1 and average
          // to 0, not 128.
          return signedBytes ? int(static_cast<int8_t>(byte)) : int(byte);
        };
        int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        // Adding 2 away from zero before the truncating division rounds halves outward: a sum of
        // 10 gives 3, and -10 gives -3. The result cannot leave the byte's range.
        dest.pixels[(size_t(y) * dest.width + x) * bytesPerPixel + c] =
            static_cast<uint8_t>((sum + (sum >= 0 ? 2 : -2)) / 4);
      }
    }
  }
}

}  // namespace

// Rebuilds the levels from firstLevel down and uploads each one. Level 0 is only ever a source, so
// a firstLevel of 0 acts as 1. The order must ascend, because each level is made from the one just
// written before it.
void BuildMipChain(TextureStorage& storage, uint32_t face, uint32_t firstLevel) {
  FormatInfo info;
  if (!GetFormatInfo(storage.format, &info) || !storage.HasCPUCopy()) return;
  // 16-bit packed formats are averaged as bytes only when they are V8U8.
  if (storage.format == D3DFMT_R5G6B5) return;
  for (uint32_t level = std::max(firstLevel, 1u); level < storage.levels; ++level) {
    Downsample(storage.At(face, level - 1), storage.At(face, level), info.bytesPerPixel,
               storage.format == D3DFMT_V8U8);
    storage.Upload(face, level);
  }
}

// ---- base texture ----

IDirect3DBaseTexture9::IDirect3DBaseTexture9(IDirect3DDevice9* device,
                                             std::unique_ptr<TextureStorage> storage)
    : Resource(device), mStorage(std::move(storage)) {}

IDirect3DBaseTexture9::~IDirect3DBaseTexture9() = default;

uint32_t IDirect3DBaseTexture9::GetLevelCount() const { return mStorage->levels; }
D3DRESOURCETYPE IDirect3DBaseTexture9::GetType() const { return mStorage->type; }

namespace {

HRESULT DescribeLevel(const TextureStorage& storage, uint32_t level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= storage.levels) return D3DERR_INVALIDCALL;
  // No face is needed, as all faces have the same level sizes. This relies on the first face's
  // levels coming first in the array.
  const TextureStorage::Image& image = storage.images[level];
  *desc = {storage.format, D3DRTYPE_SURFACE, storage.usage, storage.pool, image.width,
           image.height};
  return D3D_OK;
}

HRESULT LockImage(TextureStorage& storage, uint32_t face, uint32_t level, D3DLOCKED_RECT* locked,
                  const win32::RECT* rect, uint32_t flags) {
  if (!locked || face >= storage.faces || level >= storage.levels || !storage.HasCPUCopy()) {
    return D3DERR_INVALIDCALL;
  }
  // Images in the default pool can be locked only when the texture was created as dynamic.
  if (storage.pool == D3DPOOL_DEFAULT && !(storage.usage & D3DUSAGE_DYNAMIC)) {
    return D3DERR_INVALIDCALL;
  }
  TextureStorage::Image& image = storage.At(face, level);
  // One lock per image at a time, whichever texture or surface object took it.
  if (image.locked) return D3DERR_INVALIDCALL;
  uint32_t bpp = BytesPerPixel(storage.format);
  uint32_t x = 0, y = 0;
  if (rect) {
    // Empty, inverted or overhanging rectangles are refused, which also keeps negative values out
    // of the unsigned casts below.
    if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(image.width) ||
        rect->bottom > int32_t(image.height) || rect->left >= rect->right ||
        rect->top >= rect->bottom) {
      return D3DERR_INVALIDCALL;
    }
    x = uint32_t(rect->left);
    y = uint32_t(rect->top);
  }
  // The pitch is that of the full level even for a rectangle. With 64 pixels of 4 bytes, a
  // rectangle at left 8, top 2 gets pitch 256 and starts at byte (2 * 64 + 8) * 4 = 544.
  locked->Pitch = static_cast<int32_t>(image.width * bpp);
  locked->pBits = image.pixels.data() + (size_t(y) * image.width + x) * bpp;
  image.locked = true;
  image.lockedReadOnly = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

// Only this level is uploaded; smaller ones change only through BuildMipChain or locks of their
// own.
HRESULT UnlockImage(TextureStorage& storage, uint32_t face, uint32_t level) {
  if (face >= storage.faces || level >= storage.levels) return D3DERR_INVALIDCALL;
  TextureStorage::Image& image = storage.At(face, level);
  if (!image.locked) return D3DERR_INVALIDCALL;
  image.locked = false;
  if (!image.lockedReadOnly) storage.Upload(face, level);
  return D3D_OK;
}

}  // namespace

// ---- 2D textures ----

HRESULT IDirect3DTexture9::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
  return DescribeLevel(*mStorage, level, desc);
}

// Every call makes a new surface object, but all those for one level reach the same pixels and
// lock state.
HRESULT IDirect3DTexture9::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) {
  if (!surface || level >= mStorage->levels) return D3DERR_INVALIDCALL;
  auto* result = new IDirect3DSurface9(mDevice, IDirect3DSurface9::Kind::kTextureLevel);
  // Cannot fail, since the level was checked above.
  DescribeLevel(*mStorage, level, &result->mDesc);
  result->mContainer = this;
  result->mLevel = level;
  // The surface reads the texture's storage on each lock, so it keeps the texture alive until its
  // destructor releases this reference.
  AddRef();
  *surface = result;
  return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(uint32_t level, D3DLOCKED_RECT* locked,
                                    const win32::RECT* rect, uint32_t flags) {
  return LockImage(*mStorage, 0, level, locked, rect, flags);
}

HRESULT IDirect3DTexture9::UnlockRect(uint32_t level) { return UnlockImage(*mStorage, 0, level); }

// ---- cube textures ----

HRESULT IDirect3DCubeTexture9::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
  return DescribeLevel(*mStorage, level, desc);
}

HRESULT IDirect3DCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level,
                                                 IDirect3DSurface9** surface) {
  // Negative Z is the last face, so this bounds the face index before it is stored in the surface.
  if (!surface || face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= mStorage->levels) {
    return D3DERR_INVALIDCALL;
  }
  auto* result = new IDirect3DSurface9(mDevice, IDirect3DSurface9::Kind::kTextureLevel);
  DescribeLevel(*mStorage, level, &result->mDesc);
  result->mContainer = this;
  result->mFace = face;
  result->mLevel = level;
  AddRef();
  *surface = result;
  return D3D_OK;
}

HRESULT IDirect3DCubeTexture9::LockRect(D3DCUBEMAP_FACES face, uint32_t level,
                                        D3DLOCKED_RECT* locked, const win32::RECT* rect,
                                        uint32_t flags) {
  return LockImage(*mStorage, face, level, locked, rect, flags);
}

HRESULT IDirect3DCubeTexture9::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) {
  return UnlockImage(*mStorage, face, level);
}

// ---- surfaces ----

IDirect3DSurface9::IDirect3DSurface9(IDirect3DDevice9* device, Kind kind)
    : Resource(device), mKind(kind) {}

IDirect3DSurface9::~IDirect3DSurface9() {
  // May destroy the texture, if this surface held the last reference.
  if (mContainer) mContainer->Release();
}

uint32_t IDirect3DSurface9::Pitch() const { return mDesc.Width * BytesPerPixel(mDesc.Format); }

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = mDesc;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const win32::RECT* rect,
                                    uint32_t flags) {
  // The level's own checks and locked flag apply here, not mLocked.
  if (mKind == Kind::kTextureLevel) {
    return LockImage(mContainer->Storage(), mFace, mLevel, locked, rect, flags);
  }
  // Image surfaces have no pool check, and their flags are ignored: with no upload on unlock,
  // read-only makes no difference.
  if (mKind != Kind::kImage || !locked || mLocked) return D3DERR_INVALIDCALL;
  uint32_t bpp = BytesPerPixel(mDesc.Format);
  uint32_t x = 0, y = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(mDesc.Width) ||
        rect->bottom > int32_t(mDesc.Height) || rect->left >= rect->right ||
        rect->top >= rect->bottom) {
      return D3DERR_INVALIDCALL;
    }
    x = uint32_t(rect->left);
    y = uint32_t(rect->top);
  }
  locked->Pitch = static_cast<int32_t>(Pitch());
  locked->pBits = mPixels.data() + size_t(y) * Pitch() + size_t(x) * bpp;
  mLocked = true;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
  if (mKind == Kind::kTextureLevel) return UnlockImage(mContainer->Storage(), mFace, mLevel);
  // Unlocking without a matching lock is an error, as it is for texture levels.
  if (mKind != Kind::kImage || !mLocked) return D3DERR_INVALIDCALL;
  mLocked = false;
  return D3D_OK;
}

}  // namespace d3d9
