// ZAXEL_CAPTURE: the back buffer of chosen frames as PNG files.

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3d9/Internal.h"

namespace d3d9 {

// Frames by number (ZAXEL_CAPTURE_FRAMES) and by name (asked for by the
// input script, taken in the frame they were asked in).
void IDirect3DDevice9::CaptureIfAsked() {
  DeviceCore& core = *mCore;
  if (core.captureFolder.empty()) return;
  uint64_t frame = win32::GetFrameNumber();
  if (std::find(core.captureFrames.begin(), core.captureFrames.end(), frame) !=
      core.captureFrames.end()) {
    WriteCapture("frame_" + std::to_string(frame));
  }
  std::string named;
  while (win32::TakeCaptureRequest(&named)) WriteCapture(named);
}

void IDirect3DDevice9::WriteCapture(const std::string& name) {
  DeviceCore& core = *mCore;
  std::error_code error;
  std::filesystem::create_directories(core.captureFolder, error);
  // The device holds the back buffer's sides to what GL can make.
  int width = int(core.backWidth), height = int(core.backHeight);
  std::vector<uint8_t> pixels(size_t(core.backWidth) * core.backHeight * 3);
  core.BindFramebuffer(core.backFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The back buffer holds the top row first, as PNG wants it.
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::string file = core.captureFolder + "/" + name + ".png";
  if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3)) {
    std::fprintf(stderr, "d3d9: could not write the capture %s\n", file.c_str());
  }
}

}  // namespace d3d9
