// Device creation, the frame (present, reset, clear), states and resource
// creation.

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/d3d9/Internal.h"

namespace d3d9 {
namespace {

// Brings up a Direct3D 9 style device on an SDL window and an OpenGL 3.3 core context, and keeps
// its state and resources. CreateDevice builds a shared DeviceCore holding the context and back
// buffer, then hands it to the device object. The state setters mostly just record values in
// mState and raise bits in mDirty, which drawing and clearing later turn into GL calls. Rendering
// goes to an off-screen back buffer or a texture level, and Present copies the back buffer to the
// window. Reset reapplies the defaults, and must rebind the back buffer because UnbindAll leaves
// no render target.
constexpr float kMaxPointSize = 64.0f;
// The shortest time between two presents when the clock sets the pace, about 16.67 ms.
constexpr double kPacedFrameSeconds = 1.0 / 60.0;

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
  return m;
}

// A window made by CreateContext is hidden and stays as it is. For a caller's window the desktop
// flavour of fullscreen keeps the desktop resolution, so the back buffer may differ in size from
// the window and Present has to scale it.
void ApplyWindowMode(DeviceCore& core, const D3DPRESENT_PARAMETERS& parameters) {
  if (core.ownsWindow) return;
  SDL_SetWindowFullscreen(core.window, parameters.Windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// VSync where the window system allows it; otherwise Present keeps the pace
// with the clock.
void ApplyInterval(DeviceCore& core, const D3DPRESENT_PARAMETERS& parameters) {
  // Any interval other than IMMEDIATE counts as a wish for VSync. SDL applies the swap interval to
  // the current GL context, so both callers make the device's context current before they get
  // here.
  bool vsync = parameters.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  bool set = SDL_GL_SetSwapInterval(vsync ? 1 : 0) == 0;
  // Pacing by clock is turned on when VSync was wanted and SDL refused it. With IMMEDIATE it stays
  // off whatever SDL answers, so frames then run unthrottled.
  core.paceFrames = vsync && !set;
}

// The GL driver is a module the GL library loads by itself (Mesa's
// swrast_dri.so, or a hardware driver). Closing the display unloads it
// before the process ends, and a leak checker then meets the driver's own
// allocations with no module to name them by. Kept loaded, they stay named
// and the checker's driver entries cover them; the driver lives for the
// whole run in any case.
void KeepGraphicsDriverLoaded() {
  // Runs after the context exists, since the driver module is mapped by then.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) {
          // RTLD_NOLOAD makes this act on a module that is already resident instead of loading
          // one, and RTLD_NODELETE pins it. The returned handle can be dropped because the pin
          // outlasts it.
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // Zero tells dl_iterate_phdr to go on to the next module.
        return 0;
      },
      nullptr);
}

// Fills the core step by step and returns false at the first failure, leaving it half set up.
// CreateDevice then drops its shared pointer and reports D3DERR_NOTAVAILABLE. On success the new
// context is current, which the later steps of CreateDevice rely on.
bool CreateContext(DeviceCore& core, win32::HWND window, uint32_t width, uint32_t height) {
  if (!window) {
    if (!win32::InitVideo()) return false;
    // Without a window from the caller a hidden one carries the context. SDL needs a real size, so
    // a requested 0 becomes 1.
    window = SDL_CreateWindow("", 0, 0, static_cast<int>(std::max(width, 1u)),
                              static_cast<int>(std::max(height, 1u)),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    // Set only once the window has been created; ApplyWindowMode reads it to leave such a window
    // alone.
    core.ownsWindow = true;
  }
  core.window = window;
  // The version and profile have to be set before SDL_GL_CreateContext, which reads them when it
  // makes the context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  core.context = SDL_GL_CreateContext(window);
  if (!core.context) return false;
  KeepGraphicsDriverLoaded();
  core.MakeCurrent();
  // epoxy reports the version as ten times the major plus the minor, so 3.3 is 33. The query needs
  // a current context, hence MakeCurrent first.
  if (epoxy_gl_version() < 33) return false;

  glGenVertexArrays(1, &core.vertexArray);
  // A core profile context refuses attribute setup and draws without a bound vertex array object,
  // so one is bound here for the device's use.
  glBindVertexArray(core.vertexArray);
  glGenSamplers(kMaxTextureStages, core.stageSamplers);
  // Lets the vertex shader set the point size through gl_PointSize; otherwise GL would use its
  // fixed size.
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Rows are drawn top first (see the vertex epilogue), which turns the
  // picture's clockwise into GL's counter-clockwise, and puts the sprite
  // origin at GL's lower left.
  glFrontFace(GL_CCW);
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  // The initial values stand if the query writes nothing. A driver range of 1 to 255 gives a
  // maximum of 64, while a range of 1 to 32 gives 32.
  GLfloat range[2] = {1.0f, kMaxPointSize};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  core.maxPointSize = std::min(range[1], kMaxPointSize);
  GLint limits[4] = {};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits[0]);
  glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &limits[1]);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits[2]);
  GLint viewport[2] = {};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // The viewport limit is a width and height pair, and the smaller one counts because surface
  // sizes are checked against a single number.
  limits[3] = std::min(viewport[0], viewport[1]);
  // A surface must fit the tightest limit: 16384, 16384, 16384 and a viewport limit of 8192 give
  // 8192. The clamp at 0 keeps a negative value from turning into a huge unsigned one.
  core.maxSurfaceSize = static_cast<uint32_t>(std::max(*std::min_element(limits, limits + 4), 0));
  return true;
}

