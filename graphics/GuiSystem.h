#pragma once
// The GUI system: the 2D layer of the graphics module. It holds the GUI
// textures, three fonts, a sprite for text and a four-vertex buffer; it
// places rectangles on the screen and draws atlas cells, texel rectangles,
// full-screen quads and text; it keeps the widget components, sends them the
// mouse and draws them; it draws the cursor, the fade from black and a
// one-frame overlay, and owns the 256 x 256 mini-map render target.
//
// All drawing is in normalised device coordinates: view and projection are
// the identity and a world transform moves a unit quad into place.

#include <string>
#include <vector>

#include "graphics/Pixel.h"
#include "graphics/Texture.h"
#include "platform/d3dx9/D3DX9.h"
#include "zaxel/Color.h"
#include "zaxel/Rect.h"

class WidgetComp;

// The vertex of every GUI quad (flexible format 0x142, 24 bytes).
struct GuiVertex {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(GuiVertex) == 24);

class GuiSystem {
 public:
  // Which point of a rectangle its position names.
  enum Anchor : int32_t { kCentre = 0, kTopLeft = 1, kBottomRight = 2 };
  // The screen corner positions are measured from (any other value: the
  // top-left corner).
  static constexpr int32_t kFromBottomRight = 2;
  // The indices of SelectGuiTexture.
  enum GuiTexture : int32_t { kControls = 0, kIcons = 1, kBars = 2 };
  // The text modes of DrawText.
  enum TextMode : int32_t { kCentred = 0, kWrapped = 1 };
  static constexpr int32_t kFontCount = 3;
  static constexpr int32_t kMiniMapSize = 256;
  static constexpr int32_t kCursorCellSize = 64;
  static constexpr uint32_t kGuiFVF = 0x142;

  GuiSystem() = default;
  ~GuiSystem();
  GuiSystem(const GuiSystem&) = delete;
  GuiSystem& operator=(const GuiSystem&) = delete;

  void Init(d3d9::IDirect3DDevice9* device);
  // Mouse dispatch; before the scene.
  void Update();
  // Everything the GUI draws; after the scene.
  void Render();
  void OnLostDevice();
  void OnResetDevice();
  // Releases the fonts, the sprite and the vertex buffer.
  void Release();

  // True off the left, right (x 1024) or top edge, else over a widget.
  bool MouseOverGui();
  void SetCursor(int32_t icon) { mCursorIcon = icon; }
  int32_t GetCursor() const { return mCursorIcon; }
  void FadeIn();
  bool IsFading() const { return mFading; }
  float GetFadeAlpha() const { return mFadeAlpha; }
  // Shows the texture over everything for this frame only.
  void ShowOverlay(const TextureRef& texture);

  // Drawing into the mini-map target; the screen size is 256 x 256 until
  // the next Render.
  void BeginMiniMap();
  void EndMiniMap();
  TextureRef& GetMiniMapIcons() { return mMiniMapIcons; }
  TextureRef& GetIcons() { return mIcons; }

  // Only effective before Init.
  void SetConsoleBackgroundName(const std::string& name) { mConsoleBackgroundName = name; }
  const std::string& GetConsoleBackgroundName() const { return mConsoleBackgroundName; }
  TextureRef& GetConsoleBackground() { return mConsoleBackground; }
  // In pixels, as last refreshed.
  Pixel GetMousePosition() const { return mMousePosition; }
  void SetMousePosition(const Pixel& position) { mMousePosition = position; }

  // Buttons and icon cells send their commands only while this is on.
  bool CommandsEnabled() const { return mCommandsEnabled; }
  void SetCommandsEnabled(bool enabled) { mCommandsEnabled = enabled; }

  // ---- the widget components (in the order they got their owner) ----
  void AddWidgetComp(WidgetComp* comp) { mWidgetComps.push_back(comp); }
  // The last entry takes the place of the removed one.
  void RemoveWidgetComp(WidgetComp* comp);
  const std::vector<WidgetComp*>& GetWidgetComps() const { return mWidgetComps; }

