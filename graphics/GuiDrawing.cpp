// The GUI system's drawing primitives: textures, screen rectangles, the
// widget transforms, atlas cells, texel rectangles, full-screen quads and
// text. Float-to-integer conversions truncate toward zero.

#include <cmath>
#include <cstring>

#include "graphics/GuiSystem.h"

using namespace d3dx9;

namespace {

// The corners of the unit quad of each anchor (y upwards), in strip order.
struct Corner {
  // Positions before the world transform, which scales and moves them.
  float x, y;
};
// Indexed directly by the anchor value, so the rows must keep the order of the anchor constants.
// The first row surrounds the origin, the second runs right and down from it, the third left and
// up. Each row goes lower left, upper left, lower right, upper right, the order in which
// DrawCorners assigns texture coordinates.
constexpr Corner kAnchorCorners[3][4] = {
    {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}},
    {{0.0f, -1.0f}, {0.0f, 0.0f}, {1.0f, -1.0f}, {1.0f, 0.0f}},
    {{-1.0f, 0.0f}, {-1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}},
};

// Truncation toward zero; values from layout files far off any screen are
// held to a range whose sums cannot overflow, and NaN gives 0.
int32_t Truncate(float value) {
  constexpr float kLimit = float(1 << 24);
  // Has to come before the clamp: fmin ignores a NaN argument, so NaN would otherwise come out as
  // kLimit.
  if (!(value == value)) return 0;
  return int32_t(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

// Guards the index into kAnchorCorners.
bool IsAnchor(int32_t anchor) {
  return anchor >= GuiSystem::kCentre && anchor <= GuiSystem::kBottomRight;
}

// With both matrices at identity, the world matrix alone takes vertices to clip space, where x and
// y run from -1 to 1 and y points up.
void SetIdentityViewAndProjection(IDirect3DDevice9* device) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
}

// Scales first and translates second, so the offset is in clip units and is not itself scaled.
void SetScaleAndTranslation(IDirect3DDevice9* device, float sx, float sy, float tx, float ty) {
  D3DXMATRIX scaling, translation, world;
  D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
  D3DXMatrixTranslation(&translation, tx, ty, 0.0f);
  D3DXMatrixMultiply(&world, &scaling, &translation);
  device->SetTransform(D3DTS_WORLD, &world);
}

}  // namespace

// The size is recorded even without a device. DrawQuad and DrawQuadRect divide by it, so the
// texture must be chosen before either is called.
void GuiSystem::SetTexture(const TextureRef& texture) {
  if (mDevice) texture.Apply(0, mDevice);
  mTextureWidth = float(texture.GetWidth());
  mTextureHeight = float(texture.GetHeight());
}

void GuiSystem::SelectGuiTexture(int32_t index) {
  switch (index) {
    case kControls:
      SetTexture(mControls);
      break;
    case kIcons:
      SetTexture(mIcons);
      break;
    case kBars:
      SetTexture(mBars);
      break;
    default:
      // An unknown index keeps the previous texture and its size.
      break;
  }
}

void GuiSystem::ComputeScreenRect(int32_t anchor, int32_t corner, Rect& rect, const Pixel& position,
                                  const Pixel& size) const {
  // Worked example: on an 800 by 600 screen, a relative position (0.25, 0.5) from the top left
  // gives px 200 and py 300. A relative size (0.5, 0.5) gives 400 by 300, and the centre anchor
  // then yields the rectangle 0, 150, 400, 450.
  const float w = float(mScreenWidth), h = float(mScreenHeight);
  bool fromBottomRight = corner == kFromBottomRight;
  int32_t px = 0, py = 0;
  if (!position.Pixel) {
    px = Truncate(fromBottomRight ? (1.0f - position.X) * w : w * position.X);
    py = Truncate(fromBottomRight ? (1.0f - position.Y) * h : h * position.Y);
  } else if (fromBottomRight) {
    px = mScreenWidth - Truncate(position.X);
    py = mScreenHeight - Truncate(position.Y);
  } else {
    px = Truncate(position.X);
    py = Truncate(position.Y);
  }
  int32_t width = size.Pixel ? Truncate(size.X) : Truncate(w * size.X);
  int32_t height = size.Pixel ? Truncate(size.Y) : Truncate(h * size.Y);
  switch (anchor) {
    case kCentre:
      // Integer halves: an odd width of 5 gives a rectangle 4 pixels wide.
      rect = {px - width / 2, py - height / 2, px + width / 2, py + height / 2};
      break;
    case kTopLeft:
      rect = {px, py, px + width, py + height};
      break;
    case kBottomRight:
      rect = {px - width, py - height, px, py};
      break;
    // An unknown anchor leaves the caller's rectangle as it was.
    default:
      break;
  }
}