// Reads the capture folder and the list of frame numbers from the environment. Without a non-empty
// folder the frame list is ignored, and a folder without a list leaves captureFrames empty.
void ReadCaptureSettings(DeviceCore& core) {
  const char* folder = std::getenv("ZAXEL_CAPTURE");
  const char* frames = std::getenv("ZAXEL_CAPTURE_FRAMES");
  if (!folder || !*folder) return;
  core.captureFolder = folder;
  if (!frames) return;
  const char* p = frames;
  while (*p) {
    char* end = nullptr;
    unsigned long long frame = std::strtoull(p, &end, 10);
    // strtoull leaves end at p when no number starts there. Stepping one character makes any
    // separator work and guarantees progress: "3,x10" yields 3, skips the comma and the x, then
    // yields 10.
    if (end == p) {
      ++p;
      continue;
    }
    core.captureFrames.push_back(frame);
    p = end;
  }
}

}  // namespace

// ---- creation ----

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new IDirect3D9();
}

// No context exists at this stage, so the point size is the fixed upper bound; the device's own
// GetDeviceCaps reports the limit measured from GL.
HRESULT IDirect3D9::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (!caps || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  *caps = {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), kMaxPointSize, 8192, 8192, 8};
  return D3D_OK;
}

// Creates the context first, because the window size and the GL limits used by the later checks
// come from it. The caller's parameters are updated in place when a back buffer dimension is zero.
// After the argument check the output pointer is null on each failure path.
HRESULT IDirect3D9::CreateDevice(uint32_t adapter, D3DDEVTYPE type, win32::HWND focusWindow,
                                 uint32_t behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                                 IDirect3DDevice9** device) {
  if (!parameters || !device || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  *device = nullptr;
  // The window named in the parameters wins over the focus window. If both are null, CreateContext
  // makes its own.
  win32::HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
  auto core = std::make_shared<DeviceCore>();
  if (!CreateContext(*core, window, parameters->BackBufferWidth, parameters->BackBufferHeight)) {
    return D3DERR_NOTAVAILABLE;
  }
  // One missing dimension replaces both: a request of 0 by 600 on a 1024 by 768 window becomes
  // 1024 by 768.
  if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GetWindowSize(core->window, &w, &h);
    parameters->BackBufferWidth = static_cast<uint32_t>(std::max(w, 1));
    parameters->BackBufferHeight = static_cast<uint32_t>(std::max(h, 1));
  }
  // A back buffer GL cannot make is refused, as a device refuses one.
  if (!core->FitsSurface(parameters->BackBufferWidth, parameters->BackBufferHeight)) {
    return D3DERR_INVALIDCALL;
  }
  core->ResizeBackBuffer(parameters->BackBufferWidth, parameters->BackBufferHeight);
  ReadCaptureSettings(*core);
  ApplyWindowMode(*core, *parameters);
  ApplyInterval(*core, *parameters);
  *device = new IDirect3DDevice9(core, *parameters);
  return D3D_OK;
}

