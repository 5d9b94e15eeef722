// The GUI system's life cycle, its frame (widgets, cursor, fade, overlay),
// the mouse dispatch to the widget components, the hit test and the
// mini-map target. The drawing primitives are in GuiDrawing.cpp.

#include "graphics/GuiSystem.h"

#include <algorithm>

#include "graphics/GraphicsZaxel.h"
#include "graphics/WidgetComp.h"
#include "io/IOZaxel.h"
#include "zaxel/Assert.h"
#include "zaxel/Console.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZaxelTemplates.h"

using namespace d3dx9;

namespace {

const char kConfigFile[] = "GUI/Config.xml";
const char kWhiteTexture[] = "Textures/white.bmp";
const char kMiniMapName[] = "MiniMap";
constexpr float kFadeStep = 0.01f;
// Where the hit test says the mouse is off the GUI's area, whatever the
// screen width.
constexpr float kGuiRightEdge = 1024.0f;
// Room for one quad, the amount DrawVertices copies each time.
constexpr uint32_t kVertexBufferBytes = 4 * sizeof(GuiVertex);
constexpr uint32_t kBoldWeight = 700;
constexpr uint32_t kDefaultCharset = 1;

struct FontFace {
  const char* face;
  int height;
};
// Font indices 0, 1 and 2.
constexpr FontFace kFontFaces[GuiSystem::kFontCount] = {
    {"Arial", 18}, {"Impact", 60}, {"Verdana", 12}};

// The record written to GUI/Config.xml at every start; nothing reads it.
struct GuiConfig : Serializable {
  void WriteXML(XMLWriter& writer) override {
    writer.Write("Active", Active);
    writer.Write("Icons", Icons);
    writer.Write("Icons2", Icons2);
    writer.Write("GuiDisplay", GuiDisplay);
    writer.Write("BarTexture", BarTexture);
  }
  // The names must match those in WriteXML.
  void ReadXML(XMLReader& reader) override {
    reader.Read("Active", Active);
    reader.Read("Icons", Icons);
    reader.Read("Icons2", Icons2);
    reader.Read("GuiDisplay", GuiDisplay);
    reader.Read("BarTexture", BarTexture);
  }

  bool Active = false;
  // These defaults are also the names LoadTextures loads, so a change here changes the textures in
  // use.
  std::string Icons = "Textures/Icons.png";
  std::string Icons2 = "Textures/MinimapIcons.png";
  std::string GuiDisplay = "Textures/Controls.png";
  std::string BarTexture = "Textures/Bars.png";
};

// Compares pointers without following them, so it can be asked about a component that has already
// been destroyed.
bool Contains(const std::vector<WidgetComp*>& comps, const WidgetComp* comp) {
  return std::find(comps.begin(), comps.end(), comp) != comps.end();
}

bool HudOn() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics && graphics->hud;
}

}  // namespace

GuiSystem::~GuiSystem() {
  Release();
  // Release leaves the mini-map surface alone, so it is let go here.
  if (mMiniMapSurface) mMiniMapSurface->Release();
  mMiniMapSurface = nullptr;
}

// ---- life cycle ----

void GuiSystem::Init(IDirect3DDevice9* device) {
  mFading = true;
  mFadeAlpha = 1.0f;
  // CreateMiniMap and CreateDeviceObjects below use mDevice, so it must be set before them.
  mDevice = device;
  mCursorIcon = 0;
  WriteConfig();
  LoadTextures();
  CreateMiniMap();
  mCommandsEnabled = true;
  CreateDeviceObjects();
  RefreshScreenSize();
  // Needs the size that RefreshScreenSize has just read.
  Pixel::SetScreenSize(mScreenWidth, mScreenHeight);
  mButtonLatch = false;
}

// A file that cannot be written (no folder GUI) is skipped silently.
void GuiSystem::WriteConfig() {
  // A default record is written, so edits made to the file by hand are lost at the next start.
  GuiConfig config;
  XMLWriter writer;
  writer.Open(kConfigFile);
  writer.Serialize(config);
  writer.Close();
}

// Always the built-in names: the file written above is never read back.
void GuiSystem::LoadTextures() {
  GuiConfig config;
  mIcons.Load(config.Icons);
  mMiniMapIcons.Load(config.Icons2);
  mBars.Load(config.BarTexture);
  mControls.Load(config.GuiDisplay);
  mConsoleBackground.Load(mConsoleBackgroundName);
  mWhite.Load(kWhiteTexture);
}

