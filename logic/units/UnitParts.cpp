#include "logic/units/UnitParts.h"

#include "graphics/Model.h"
#include "graphics/ZMModel.h"
#include "logic/LogicZaxel.h"
#include "physics/BoundingVolume.h"
#include "physics/QuadTree.h"

void FitBoundsToModel(Model& model, BoundingVolume& bounds, QuadTreeComp& entry) {
  if (ZMModel* mesh = model.GetAsset()) bounds.BoundingRadius = mesh->radius;
  QuadTree::Update(&entry, bounds.BoundingRadius);
}

void PlayAnimationOnce(Model& model, int32_t index) {
  AnimationObj& animation = model.GetAnimation();
  if (index < 0 || static_cast<size_t>(index) >= animation.GetAnimations().size()) return;
  animation.SetAnimation(index, false);
  animation.playing = true;
}

bool OwnsTheGame() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return !logic || !logic->mMultiplayer || logic->mServer;
}

float LogicFrameTime() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mFrameTime : 0.0f;
}