IDirect3DDevice9::IDirect3DDevice9(std::shared_ptr<DeviceCore> core,
                                   const D3DPRESENT_PARAMETERS& parameters)
    : mCore(std::move(core)), mParameters(parameters) {
  // The back buffer surface must exist before SetDefaultStates, which binds it as the render
  // target and takes a second reference. This first reference belongs to the device and is given
  // back in the destructor.
  mBackBuffer = new IDirect3DSurface9(this, IDirect3DSurface9::Kind::kBackBuffer);
  mBackBuffer->mDesc = {parameters.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
                        D3DPOOL_DEFAULT, parameters.BackBufferWidth, parameters.BackBufferHeight};
  SetDefaultStates();
}

IDirect3DDevice9::~IDirect3DDevice9() {
  // Drops the bound objects first, including the render target's reference, then the cached
  // declarations and last the device's own reference to the back buffer.
  UnbindAll();
  for (auto& [fvf, declaration] : mFVFDeclarations) declaration->Release();
  mFVFDeclarations.clear();
  mBackBuffer->Release();
}

// Gives back the reference held by each binding and nulls it, so calling this twice is harmless.
// It also leaves mRenderTarget null, while PrepareTarget, GetRenderTarget and SetRenderTarget use
// it unchecked; Reset therefore has to call SetDefaultStates right after it.
void IDirect3DDevice9::UnbindAll() {
  for (auto& texture : mTextures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  if (mStreamBuffer) mStreamBuffer->Release();
  mStreamBuffer = nullptr;
  if (mIndices) mIndices->Release();
  mIndices = nullptr;
  if (mDeclaration) mDeclaration->Release();
  mDeclaration = nullptr;
  if (mRenderTarget) mRenderTarget->Release();
  mRenderTarget = nullptr;
  // Unlike the bindings above, the shader pass is not reference counted here; it is merely
  // forgotten.
  mShaderPass = nullptr;
}

// Puts the state block back to its starting values, binds the back buffer and marks everything
// dirty. It reads the sizes from mParameters, so those must be updated first.
void IDirect3DDevice9::SetDefaultStates() {
  State& s = mState;
  // States not assigned below start at zero, such as alpha blending and the stencil test, which
  // are thereby off. This needs State to remain plain data without constructors of its own.
  std::memset(&s, 0, sizeof(s));
  uint32_t* rs = s.renderStates;
  rs[D3DRS_ZENABLE] = mParameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_ZWRITEENABLE] = 1;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_LIGHTING] = 1;
  rs[D3DRS_COLORVERTEX] = 1;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  // Render states are 32-bit integers, so floats are stored by their bit pattern: 1.0f becomes
  // 0x3F800000, not 1.
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(mCore->maxPointSize);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] =
      D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
    uint32_t* sampler = s.samplerStates[i];
    sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] =
        D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    uint32_t* stage = s.stageStates[i];
    // Stage 0 multiplies texture and current colour and takes alpha from the texture. The later
    // stages start disabled.
    stage[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stage[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stage[D3DTSS_COLORARG1] = stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_COLORARG2] = stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  }
  s.world = s.view = s.projection = IdentityMatrix();
  s.viewport = {0, 0, mParameters.BackBufferWidth, mParameters.BackBufferHeight, 0.0f, 1.0f};
  // The new reference is taken before the old target is released, so the back buffer survives even
  // if it was already the target.
  mBackBuffer->AddRef();
  if (mRenderTarget) mRenderTarget->Release();
  mRenderTarget = mBackBuffer;
  mCore->targetWidth = mParameters.BackBufferWidth;
  mCore->targetHeight = mParameters.BackBufferHeight;
  // Each dirty group is raised, so the next draw compares the whole state with the GL cache
  // instead of trusting earlier results.
  mDirty = ~0u;
  ++mTransformVersion;
}