// Finds the shared texture by name or creates and registers it, then keeps its top-level surface
// for BeginMiniMap. The GraphicsZaxel instance must exist by now.
void GuiSystem::CreateMiniMap() {
  AssetManager<Texture>& textures = GraphicsZaxel::Instance()->mTextureManager;
  Texture* miniMap = textures.Find(kMiniMapName);
  if (miniMap) {
    // Balances the Release at the end, which both paths reach.
    miniMap->AddRef();
  } else {
    IDirect3DTexture9* target = nullptr;
    // Direct3D 9 accepts render targets only in the default pool.
    HRESULT hr = D3DXCreateTexture(mDevice, kMiniMapSize, kMiniMapSize, 1, D3DUSAGE_RENDERTARGET,
                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target);
    if (FAILED(hr)) {
      Assert("!FAILED( HR )", "GuiSystem", 437,
             std::string("Failed to Load Texture ") + kMiniMapName);
      // Returns before the old surface is touched, so mMiniMapSurface keeps its former value.
      return;
    }
    miniMap = new Texture();
    miniMap->Adopt(target, kMiniMapSize, kMiniMapSize);
    target->Release();
    textures.Insert(kMiniMapName, miniMap);
  }
  // GetSurfaceLevel adds a reference of its own, so the old surface is released before its pointer
  // is overwritten.
  if (mMiniMapSurface) mMiniMapSurface->Release();
  mMiniMapSurface = nullptr;
  if (IDirect3DTexture9* target = miniMap->GetD3DTexture())
    target->GetSurfaceLevel(0, &mMiniMapSurface);
  miniMap->Release();
}

// A creation that fails is reported and leaves its pointer null; drawing
// skips what is missing.
void GuiSystem::CreateDeviceObjects() {
  // Overwrites the pointers without releasing them, so Release must come before a second call.
  mFonts.assign(kFontCount, nullptr);
  // A managed buffer survives a device reset, which is why OnLostDevice and OnResetDevice do not
  // deal with it.
  if (FAILED(mDevice->CreateVertexBuffer(kVertexBufferBytes, 0, kGuiFVF, D3DPOOL_MANAGED,
                                         &mVertexBuffer, nullptr))) {
    mVertexBuffer = nullptr;
    GetConsole().AddLine("Failed to Create GUI Vertex Buffer");
  }
  for (int32_t i = 0; i < kFontCount; ++i) {
    const FontFace& face = kFontFaces[i];
    if (FAILED(D3DXCreateFontA(mDevice, face.height, 0, kBoldWeight, 0, 0, kDefaultCharset, 0, 0, 0,
                               face.face, &mFonts[size_t(i)]))) {
      mFonts[size_t(i)] = nullptr;
      GetConsole().AddLine(std::string("Failed to Create Font ") + face.face);
    }
  }
  if (FAILED(D3DXCreateSprite(mDevice, &mSprite))) {
    mSprite = nullptr;
    GetConsole().AddLine("Failed to Create GUI Sprite");
  }
}

// Render repeats this each frame, which also undoes the size that BeginMiniMap sets.
void GuiSystem::RefreshScreenSize() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  mScreenWidth = graphics ? int32_t(graphics->GetScreenWidth()) : 0;
  mScreenHeight = graphics ? int32_t(graphics->GetScreenHeight()) : 0;
}

// Must run before the device is reset: fonts and sprites hold default-pool resources, and a reset
// fails while these exist.
void GuiSystem::OnLostDevice() {
  for (ID3DXFont* font : mFonts) {
    if (font) font->OnLostDevice();
  }
  if (mSprite) mSprite->OnLostDevice();
}

// Call only after the device has been reset successfully.
void GuiSystem::OnResetDevice() {
  for (ID3DXFont* font : mFonts) {
    if (font) font->OnResetDevice();
  }
  if (mSprite) mSprite->OnResetDevice();
}

// Each pointer is nulled after its release, so a repeated call, such as the destructor's, does
// nothing more.
void GuiSystem::Release() {
  for (ID3DXFont*& font : mFonts) {
    if (font) font->Release();
    font = nullptr;
  }
  if (mSprite) mSprite->Release();
  mSprite = nullptr;
  if (mVertexBuffer) mVertexBuffer->Release();
  mVertexBuffer = nullptr;
}

// A component may be removed from within its Draw or mouse calls, because those loops run over a
// copy of the list. HitTest must not do it, as MouseOverGui walks the list itself.
void GuiSystem::RemoveWidgetComp(WidgetComp* comp) { RemoveElement(mWidgetComps, comp); }

// ---- the frame ----

void GuiSystem::Set2DStates() {
  // With lighting off, the colour in the vertices is used as it is.
  mDevice->SetRenderState(D3DRS_LIGHTING, 0);
  mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  mDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  mDevice->SetRenderState(D3DRS_COLORVERTEX, 1);
  // Vertex colour times texture: white shows the texture unchanged, and a lower alpha makes it
  // more transparent.
  mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  mDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  // Without the depth test, whatever is drawn later covers what came before, so the call order in
  // Render is the stacking order.
  mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}

