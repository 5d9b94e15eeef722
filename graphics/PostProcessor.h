#pragma once
// The post processor: the begin and end of every frame's scene, and an
// optional full-screen pass (the scene drawn into its own target, then onto
// the back buffer through the method "Post" with a scrolling bump
// texture). It is built disabled and nothing enables it, so each frame is
// one scene, begun by BeginFrame and ended by EndFrame.

#include <cstdint>
#include <string>

#include "platform/d3dx9/D3DX9.h"

class PostProcessor {
 public:
  static constexpr uint32_t kBumpSize = 256;
  // The pass draws a quad of this size whatever the back buffer's.
  static constexpr int kPassWidth = 1024;
  static constexpr int kPassHeight = 768;

  PostProcessor() = default;
  ~PostProcessor();
  PostProcessor(const PostProcessor&) = delete;
  PostProcessor& operator=(const PostProcessor&) = delete;

  // The bump texture, the target of the back buffer's size (fatal when it
  // cannot be made) and the screen quad.
  void Init(d3d9::IDirect3DDevice9* device, uint32_t width, uint32_t height);
  void BeginFrame(d3d9::IDirect3DDevice9* device);
  void EndSceneDraw(d3d9::IDirect3DDevice9* device);
  void Apply(d3d9::IDirect3DDevice9* device);
  void EndFrame(d3d9::IDirect3DDevice9* device);

  // The screen quad over the rectangle; the scrolled form moves texture
  // set 0 by (du, dv).
  void FillQuad(int x0, int y0, int x1, int y1);
  void FillQuadScrolled(int x0, int y0, int x1, int y1, float du, float dv);
  void Pass(d3d9::IDirect3DTexture9* source, d3d9::IDirect3DTexture9* effect,
            d3d9::IDirect3DDevice9* device);
  // Texel (x, y) of the bump texture: U then V.
  static void BumpTexel(uint32_t x, uint32_t y, int8_t& u, int8_t& v);

  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }
  float GetAccumulatedTime() const { return mTime; }
  d3d9::IDirect3DTexture9* GetTarget() const { return mTarget; }
  d3d9::IDirect3DTexture9* GetBumpTexture() const { return mBumpTexture; }
  d3d9::IDirect3DVertexBuffer9* GetScreenQuad() const { return mScreenQuad; }
  const std::string& GetTechnique() const { return mTechnique; }

 private:
  void BuildBumpTexture(d3d9::IDirect3DDevice9* device);

  d3d9::IDirect3DTexture9* mTarget = nullptr;
  d3d9::IDirect3DTexture9* mBumpTexture = nullptr;
  d3d9::IDirect3DSurface9* mTargetSurface = nullptr;
  d3d9::IDirect3DSurface9* mSavedBackBuffer = nullptr;
  d3d9::IDirect3DVertexBuffer9* mScreenQuad = nullptr;
  std::string mTechnique;
  bool mEnabled = false;
  float mTime = 0.0f;
};