void GuiSystem::SetWidgetTransform(int32_t corner, const Pixel& position, const Pixel& size) {
  if (!mDevice) return;
  const float w = float(mScreenWidth), h = float(mScreenHeight);
  // Clip space is 2 units across, hence the factor 2: 200 pixels on a screen 800 wide give 0.5, a
  // quarter of the width.
  float sx = size.Pixel ? 2.0f * size.X / w : 2.0f * size.X;
  float sy = size.Pixel ? 2.0f * size.Y / h : 2.0f * size.Y;
  float x = position.Pixel ? position.X / w : position.X;
  float y = position.Pixel ? position.Y / h : position.Y;
  // Screen y grows downward and clip y upward, so y is flipped: 0 becomes 1, the top edge.
  float tx = 2.0f * x - 1.0f, ty = 1.0f - 2.0f * y;
  if (corner == kFromBottomRight) {
    // Measured inward from the right and bottom edges: x 0.25 gives 0.5, three quarters of the way
    // across, which agrees with ComputeScreenRect.
    tx = 1.0f - 2.0f * x;
    ty = 2.0f * y - 1.0f;
  }
  SetIdentityViewAndProjection(mDevice);
  SetScaleAndTranslation(mDevice, sx, sy, tx, ty);
}

void GuiSystem::SetTopLeftTransform(const Pixel& position, const Pixel& size) {
  SetWidgetTransform(0, position, size);
}

void GuiSystem::SetRelativeTransform(float x, float y, float width, float height) {
  SetWidgetTransform(0, Pixel{false, x, y}, Pixel{false, width, height});
}

void GuiSystem::DrawIcon(float centreX, float centreY, float width, float height) {
  SetRelativeTransform(centreX, centreY, width, height);
}

