/*
 * Carries the display settings between XML and a plain struct, and turns them into Direct3D
 * present parameters. The module reads the file first, then checks the resolution, and builds the
 * parameters only from settings that passed.
 */
#include "graphics/GraphicsSettings.h"

#include <utility>

using namespace d3d9;

namespace {

constexpr uint32_t kTrueColorDepth = 32;

}  // namespace

void GraphicsSettings::WriteXML(XMLWriter& writer) {
  writer.Write("Fullscreen", Fullscreen);
  writer.Write("VSync", VSync);
  writer.Write("ColorDepth", ColorDepth);
  writer.Write("ResolutionWidth", ResolutionWidth);
  writer.Write("ResolutionHeight", ResolutionHeight);
  writer.Write("RefreshRate", RefreshRate);
  writer.Write("HardwareVertexProcessing", HardwareVertexProcessing);
  // The spelling is the key in the file and must stay the same here and in ReadXML.
  writer.Write("UseMangedResources", UseMangedResources);
  writer.Write("UseMipMapping", UseMipMapping);
  writer.Write("DefaultPost", DefaultPost);
  writer.Write("ShowFPS", ShowFPS);
  writer.Write("Simple", Simple);
  writer.Write("ConsoleBackground", ConsoleBackground);
}

void GraphicsSettings::ReadXML(XMLReader& reader) {
  reader.Read("Fullscreen", Fullscreen);
  reader.Read("VSync", VSync);
  reader.Read("ColorDepth", ColorDepth);
  reader.Read("ResolutionWidth", ResolutionWidth);
  reader.Read("ResolutionHeight", ResolutionHeight);
  reader.Read("RefreshRate", RefreshRate);
  reader.Read("HardwareVertexProcessing", HardwareVertexProcessing);
  reader.Read("UseMangedResources", UseMangedResources);
  reader.Read("UseMipMapping", UseMipMapping);
  reader.Read("DefaultPost", DefaultPost);
  reader.Read("ShowFPS", ShowFPS);
  reader.Read("Simple", Simple);
  reader.Read("ConsoleBackground", ConsoleBackground);
}

GraphicsSettings ReadGraphicsSettings(const std::string& file) {
  GraphicsSettings settings;
  XMLReader reader;
  reader.Open(file);
  reader.Serialize(settings);
  reader.Close();
  return settings;
}

std::string CheckResolution(const GraphicsSettings& settings, const std::string& file) {
  const std::pair<const char*, uint32_t> sides[] = {{"ResolutionWidth", settings.ResolutionWidth},
                                                    {"ResolutionHeight", settings.ResolutionHeight}};
  for (const auto& [key, value] : sides) {
    // Both ends are allowed: 1 and 16384 pass, 0 and 16385 do not. Zero needs refusing because
    // Direct3D would take it, for a windowed device, as the size of the window. Width is tested
    // first, and only the first bad side is reported.
    if (value == 0 || value > kMaxResolution) {
      return std::string(key) + " " + std::to_string(value) + " is not between 1 and " +
             std::to_string(kMaxResolution) + "\nIn file " + file;
    }
  }
  return std::string();
}

D3DPRESENT_PARAMETERS BuildPresentParameters(const GraphicsSettings& settings,
                                             win32::HWND window) {
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = settings.ResolutionWidth;
  parameters.BackBufferHeight = settings.ResolutionHeight;
  // A depth other than 32, such as 24, ends up as the 16-bit format.
  parameters.BackBufferFormat =
      settings.ColorDepth == kTrueColorDepth ? D3DFMT_A8R8G8B8 : D3DFMT_R5G6B5;
  parameters.BackBufferCount = 1;
  parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
  parameters.MultiSampleQuality = 0;
  // Discard leaves the back buffer's contents undefined after Present, so a frame cannot build on
  // the one before.
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window;
  parameters.Windowed = settings.Fullscreen ? 0 : 1;
  parameters.EnableAutoDepthStencil = 1;
  // The 8 stencil bits are needed by the frame's stencil clears, which fail on a depth format
  // without them.
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.Flags = 0;
  // Direct3D requires a refresh rate of 0 for a windowed device.
  parameters.FullScreen_RefreshRateInHz = settings.Fullscreen ? settings.RefreshRate : 0;
  // The default interval waits for the vertical retrace; immediate presents without waiting.
  parameters.PresentationInterval =
      settings.VSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  return parameters;
}