// ---- the frame ----

HRESULT IDirect3DDevice9::TestCooperativeLevel() {
  // Loss is simulated in steps: at 1 the next Present fails and moves it to 2, at 2 this asks for
  // a reset, and Reset returns it to 0.
  return mSimulatedLoss == 2 ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// Checks the new size before touching the device, so a refused reset leaves the old back buffer
// and bindings in place. A zero dimension takes over both sizes from the current parameters.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  DeviceCore& core = *mCore;
  core.MakeCurrent();
  if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) {
    parameters->BackBufferWidth = mParameters.BackBufferWidth;
    parameters->BackBufferHeight = mParameters.BackBufferHeight;
  }
  if (!core.FitsSurface(parameters->BackBufferWidth, parameters->BackBufferHeight)) {
    return D3DERR_INVALIDCALL;
  }
  // The back buffer is reallocated only for a new size; a reset for window mode or interval alone
  // keeps its storage.
  if (parameters->BackBufferWidth != core.backWidth ||
      parameters->BackBufferHeight != core.backHeight) {
    core.ResizeBackBuffer(parameters->BackBufferWidth, parameters->BackBufferHeight);
  }
  mParameters = *parameters;
  // The device stays on the window it was created with, whatever window the new parameters name.
  mParameters.hDeviceWindow = core.window;
  // The surface object is kept and its description rewritten, so pointers to the back buffer held
  // by the caller see the new size.
  mBackBuffer->mDesc.Width = mParameters.BackBufferWidth;
  mBackBuffer->mDesc.Height = mParameters.BackBufferHeight;
  mBackBuffer->mDesc.Format = mParameters.BackBufferFormat;
  ApplyWindowMode(core, mParameters);
  ApplyInterval(core, mParameters);
  // SetDefaultStates must follow at once, as no render target is bound between the two calls.
  UnbindAll();
  SetDefaultStates();
  mInScene = false;
  mSimulatedLoss = 0;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
  if (mInScene) return D3DERR_INVALIDCALL;
  mInScene = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
  if (!mInScene) return D3DERR_INVALIDCALL;
  mInScene = false;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const win32::RECT* source, const win32::RECT* dest,
                                  win32::HWND overrideWindow, const void* dirtyRegion) {
  // The first Present after a simulated loss moves on to the state that needs a Reset. Until then
  // presents fail without drawing or swapping.
  if (mSimulatedLoss == 1) {
    mSimulatedLoss = 2;
    return D3DERR_DEVICELOST;
  }
  if (mSimulatedLoss == 2) return D3DERR_DEVICELOST;
  DeviceCore& core = *mCore;
  core.MakeCurrent();
  // Capture comes before the swap, while the finished frame is still in the back buffer.
  CaptureIfAsked();

  int windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(core.window, &windowWidth, &windowHeight);
  // The scissor test would also clip the blit. Turning it off behind the state code means the
  // cache and the dirty bit must be kept in step.
  if (core.cache.scissor) {
    glDisable(GL_SCISSOR_TEST);
    core.cache.scissor = false;
    mDirty |= kDirtyRaster;
  }
  core.SetColorMask(0xF);
  // The mask was opened behind the render state's back, so the next draw has to apply the caller's
  // value again.
  mDirty |= kDirtyColorMask;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, core.backFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Equal sizes copy pixel for pixel; otherwise the picture is stretched to the window with linear
  // filtering, without keeping the aspect ratio.
  bool sameSize = uint32_t(windowWidth) == core.backWidth && uint32_t(windowHeight) == core.backHeight;
  // Row 0 of the back buffer is the top of the picture; the window's is
  // the bottom.
  glBlitFramebuffer(0, 0, GLint(core.backWidth), GLint(core.backHeight), 0, windowHeight,
                    windowWidth, 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  // The two binds above bypassed BindFramebuffer, so the cached name is replaced with an
  // impossible one to force a real bind next time.
  core.cache.framebuffer = ~0u;
  SDL_GL_SwapWindow(core.window);

  if (core.paceFrames) {
    uint64_t now = SDL_GetPerformanceCounter();
    double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    double elapsed = static_cast<double>(now - mLastPresentTicks) / frequency;
    // The first paced frame has no predecessor and does not wait. Later, a frame that took 10 ms
    // sleeps for about 6.67 ms, and one that took 20 ms does not sleep.
    if (mLastPresentTicks != 0 && elapsed < kPacedFrameSeconds) {
      std::this_thread::sleep_for(std::chrono::duration<double>(kPacedFrameSeconds - elapsed));
    }
    // Taken after the sleep, so the next interval is measured from the end of this frame's wait.
    mLastPresentTicks = SDL_GetPerformanceCounter();
  }
  return D3D_OK;
}

// Clears the chosen planes of the current target within the viewport. glClear obeys the write
// masks, so each requested plane is opened for writing first and the caller's masks are restored
// by the next draw through the dirty bits.
HRESULT IDirect3DDevice9::Clear(uint32_t count, const void* rects, uint32_t flags, D3DCOLOR color,
                                float z, uint32_t stencil) {
  DeviceCore& core = *mCore;
  core.MakeCurrent();
  // Binds the target before clearing; a SetRenderTarget or SetViewport call has only recorded its
  // change until now.
  PrepareTarget();
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    core.SetColorMask(0xF);
    // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 is full
    // red with alpha 128/255, about 0.5.
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    core.SetDepthWrite(true);
    glClearDepth(z);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    core.SetStencilWriteMask(0xFF);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // The viewport is cleared, not the whole target.
  const D3DVIEWPORT9& v = mState.viewport;
  // glClear ignores the GL viewport, so a smaller viewport needs the scissor test. A 400 by 600
  // viewport on an 800 by 600 target is partial; one covering the target skips the scissor.
  bool partial = v.X != 0 || v.Y != 0 || v.Width < core.targetWidth || v.Height < core.targetHeight;
  if (partial || core.cache.scissor) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    core.cache.scissor = true;
  }
  glClear(bits);
  // The scissor is switched off again so that following draws are not cut to this rectangle.
  if (core.cache.scissor) {
    glDisable(GL_SCISSOR_TEST);
    core.cache.scissor = false;
  }
  mDirty |= kDirtyColorMask | kDirtyDepth | kDirtyStencil;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), mCore->maxPointSize, 8192, 8192, 8};
  return D3D_OK;
}