// Callers have already checked mDevice and set the vertex format. All quads share one buffer with
// room for exactly four vertices, and each call overwrites it. If the lock fails, the quad is
// dropped.
void GuiSystem::DrawVertices(const GuiVertex* vertices) {
  if (!mVertexBuffer) return;
  void* data = nullptr;
  if (FAILED(mVertexBuffer->Lock(0, 0, &data, 0))) return;
  std::memcpy(data, vertices, 4 * sizeof(GuiVertex));
  mVertexBuffer->Unlock();
  mDevice->SetStreamSource(0, mVertexBuffer, 0, sizeof(GuiVertex));
  mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

// The top of the texel area lies at the top of the quad.
void GuiSystem::DrawCorners(int32_t anchor, float uL, float vT, float uR, float vB,
                            const Color& color) {
  if (!mDevice || !IsAnchor(anchor)) return;
  mDevice->SetFVF(kGuiFVF);
  const Corner* c = kAnchorCorners[anchor];
  uint32_t argb = color.ToARGB();
  const GuiVertex vertices[4] = {{c[0].x, c[0].y, 0.0f, argb, uL, vB},
                                 {c[1].x, c[1].y, 0.0f, argb, uL, vT},
                                 {c[2].x, c[2].y, 0.0f, argb, uR, vB},
                                 {c[3].x, c[3].y, 0.0f, argb, uR, vT}};
  DrawVertices(vertices);
}

// Wide arithmetic: cells and sizes come from layout files.
void GuiSystem::DrawQuad(int32_t cell, int32_t cellSize, int32_t anchor, const Color& color) {
  int64_t textureWidth = int64_t(mTextureWidth);
  // A width of zero would make the division and remainder below undefined.
  if (textureWidth <= 0) return;
  // Cells are counted along a row and then downward. With a 256 by 256 texture and cells of 64,
  // cell 5 has offset 320, so x is 64 and y is 64, and u and v both run from 0.25 to 0.5. The
  // texture width must be a multiple of the cell size, or cells run past the right edge.
  int64_t offset = int64_t(cell) * int64_t(cellSize);
  int64_t x = offset % textureWidth;
  int64_t y = (offset / textureWidth) * int64_t(cellSize);
  float uL = float(x) / mTextureWidth, uR = float(x + cellSize) / mTextureWidth;
  float vT = float(y) / mTextureHeight, vB = float(y + cellSize) / mTextureHeight;
  DrawCorners(anchor, uL, vT, uR, vB, color);
}

void GuiSystem::DrawQuadRect(int32_t anchor, const Rect& texels, const Color& color) {
  DrawCorners(anchor, float(texels.left) / mTextureWidth, float(texels.top) / mTextureHeight,
              float(texels.right) / mTextureWidth, float(texels.bottom) / mTextureHeight, color);
}

// The quad is as large as the screen, and x and y shift its top left corner in pixels: (0, 0)
// covers the screen exactly, while x 400 on a width of 800 starts it at the middle.
void GuiSystem::DrawScreenQuad(int32_t x, int32_t y, const Color& color) {
  if (!mDevice) return;
  SetIdentityViewAndProjection(mDevice);
  float tx = 2.0f * float(x) / float(mScreenWidth) - 1.0f;
  float ty = 1.0f - 2.0f * float(y) / float(mScreenHeight);
  SetScaleAndTranslation(mDevice, 1.0f, 1.0f, tx, ty);
  mDevice->SetFVF(kGuiFVF);
  uint32_t argb = color.ToARGB();
  const GuiVertex vertices[4] = {{0.0f, -2.0f, 0.0f, argb, 0.0f, 1.0f},
                                 {0.0f, 0.0f, 0.0f, argb, 0.0f, 0.0f},
                                 {2.0f, -2.0f, 0.0f, argb, 1.0f, 1.0f},
                                 {2.0f, 0.0f, 0.0f, argb, 1.0f, 0.0f}};
  DrawVertices(vertices);
}

void GuiSystem::DrawText(int32_t font, int32_t mode, const Rect& rect, const Color& color,
                         const std::string& text) {
  // A font whose creation failed is a null entry, and its text is skipped.
  if (font < 0 || font >= int32_t(mFonts.size()) || !mFonts[size_t(font)]) return;
  uint32_t format = 0;
  if (mode == kCentred) {
    format = DT_CENTER | DT_VCENTER;
  } else if (mode == kWrapped) {
    format = DT_WORDBREAK | DT_NOCLIP;
  } else {
    return;
  }
  win32::RECT area{rect.left, rect.top, rect.right, rect.bottom};
  // Without a sprite the font gets null and draws through one of its own.
  if (mSprite) mSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
  mFonts[size_t(font)]->DrawTextA(mSprite, text.c_str(), -1, &area, format, color.ToARGB());
  if (mSprite) mSprite->End();
}

void GuiSystem::DrawTextAt(int32_t font, int32_t x, int32_t y, const Color& color,
                           const std::string& text) {
  // A screen coordinate, not a width: text starting at x 800 wraps after 200 pixels. The kWrapped
  // mode does not clip, so the lower edge cuts nothing off.
  constexpr int32_t kFarEdge = 1000;
  DrawText(font, kWrapped, Rect{x, y, kFarEdge, kFarEdge}, color, text);
}
