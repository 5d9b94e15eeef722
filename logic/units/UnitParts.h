#pragma once
// Small steps the unit cogs of a match share.

#include <cstdint>
#include <string>

#include "zaxel/Color.h"

class BoundingVolume;
class Model;
class QuadTreeComp;

// The bounding volume and the quad-tree entry take the radius of the
// model's mesh (the volume keeps its own when the model has none).
void FitBoundsToModel(Model& model, BoundingVolume& bounds, QuadTreeComp& entry);
// The model's animation once, from its start; nothing when the model has no
// such animation.
void PlayAnimationOnce(Model& model, int32_t index);
// A single-player game or the server of a network game: the machine that
// decides.
bool OwnsTheGame();
float LogicFrameTime();

// The highlights of a selected unit.
inline constexpr Color kFriendHighlight{0.0f, 1.0f, 0.0f, 0.6f};
inline constexpr Color kEnemyHighlight{1.0f, 0.0f, 0.0f, 0.6f};
