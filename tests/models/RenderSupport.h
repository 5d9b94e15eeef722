#pragma once
// The engine with the real graphics module in the staged game folder, for
// the model rendering tests: frames through the message pump (so the fixed
// clock and the captures see their numbers), and the pixels of the back
// buffer or of a captured frame.

#include <stb_image.h>

#include <string>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/GraphicsHost.h"
#include "platform/win32/Win32.h"

namespace test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
};

// An RGB picture, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;

  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
  static Picture Load(const std::string& file) {
    Picture picture;
    int channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3);
    if (!data) return picture;
    picture.pixels.assign(data, data + size_t(picture.width) * size_t(picture.height) * 3);
    stbi_image_free(data);
    return picture;
  }
};

class RenderTest : public GraphicsHostTest {
 protected:
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      win32::PumpMessage();
      host->RunFrames(1);
    }
  }

  // The back buffer as the last frame left it.
  Picture BackBuffer() {
    using namespace d3d9;
    IDirect3DDevice9* device = graphics->GetDevice();
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                        &copy, nullptr);
    device->GetRenderTargetData(back, copy);
    Picture picture;
    picture.width = int(desc.Width);
    picture.height = int(desc.Height);
    for (size_t i = 0; i < size_t(desc.Width) * desc.Height; ++i) {
      const uint8_t* p = copy->Pixels().data() + i * 4;
      picture.pixels.insert(picture.pixels.end(), {p[2], p[1], p[0]});
    }
    copy->Release();
    back->Release();
    return picture;
  }

  // The pixel a world point lands on through the camera.
  static void ToScreen(Camera& camera, const Vector3& point, int width, int height, int* x,
                       int* y) {
    camera.Update();
    d3dx9::D3DXMATRIX all = camera.mView * camera.mProjection;
    d3dx9::D3DXVECTOR3 p(point.x, point.y, point.z), projected;
    d3dx9::D3DXVec3TransformCoord(&projected, &p, &all);
    *x = int((projected.x + 1.0f) / 2.0f * float(width));
    *y = int((1.0f - projected.y) / 2.0f * float(height));
  }
};

}  // namespace test
