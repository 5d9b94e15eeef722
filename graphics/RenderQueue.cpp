/*
 * Sorts the frame's queued sub-meshes so that neighbours share method, mesh and material, and
 * changes device state only where neighbours differ. BeginFrame takes all pooled items back,
 * TakeItem and Add fill the queue, and Draw sorts and draws it. Draw also gathers the shadow
 * casters and resets the counts that ShadowPass adds to, so ShadowPass has to come after it.
 */
#include "graphics/RenderQueue.h"

#include <algorithm>
#include <tuple>

#include "graphics/GraphicsZaxel.h"
#include "graphics/MethodLibrary.h"
#include "graphics/Renderable.h"

namespace {

constexpr int kShadowDeclaration = 2;
const char kShadowMethod[] = "Shadow";

auto Key(const QueueItem* item) {
  return std::make_tuple(item->PassID, item->tag, item->Stages, item->assetID, item->subMesh,
                         item->materialID, item->shadow);
}

}  // namespace

bool QueueOrder(const QueueItem* a, const QueueItem* b) { return Key(a) < Key(b); }

void RenderQueue::Reset(d3d9::IDirect3DDevice9* device) {
  mDevice = device;
  if (mPool.size() < kPoolSize) mPool.resize(kPoolSize);
  mTaken = 0;
}

void RenderQueue::BeginFrame() {
  mTaken = 0;
  mQueued.clear();
  mShadows.clear();
}

QueueItem* RenderQueue::TakeItem() {
  // Growing a deque at its end leaves the earlier items in place, so pointers already in mQueued
  // stay valid.
  if (mTaken == mPool.size()) mPool.emplace_back();
  QueueItem* item = &mPool[mTaken++];
  *item = QueueItem{};
  return item;
}

void RenderQueue::Add(QueueItem* item) { mQueued.push_back(item); }

void RenderQueue::Draw() {
  mStats = Stats{};
  if (mQueued.empty()) return;
  std::sort(mQueued.begin(), mQueued.end(), QueueOrder);
  RenderMethod* current = nullptr;
  for (size_t i = 0; i < mQueued.size(); ++i) {
    QueueItem* item = mQueued[i];
    // The first item is its own predecessor, so the material comparison below cannot fire for it.
    QueueItem* previous = i == 0 ? item : mQueued[i - 1];
    if (i == 0 || item->PassID != previous->PassID) {
      if (current) current->End();
      current = mLibrary.GetPassMethod(item->PassID);
      if (current) {
        current->SetTechnique(0);
        current->SetMaterial(item->material);
        current->Begin();
        ++mStats.materialSets;
        ++mStats.methodBegins;
      }
    }
    if (!current) {
      ++mStats.skipped;
      continue;
    }
    // Items with (PassID, materialID) of (3, 1), (3, 2), (5, 2) give two begins and three material
    // sets: the third item's material is set by the method change above, not here.
    if (item->materialID != previous->materialID) {
      current->SetMaterial(item->material);
      ++mStats.materialSets;
    }
    if (item->shadow != 0) mShadows.push_back(item);
    item->renderable->DrawQueued(mDevice, current, item);
    ++mStats.drawn;
  }
  if (current) current->End();
}

void RenderQueue::ShadowPass() {
  if (mShadows.empty()) return;
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) {
    graphics->SetVertexDeclaration(kShadowDeclaration);
  }
  RenderMethod* shadow = mLibrary.GetMethod(kShadowMethod);
  if (!shadow) return;
  shadow->SetTechnique(0);
  shadow->Begin();
  ++mStats.shadowBegins;
  QueueItem* first = mShadows.front();
  // The loop compares the first item with itself and so never binds its buffers; they are bound
  // here.
  first->renderable->SetStreams(mDevice, first->assetID, first->subMesh, 1);
  for (size_t i = 0; i < mShadows.size(); ++i) {
    QueueItem* item = mShadows[i];
    QueueItem* previous = i == 0 ? item : mShadows[i - 1];
    if (item->assetID != previous->assetID || item->subMesh != previous->subMesh) {
      item->renderable->SetStreams(mDevice, item->assetID, item->subMesh, 1);
    }
    item->renderable->DrawShadow(mDevice, shadow, item);
    ++mStats.shadowsDrawn;
  }
  shadow->End();
}
