#include "graphics/ParticleSystem.h"

void ParticleSystem::Update(float frameTime) {}
void ParticleSystem::Render(d3d9::IDirect3DDevice9* device) {}

void ParticleRenderer::CreateBuffer(d3d9::IDirect3DDevice9* device) {}
void ParticleRenderer::Release() {}
void ParticleRenderer::BeginStates(d3d9::IDirect3DDevice9* device) {}
void ParticleRenderer::EndStates(d3d9::IDirect3DDevice9* device) {}
