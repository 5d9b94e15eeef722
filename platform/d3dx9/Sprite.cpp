// The sprite: screen-space textured rectangles, with the device states it
// needs saved at Begin and put back at End.

#include "platform/d3dx9/D3DX9.h"
#include "platform/d3dx9/ScreenStates.h"

namespace d3dx9 {

struct ID3DXSprite::Saved {
  ScreenStates states;
};

ID3DXSprite::ID3DXSprite(IDirect3DDevice9* device) : mDevice(device) { mDevice->AddRef(); }

ID3DXSprite::~ID3DXSprite() {
  // Ending an open batch restores the device first, while mSaved and the device reference still
  // exist.
  if (mBegun) End();
  delete mSaved;
  mDevice->Release();
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  if (!device || !sprite) return D3DERR_INVALIDCALL;
  *sprite = new ID3DXSprite(device);
  return D3D_OK;
}

HRESULT ID3DXSprite::Begin(uint32_t flags) {
  // A nested Begin would record the sprite's own states as the old ones, so End could no longer
  // restore the caller's.
  if (mBegun) return D3DERR_INVALIDCALL;
  if (!mSaved) mSaved = new Saved();
  mFlags = flags;
  mSaved->states.Enter(mDevice, (flags & D3DXSPRITE_ALPHABLEND) != 0,
                       !(flags & D3DXSPRITE_DONOTSAVESTATE));
  mBegun = true;
  return D3D_OK;
}

HRESULT ID3DXSprite::End() {
  if (!mBegun) return D3DERR_INVALIDCALL;
  mSaved->states.Leave();
  mBegun = false;
  return D3D_OK;
}

HRESULT ID3DXSprite::Draw(IDirect3DTexture9* texture, const win32::RECT* sourceRect,
                          const D3DXVECTOR3* center, const D3DXVECTOR3* position, D3DCOLOR color) {
  if (!mBegun || !texture) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  win32::RECT source =
      sourceRect ? *sourceRect : win32::RECT{0, 0, int32_t(desc.Width), int32_t(desc.Height)};
  // The center is a point in source pixels that lands on position: position 100 and center 16 put
  // the left edge at 84.
  float x = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
  float y = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
  float w = float(source.right - source.left), h = float(source.bottom - source.top);
  float u0 = float(source.left) / float(desc.Width), u1 = float(source.right) / float(desc.Width);
  float v0 = float(source.top) / float(desc.Height), v1 = float(source.bottom) / float(desc.Height);
  // Direct3D 9 puts pixel centres at whole coordinates, so the quad shifts by half a pixel to map
  // texels one to one: x 10 and w 32 give edges 9.5 and 41.5, covering pixels 10 to 41. The
  // corners run top-left, top-right, bottom-left, bottom-right, as a two-triangle strip needs.
  ScreenVertex quad[4] = {
      {x - 0.5f, y - 0.5f, 0.0f, 1.0f, color, u0, v0},
      {x + w - 0.5f, y - 0.5f, 0.0f, 1.0f, color, u1, v0},
      {x - 0.5f, y + h - 0.5f, 0.0f, 1.0f, color, u0, v1},
      {x + w - 0.5f, y + h - 0.5f, 0.0f, 1.0f, color, u1, v1},
  };
  mDevice->SetTexture(0, texture);
  mDevice->SetFVF(kScreenVertexFVF);
  return mDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

}  // namespace d3dx9
