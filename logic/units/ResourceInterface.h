#pragma once
// The resource's second interface: what its Gatherable component asks of
// the resource cog at each change of the gather state.

#include <cstdint>

#include "zaxel/ZaxelMath.h"

class ResourceInterface {
 public:
  virtual ~ResourceInterface() = default;

  // The resource is held by the unit (it rides with the unit's flock).
  virtual void Attach(uint32_t unit) = 0;
  // The resource follows the unit closely (on its way to be consumed).
  virtual void Follow(uint32_t unit) = 0;
  // Released where it is.
  virtual void Drop() = 0;
  // Thrown at the point, for the player; it goes when it hits something.
  virtual void Consume(Vector3 point, uint32_t player) = 0;
};
