#pragma once
// The units' network update packets: little-endian, no padding. Layout B
// (40 bytes) is the cog's position, velocity and orientation (w, x, y, z);
// layout A (44 bytes) adds the flock's boid count as an i32. Queens and
// bases send layout A; resources, base points and creep spawns layout B.
//
// A packet comes from the network: one shorter than its layout or holding
// a value that is not finite is ignored whole.

#include <cstdint>

#include "Network/NetBuffer.h"
#include "zaxel/ZaxelMath.h"

class PositionalCog;

struct UnitPlacement {
  Vector3 position;
  Vector3 velocity;
  Quaternion orientation;
};

constexpr uint32_t kPlacementPacketSize = 40;
constexpr uint32_t kUnitPacketSize = 44;
// A received boid count is held to this range.
constexpr int32_t kMaxPacketBoids = 10000;

// Empties the buffer, then appends layout B or A.
void WritePlacementPacket(NetBuffer& buffer, const PositionalCog& cog);
void WriteUnitPacket(NetBuffer& buffer, const PositionalCog& cog, int32_t boids);

// Reads the layout from the packet's read position. False, with the output
// unchanged, for a short packet or a value that is not finite.
bool ReadPlacementPacket(NetBuffer& packet, UnitPlacement& placement);
// The boid count comes back held to 0 to kMaxPacketBoids.
bool ReadUnitPacket(NetBuffer& packet, UnitPlacement& placement, int32_t& boids);

// Position, velocity and orientation become the packet's, unsmoothed.
void ApplyPlacement(PositionalCog& cog, const UnitPlacement& placement);
