#pragma once
// What a model offers the render passes (the Model and SkinModel
// components carry it beside Component).

#include <cstdint>

#include "platform/d3d9/D3D9.h"

class RenderMethod;
class RenderQueue;
struct QueueItem;

class Renderable {
 public:
  virtual ~Renderable() = default;

  // Direct path: the whole model.
  virtual void Draw(d3d9::IDirect3DDevice9* device) = 0;
  // Shadow pass: one sub-mesh's edge-quad mesh.
  virtual void DrawShadow(d3d9::IDirect3DDevice9* device, RenderMethod* shadow, QueueItem* item) {}
  // Direct path: the edge-quad meshes of the whole model.
  virtual void DrawShadowDirect(d3d9::IDirect3DDevice9* device) = 0;
  // Before Enqueue, every frame the model is in view.
  virtual void Update(float frameTime) = 0;
  // Shadow pass: binds the sub-mesh's edge-quad buffers.
  virtual void SetStreams(d3d9::IDirect3DDevice9* device, uint16_t assetID, uint16_t subMesh,
                          uint32_t flag) {}
  virtual void ApplyMaterial(RenderMethod* method, uint32_t subMesh) {}
  // Scene update: one queue item per sub-mesh.
  virtual void Enqueue(float frameTime, uint8_t tag, RenderQueue* queue) {}
  // Queue draw: one sub-mesh with the method already begun.
  virtual void DrawQueued(d3d9::IDirect3DDevice9* device, RenderMethod* method, QueueItem* item) {}
};
