#pragma once
// The GUI system: the 2D layer of the graphics module (widgets, cursor,
// text, the mini-map target). Here: the calls the graphics module's
// start-up and frame make, and the mouse position the pick ray reads.

#include <string>

#include "platform/d3d9/D3D9.h"

// A position or size, in pixels or in fractions of the screen.
struct Pixel {
  bool Pixel = true;
  float X = 0.0f;
  float Y = 0.0f;
};

class GuiSystem {
 public:
  GuiSystem() = default;

  void Init(d3d9::IDirect3DDevice9* device);
  // Mouse dispatch; before the scene.
  void Update();
  // Everything the GUI draws; after the scene.
  void Render();
  void OnLostDevice();
  void OnResetDevice();
  void Release();

  // Only effective before Init.
  void SetConsoleBackgroundName(const std::string& name) { mConsoleBackgroundName = name; }
  const std::string& GetConsoleBackgroundName() const { return mConsoleBackgroundName; }
  // In pixels, as last refreshed.
  Pixel GetMousePosition() const { return mMousePosition; }
  void SetMousePosition(const Pixel& position) { mMousePosition = position; }

 private:
  std::string mConsoleBackgroundName;
  Pixel mMousePosition{true, 10.0f, 10.0f};
};
