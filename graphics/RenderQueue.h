#pragma once
// The render queue: one item per visible sub-mesh each frame, sorted so
// that the render method, then the mesh, then the material change only
// where the key changes; the items that cast shadows are drawn again by
// the shadow pass with the method "Shadow".

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/d3d9/D3D9.h"

class Material;
class MethodLibrary;
class Renderable;

struct QueueItem {
  uint8_t Stages = 0;
  uint8_t tag = 0;
  uint16_t PassID = 0;
  uint16_t subMesh = 0;
  uint16_t assetID = 0;
  uint16_t shadow = 0;  // 1 when both model and method cast shadows
  uint16_t materialID = 0;
  Renderable* renderable = nullptr;
  Material* material = nullptr;
};

// Ascending by PassID, tag, Stages, asset id, sub-mesh, material id,
// shadow.
bool QueueOrder(const QueueItem* a, const QueueItem* b);

class RenderQueue {
 public:
  static constexpr size_t kPoolSize = 1048;

  // What the last Draw and ShadowPass did.
  struct Stats {
    uint32_t methodBegins = 0;
    uint32_t materialSets = 0;
    uint32_t drawn = 0;
    uint32_t skipped = 0;  // items whose pass slot has no method
    uint32_t shadowBegins = 0;
    uint32_t shadowsDrawn = 0;
  };

  explicit RenderQueue(MethodLibrary& library) : mLibrary(library) {}

  // Sizes the pool and keeps the device.
  void Reset(d3d9::IDirect3DDevice9* device);
  // Counter to 0, lists emptied.
  void BeginFrame();
  // The next free item; past the pool's size the pool grows (items stay
  // where they are).
  QueueItem* TakeItem();
  void Add(QueueItem* item);
  void Draw();
  void ShadowPass();

  const Stats& GetStats() const { return mStats; }
  // In drawing order after Draw.
  const std::vector<QueueItem*>& GetQueued() const { return mQueued; }
  const std::vector<QueueItem*>& GetShadowList() const { return mShadows; }
  size_t GetPoolSize() const { return mPool.size(); }

 private:
  MethodLibrary& mLibrary;
  d3d9::IDirect3DDevice9* mDevice = nullptr;
  std::deque<QueueItem> mPool;
  size_t mTaken = 0;
  std::vector<QueueItem*> mQueued;
  std::vector<QueueItem*> mShadows;
  Stats mStats;
};