// ---- states ----

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // Repeating a value raises no dirty bit, which spares the next draw a pass over that group.
  if (mState.renderStates[state] == value) return D3D_OK;
  mState.renderStates[state] = value;
  mDirty |= DirtyBitOf(state);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
  if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = mState.renderStates[state];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type,
                                          uint32_t value) {
  if (sampler >= kMaxTextureStages || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  if (mState.samplerStates[sampler][type] == value) return D3D_OK;
  mState.samplerStates[sampler][type] = value;
  mDirty |= kDirtySamplers;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type,
                                          uint32_t* value) {
  if (sampler >= kMaxTextureStages || type >= kSamplerStateCount || !value) {
    return D3DERR_INVALIDCALL;
  }
  *value = mState.samplerStates[sampler][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                               uint32_t value) {
  if (stage >= kMaxTextureStages || type >= kStageStateCount) return D3DERR_INVALIDCALL;
  // No dirty bit is raised here, unlike for sampler states.
  mState.stageStates[stage][type] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                                               uint32_t* value) {
  if (stage >= kMaxTextureStages || type >= kStageStateCount || !value) {
    return D3DERR_INVALIDCALL;
  }
  *value = mState.stageStates[stage][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: mState.world = *matrix; break;
    case D3DTS_VIEW: mState.view = *matrix; break;
    case D3DTS_PROJECTION: mState.projection = *matrix; break;
    default: return D3DERR_INVALIDCALL;
  }
  // The version goes up on each accepted call, even with an equal matrix, so anything derived from
  // the matrices can tell that it may be stale.
  ++mTransformVersion;
  mDirty |= kDirtyTransforms;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: *matrix = mState.world; return D3D_OK;
    case D3DTS_VIEW: *matrix = mState.view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = mState.projection; return D3D_OK;
    default: return D3DERR_INVALIDCALL;
  }
}

HRESULT IDirect3DDevice9::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) {
  if (stage >= kMaxTextureStages) return D3DERR_INVALIDCALL;
  if (mTextures[stage] == texture) return D3D_OK;
  // The slot owns one reference. Taking the new one before releasing the old keeps a texture alive
  // if the old one was holding it.
  if (texture) texture->AddRef();
  if (mTextures[stage]) mTextures[stage]->Release();
  mTextures[stage] = texture;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTexture(uint32_t stage, IDirect3DBaseTexture9** texture) {
  if (stage >= kMaxTextureStages || !texture) return D3DERR_INVALIDCALL;
  *texture = mTextures[stage];
  // The caller receives its own reference and must release it. An empty slot gives null and still
  // succeeds.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  mState.viewport = *viewport;
  mDirty |= kDirtyViewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = mState.viewport;
  return D3D_OK;
}

// ---- resources ----

HRESULT IDirect3DDevice9::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                             D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                             void* sharedHandle) {
  if (!buffer || length == 0) return D3DERR_INVALIDCALL;
  *buffer = new IDirect3DVertexBuffer9(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                                            void* sharedHandle) {
  if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  *buffer = new IDirect3DIndexBuffer9(this, length, usage, format, pool);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration) {
  if (!elements || !declaration) return D3DERR_INVALIDCALL;
  std::vector<D3DVERTEXELEMENT9> list;
  // The list ends at an element whose stream is 0xFF, which is not copied. The length check stops
  // a list without that end marker from being read on and on: MAXD3DDECLLENGTH elements pass, one
  // more is refused.
  for (uint32_t i = 0; elements[i].Stream != 0xFF; ++i) {
    if (i >= MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;
    list.push_back(elements[i]);
  }
  *declaration = new IDirect3DVertexDeclaration9(this, std::move(list));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                        uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DTexture9** texture, void* sharedHandle) {
  if (!texture) return D3DERR_INVALIDCALL;
  // Render target textures are accepted in the default pool alone.
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  auto storage = std::make_unique<TextureStorage>();
  *storage = TextureStorage{};
  storage->type = D3DRTYPE_TEXTURE;
  storage->format = format;
  storage->pool = pool;
  storage->usage = usage;
  storage->width = width;
  storage->height = height;
  storage->levels = levels;
  // The storage is still owned locally here, so a failure frees it; on success ownership moves
  // into the texture object.
  if (!CreateTextureStorage(*mCore, *storage)) return D3DERR_INVALIDCALL;
  *texture = new IDirect3DTexture9(this, std::move(storage));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                            D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DCubeTexture9** texture, void* sharedHandle) {
  if (!texture || (usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  auto storage = std::make_unique<TextureStorage>();
  storage->type = D3DRTYPE_CUBETEXTURE;
  storage->format = format;
  storage->pool = pool;
  storage->usage = usage;
  // Cube faces are square, so one edge length serves as both width and height.
  storage->width = storage->height = edge;
  storage->levels = levels;
  if (!CreateTextureStorage(*mCore, *storage)) return D3DERR_INVALIDCALL;
  *texture = new IDirect3DCubeTexture9(this, std::move(storage));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(uint32_t width, uint32_t height,
                                                      D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** surface,
                                                      void* sharedHandle) {
  // Zero bytes per pixel marks a format this surface cannot hold.
  uint32_t bpp = BytesPerPixel(format);
  if (!surface || bpp == 0 || width == 0 || height == 0 || pool == D3DPOOL_MANAGED) {
    return D3DERR_INVALIDCALL;
  }
  auto* result = new IDirect3DSurface9(this, IDirect3DSurface9::Kind::kImage);
  result->mDesc = {format, D3DRTYPE_SURFACE, 0, pool, width, height};
  // The pixels live in system memory, zero filled and without row padding: 256 by 128 at 4 bytes
  // is 131072 bytes. Widening to size_t first keeps the product from wrapping at 32 bits.
  result->mPixels.assign(size_t(width) * height * bpp, 0);
  *surface = result;
  return D3D_OK;
}

// ---- render targets ----

HRESULT IDirect3DDevice9::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  mRenderTarget->AddRef();
  *surface = mRenderTarget;
  return D3D_OK;
}

// Records the new target and resets the viewport to cover it, so a caller wanting a smaller
// viewport must set it afterwards. The GL bind waits for PrepareTarget. Null is refused, because a
// target must be bound at all times.
HRESULT IDirect3DDevice9::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  if (surface->GetKind() == IDirect3DSurface9::Kind::kTextureLevel &&
      !surface->Container()->Storage().IsRenderTarget()) {
    return D3DERR_INVALIDCALL;
  }
  if (surface->GetKind() == IDirect3DSurface9::Kind::kImage) return D3DERR_INVALIDCALL;
  // This order matters when the same surface is set again: releasing first could destroy it.
  surface->AddRef();
  mRenderTarget->Release();
  mRenderTarget = surface;
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  mCore->targetWidth = desc.Width;
  mCore->targetHeight = desc.Height;
  mState.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
  mDirty |= kDirtyViewport | kDirtyTarget;
  return D3D_OK;
}

// Binds the framebuffer of the current target and applies the viewport, for both draws and clears.
// Bind and viewport go through the core on each call, while the depth range is sent only when the
// viewport has changed.
void IDirect3DDevice9::PrepareTarget() {
  DeviceCore& core = *mCore;
  if (mRenderTarget->GetKind() == IDirect3DSurface9::Kind::kBackBuffer) {
    core.BindFramebuffer(core.backFramebuffer);
  } else {
    TextureStorage& storage = mRenderTarget->Container()->Storage();
    core.BindFramebuffer(core.FramebufferFor(storage.name, storage.FaceTarget(mRenderTarget->Face()),
                                             mRenderTarget->Level()));
  }
  const D3DVIEWPORT9& v = mState.viewport;
  core.SetViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
  if (mDirty & kDirtyViewport) glDepthRange(v.MinZ, v.MaxZ);
  mDirty &= ~(kDirtyViewport | kDirtyTarget);
}

// Copies a target into a system memory surface of equal size. The destination's format picks the
// GL layout, so GL converts while reading.
HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* target,
                                              IDirect3DSurface9* destination) {
  if (!target || !destination || destination->GetKind() != IDirect3DSurface9::Kind::kImage) {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC source, dest;
  target->GetDesc(&source);
  destination->GetDesc(&dest);
  FormatInfo info;
  if (source.Width != dest.Width || source.Height != dest.Height ||
      !GetFormatInfo(dest.Format, &info) || dest.Format == D3DFMT_V8U8) {
    return D3DERR_INVALIDCALL;
  }
  DeviceCore& core = *mCore;
  core.MakeCurrent();
  GLuint framebuffer = core.backFramebuffer;
  if (target->GetKind() == IDirect3DSurface9::Kind::kTextureLevel) {
    TextureStorage& storage = target->Container()->Storage();
    if (!storage.IsRenderTarget()) return D3DERR_INVALIDCALL;
    framebuffer = core.FramebufferFor(storage.name, storage.FaceTarget(target->Face()),
                                      target->Level());
  } else if (target->GetKind() != IDirect3DSurface9::Kind::kBackBuffer) {
    return D3DERR_INVALIDCALL;
  }
  core.BindFramebuffer(framebuffer);
  // Rows are packed tightly to match mPixels. With GL's default alignment of 4, a row of 3
  // two-byte pixels would take 8 bytes instead of 6 and run past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(dest.Width), GLsizei(dest.Height), info.format, info.type,
               destination->Pixels().data());
  // The read may have left another framebuffer bound than the current render target.
  mDirty |= kDirtyTarget;
  return D3D_OK;
}

}  // namespace d3d9
