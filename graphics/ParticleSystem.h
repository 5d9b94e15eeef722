#pragma once
// The Particle System component ("Particle System", CompID 3) and the
// shared point-sprite renderer of all particle systems.

#include "platform/d3d9/D3D9.h"
#include "zaxel/Component.h"

class ParticleSystem : public Component {
 public:
  // The emitters take the owner's position and advance.
  void Update(float frameTime);
  void Render(d3d9::IDirect3DDevice9* device);
};

class ParticleRenderer {
 public:
  // The shared vertex buffer; at device-object creation.
  static void CreateBuffer(d3d9::IDirect3DDevice9* device);
  // At graphics shutdown.
  static void Release();
  static void BeginStates(d3d9::IDirect3DDevice9* device);
  static void EndStates(d3d9::IDirect3DDevice9* device);
};
