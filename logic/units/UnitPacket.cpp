/*
 * Packs a cog's placement, with or without a boid count, into a byte buffer and unpacks it again.
 * Both layouts share AppendPlacement and ReadPlacement, whose field orders must match on every
 * machine in the game. The readers fill a local placement and copy it out only after the last
 * value has passed, so the caller never sees half a packet. Moving the cog is a separate step,
 * ApplyPlacement.
 */
#include "logic/units/UnitPacket.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zaxel/Cog.h"

namespace {

// Copies the bit pattern through memcpy, since reading a float through an integer pointer is
// undefined in C++.
void AppendFloat(NetBuffer& buffer, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  buffer.AppendU32(bits);
}

bool ReadFloat(NetBuffer& packet, float& value) {
  uint32_t bits = 0;
  if (!packet.ReadU32(bits)) return false;
  std::memcpy(&value, &bits, sizeof(value));
  // The value is already stored when this fails, so callers must read into a temporary.
  return std::isfinite(value);
}

// Ten floats of 4 bytes make the 40 of kPlacementPacketSize. A field added here must also go into
// ReadPlacement and both size constants.
void AppendPlacement(NetBuffer& buffer, const PositionalCog& cog) {
  for (float value :
       {cog.Position.x, cog.Position.y, cog.Position.z, cog.Velocity.x, cog.Velocity.y, cog.Velocity.z,
        cog.Orientation.w, cog.Orientation.x, cog.Orientation.y, cog.Orientation.z}) {
    AppendFloat(buffer, value);
  }
}

bool ReadPlacement(NetBuffer& packet, UnitPlacement& out) {
  float* fields[] = {&out.position.x,    &out.position.y,   &out.position.z,    &out.velocity.x,
                     &out.velocity.y,    &out.velocity.z,   &out.orientation.w, &out.orientation.x,
                     &out.orientation.y, &out.orientation.z};
  for (float* field : fields) {
    if (!ReadFloat(packet, *field)) return false;
  }
  return true;
}

}  // namespace

void WritePlacementPacket(NetBuffer& buffer, const PositionalCog& cog) {
  buffer.Clear();
  AppendPlacement(buffer, cog);
}

void WriteUnitPacket(NetBuffer& buffer, const PositionalCog& cog, int32_t boids) {
  buffer.Clear();
  AppendPlacement(buffer, cog);
  buffer.AppendI32(boids);
}

bool ReadPlacementPacket(NetBuffer& packet, UnitPlacement& placement) {
  // Only a short packet fails; bytes beyond the layout are left unread.
  if (packet.Remaining() < kPlacementPacketSize) return false;
  UnitPlacement read;
  if (!ReadPlacement(packet, read)) return false;
  placement = read;
  return true;
}

bool ReadUnitPacket(NetBuffer& packet, UnitPlacement& placement, int32_t& boids) {
  if (packet.Remaining() < kUnitPacketSize) return false;
  UnitPlacement read;
  int32_t count = 0;
  if (!ReadPlacement(packet, read) || !packet.ReadI32(count)) return false;
  placement = read;
  // A count out of range is held, not refused: -5 becomes 0 and 20000 becomes 10000.
  boids = std::clamp(count, 0, kMaxPacketBoids);
  return true;
}

void ApplyPlacement(PositionalCog& cog, const UnitPlacement& placement) {
  cog.Position = placement.position;
  cog.Velocity = placement.velocity;
  cog.Orientation = placement.orientation;
}