// Sets fixed values rather than those found by Set2DStates. Lighting and the texture stage
// operations stay as the 2D drawing left them.
void GuiSystem::Restore3DStates() {
  mDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  mDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

void GuiSystem::Render() {
  if (!mDevice) return;
  Set2DStates();
  RefreshScreenSize();
  // The hud flag hides the widgets only; the cursor, fade and overlay are still drawn.
  if (HudOn()) DrawWidgets();
  DrawCursor();
  DrawFade();
  if (mOverlayShown) {
    SetTexture(mOverlay);
    DrawScreenQuad(0, 0, Color(1, 1, 1, 1));
  }
  Restore3DStates();
  // An overlay lasts one frame, so ShowOverlay has to be called again for each frame that should
  // show it.
  mOverlayShown = false;
}

// A component that leaves the list while the others draw is skipped.
void GuiSystem::DrawWidgets() {
  // Components added during the loop are first drawn in the next frame.
  const std::vector<WidgetComp*> comps = mWidgetComps;
  for (WidgetComp* comp : comps) {
    if (Contains(mWidgetComps, comp)) comp->Draw(*this);
  }
}

void GuiSystem::DrawCursor() {
  // Set again so that the cursor's blending does not depend on what the widgets left behind.
  mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  mDevice->SetRenderState(D3DRS_LIGHTING, 0);
  mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (IOZaxel* io = IOZaxel::Instance()) {
    const win32::POINT* cursor = io->GetCursor();
    // DispatchMouse and MouseOverGui work from this stored position. Without an IOZaxel the last
    // one stays in force.
    mMousePosition = Pixel{true, float(cursor->x), float(cursor->y)};
  }
  // Must come before DrawQuad, which finds the cell from the current texture's width.
  SetTexture(mIcons);
  SetTopLeftTransform(mMousePosition, mCursorSize);
  DrawQuad(mCursorIcon, kCursorCellSize, kCentre, Color(1, 1, 1, 1));
}

void GuiSystem::DrawFade() {
  if (!mFading) return;
  SetTexture(mWhite);
  // Black over the finished picture, drawn before the alpha drops, so the first frame is fully
  // black. At 0.01 per frame the fade takes about a hundred frames, and its duration depends on
  // the frame rate.
  DrawScreenQuad(0, 0, Color(0, 0, 0, mFadeAlpha));
  mFadeAlpha -= kFadeStep;
  if (mFadeAlpha <= 0.0f) mFading = false;
}

void GuiSystem::FadeIn() {
  mFading = true;
  mFadeAlpha = 1.0f;
}

void GuiSystem::ShowOverlay(const TextureRef& texture) {
  mOverlay = texture;
  mOverlayShown = true;
}

// ---- the mouse ----

void GuiSystem::Update() {
  // The button latch is kept while the hud is off: if the button is released in that time, the
  // components get their MouseUp once the hud is back.
  if (!HudOn()) return;
  DispatchMouse();
}

// The position is the one taken when the cursor was last drawn. Components
// that leave the list during the dispatch are skipped.
void GuiSystem::DispatchMouse() {
  IOZaxel* io = IOZaxel::Instance();
  if (!io) return;
  int32_t x = int32_t(mMousePosition.X), y = int32_t(mMousePosition.Y);
  const std::vector<WidgetComp*> comps = mWidgetComps;
  auto forEach = [&](auto call) {
    for (WidgetComp* comp : comps) {
      if (Contains(mWidgetComps, comp)) call(comp);
    }
  };
  if (io->MouseMoved()) {
    forEach([&](WidgetComp* comp) { comp->MouseMove(x, y); });
    // Runs after all components have had their MouseMove.
    forEach([&](WidgetComp* comp) { comp->ApplyEdit(io->GetMouseDeltaX(), io->GetMouseDeltaY()); });
  }
  // The latch turns the button's state into single events. Held for three updates, the button
  // gives MouseDown in the first, nothing in the next two, and MouseUp in the fourth.
  bool down = io->PrimaryButtonDown();
  if (!down && mButtonLatch) {
    forEach([&](WidgetComp* comp) { comp->MouseUp(x, y); });
    mButtonLatch = false;
  } else if (down && !mButtonLatch) {
    mButtonLatch = true;
    forEach([&](WidgetComp* comp) { comp->MouseDown(x, y); });
  }
}

bool GuiSystem::MouseOverGui() {
  float x = mMousePosition.X, y = mMousePosition.Y;
  // A position outside the area counts as covered, even with the hud off.
  if (x <= 0.0f || x >= kGuiRightEdge || y <= 0.0f) return true;
  if (!HudOn()) return false;
  bool covered = false;
  // All components are asked, with the same flag handed on; there is no early exit.
  for (WidgetComp* comp : mWidgetComps) comp->HitTest(covered, int32_t(x), int32_t(y));
  return covered;
}

// ---- the mini-map target ----

void GuiSystem::BeginMiniMap() {
  // Comes before Clear, which acts on the current target. EndMiniMap must follow to put the saved
  // target back.
  GraphicsZaxel::Instance()->SetRenderTarget(mMiniMapSurface);
  Set2DStates();
  mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  // Scenes cannot be nested, so the mini-map has to be drawn outside any other BeginScene and
  // EndScene pair.
  mDevice->BeginScene();
  // Makes pixel positions and sizes relative to the mini-map. EndMiniMap does not restore the
  // screen size; the next RefreshScreenSize does.
  mScreenWidth = kMiniMapSize;
  mScreenHeight = kMiniMapSize;
}

void GuiSystem::EndMiniMap() {
  Restore3DStates();
  // The scene is closed before the render target is switched back.
  mDevice->EndScene();
  GraphicsZaxel::Instance()->RestoreRenderTarget();
}
