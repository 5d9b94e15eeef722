#pragma once
// The ground as the game logic sees it: heights and ray hits on the one
// terrain grid of the world.

#include "zaxel/ZaxelMath.h"

// The terrain's height at (x, z); 0 outside the grid.
float GetGroundHeight(float x, float z);
// The ray (origin x, y, z, then direction x, y, z) against the ground. A hit
// below height 0 is mirrored above it, so a hit never lies under the world.
bool PickGround(const float ray[6], Vector3& point);
// Puts the point on the ground and returns its new height.
float SnapToGround(Vector3& point);
