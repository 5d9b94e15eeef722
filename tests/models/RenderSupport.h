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
#include "support/BackBuffer.h"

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
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> words = test::ReadBackBuffer(graphics->GetDevice(), &width, &height);
    Picture picture;
    picture.width = int(width);
    picture.height = int(height);
    for (uint32_t word : words) {
      picture.pixels.insert(picture.pixels.end(),
                            {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)});
    }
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
