#include "graphics/PostProcessor.h"

void PostProcessor::Init(d3d9::IDirect3DDevice9* device, uint32_t width, uint32_t height) {}

void PostProcessor::BeginFrame(d3d9::IDirect3DDevice9* device) { device->BeginScene(); }

void PostProcessor::EndSceneDraw(d3d9::IDirect3DDevice9* device) {}

void PostProcessor::Apply(d3d9::IDirect3DDevice9* device) {}

void PostProcessor::EndFrame(d3d9::IDirect3DDevice9* device) { device->EndScene(); }