  // ---- drawing primitives (GuiDrawing.cpp) ----
  void SetTexture(const TextureRef& texture);
  // 0 controls, 1 icons, 2 bars; any other index changes nothing.
  void SelectGuiTexture(int32_t index);
  // The rectangle in pixels of the current target; an anchor other than
  // 0, 1 or 2 leaves it unchanged.
  void ComputeScreenRect(int32_t anchor, int32_t corner, Rect& rect, const Pixel& position,
                         const Pixel& size) const;
  // Transforms that map the unit quads onto that rectangle.
  void SetWidgetTransform(int32_t corner, const Pixel& position, const Pixel& size);
  void SetTopLeftTransform(const Pixel& position, const Pixel& size);
  void SetRelativeTransform(float x, float y, float width, float height);
  // The placement of the next centred quad, in target-relative units.
  void DrawIcon(float centreX, float centreY, float width, float height);
  // One square cell of the bound texture (cells run row by row).
  void DrawQuad(int32_t cell, int32_t cellSize, int32_t anchor, const Color& color);
  void DrawQuadRect(int32_t anchor, const Rect& texels, const Color& color);
  // The whole bound texture over a target-sized quad with its top-left
  // corner at the pixel point.
  void DrawScreenQuad(int32_t x, int32_t y, const Color& color);
  // Mode 0 centred, mode 1 wrapped from the top-left; other modes and fonts
  // outside 0..2 draw nothing.
  void DrawText(int32_t font, int32_t mode, const Rect& rect, const Color& color, const std::string& text);
  void DrawTextAt(int32_t font, int32_t x, int32_t y, const Color& color, const std::string& text);
  // Font 0, 1 or 2 (what DrawText draws with), or null.
  d3dx9::ID3DXFont* GetFont(int32_t font) const {
    return font >= 0 && font < int32_t(mFonts.size()) ? mFonts[size_t(font)] : nullptr;
  }

  // The size of the current target in pixels.
  int32_t GetScreenWidth() const { return mScreenWidth; }
  int32_t GetScreenHeight() const { return mScreenHeight; }
  float GetTextureWidth() const { return mTextureWidth; }
  float GetTextureHeight() const { return mTextureHeight; }

 private:
  void WriteConfig();
  void LoadTextures();
  void CreateMiniMap();
  void CreateDeviceObjects();
  void RefreshScreenSize();
  void Set2DStates();
  void Restore3DStates();
  void DrawWidgets();
  void DrawCursor();
  void DrawFade();
  void DispatchMouse();
  void DrawCorners(int32_t anchor, float uL, float vT, float uR, float vB, const Color& color);
  void DrawVertices(const GuiVertex* vertices);

  bool mCommandsEnabled = false;
  std::vector<WidgetComp*> mWidgetComps;
  d3dx9::ID3DXSprite* mSprite = nullptr;
  Pixel mMousePosition{true, 10.0f, 10.0f};
  Pixel mCursorSize{true, 64.0f, 64.0f};
  int32_t mCursorIcon = 0;
  float mFadeAlpha = 0.0f;
  bool mFading = false;
  int32_t mScreenWidth = 0;
  int32_t mScreenHeight = 0;
  d3d9::IDirect3DDevice9* mDevice = nullptr;
  d3d9::IDirect3DSurface9* mMiniMapSurface = nullptr;
  d3d9::IDirect3DVertexBuffer9* mVertexBuffer = nullptr;
  std::string mConsoleBackgroundName;
  TextureRef mControls;
  TextureRef mWhite;
  TextureRef mIcons;
  TextureRef mMiniMapIcons;
  TextureRef mBars;
  TextureRef mConsoleBackground;
  TextureRef mOverlay;
  std::vector<d3dx9::ID3DXFont*> mFonts;
  float mTextureWidth = 512.0f;
  float mTextureHeight = 512.0f;
  bool mButtonLatch = false;
  bool mOverlayShown = false;
};
