#pragma once
// The display settings of Config/Graphics.xml and the present parameters
// the device is made with.

#include <cstdint>
#include <string>

#include "platform/d3d9/D3D9.h"
#include "zaxel/XMLLoader.h"

struct GraphicsSettings : Serializable {
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  bool Fullscreen = false;
  bool VSync = true;
  uint32_t ColorDepth = 32;
  uint32_t ResolutionWidth = 1024;
  uint32_t ResolutionHeight = 768;
  uint32_t RefreshRate = 60;
  bool HardwareVertexProcessing = true;
  bool UseMangedResources = true;  // read; changes nothing
  bool UseMipMapping = true;       // read; changes nothing
  std::string DefaultPost;         // read; changes nothing
  bool ShowFPS = false;
  bool Simple = false;
  std::string ConsoleBackground;
};

// The "serializable" element of the file (there are no defaults: the file
// holds every value).
GraphicsSettings ReadGraphicsSettings(const std::string& file);

// The largest side of a back buffer the module makes a device with.
constexpr uint32_t kMaxResolution = 16384;

// Empty when both sides of the resolution are 1 to kMaxResolution;
// otherwise what is wrong, naming the setting, its value and the file. Such
// a resolution ends the module's start.
std::string CheckResolution(const GraphicsSettings& settings, const std::string& file);

// Every field zeroed first. The refresh rate goes to full-screen devices
// only: a windowed device is given 0.
d3d9::D3DPRESENT_PARAMETERS BuildPresentParameters(const GraphicsSettings& settings,
                                                   win32::HWND window);
