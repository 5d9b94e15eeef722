#pragma once
// The record that describes a cog to create: the one parameter of "Create"
// and the first 64 bytes of "NetCreate", sent between machines unchanged
// (little-endian, single-precision floats).

#include <cstddef>
#include <cstdint>
#include <string>

#include "zaxel/ZaxelMath.h"

struct SpawnInfo {
  // What a record creates.
  enum Kind : int32_t {
    kQueen = 0,
    kBase = 1,
    kResource = 2,
    kBasePoint = 3,
    kResSpawner = 4,
    kCreepSpawn = 5,
  };
  static constexpr int32_t kKindCount = 6;

  SpawnInfo() = default;
  SpawnInfo(int32_t kind_, const Vector3& position_, int32_t player_, int32_t boids_, int32_t variant_,
            const Vector3& velocity_ = Vector3(), const Quaternion& orientation_ = Quaternion())
      : position(position_),
        orientation(orientation_),
        velocity(velocity_),
        boids(boids_),
        player(player_),
        variant(variant_),
        kind(kind_) {}

  // Every float finite.
  bool IsFinite() const;

  Vector3 position;
  Quaternion orientation;  // w, x, y, z
  Vector3 velocity;
  int32_t boids = 0;
  // A worth or strength the new cog's "Create" takes over.
  int32_t value = 0;
  int32_t player = 0;
  // Queen type 0 to 2, or resource colour 0 to 3; -1 leaves it open.
  int32_t variant = -1;
  // A resource's spawner (cog id); -1 for none.
  int32_t link = -1;
  int32_t kind = kBasePoint;
};
static_assert(sizeof(SpawnInfo) == 64);
static_assert(offsetof(SpawnInfo, orientation) == 12 && offsetof(SpawnInfo, velocity) == 28 &&
              offsetof(SpawnInfo, boids) == 40 && offsetof(SpawnInfo, value) == 44 &&
              offsetof(SpawnInfo, player) == 48 && offsetof(SpawnInfo, variant) == 52 &&
              offsetof(SpawnInfo, link) == 56 && offsetof(SpawnInfo, kind) == 60);

// The record of a "Spawn" keyword at the point for the local player; any
// unknown keyword gives the default record (a base point). Random types
// are drawn here, so every machine creates the same cog.
SpawnInfo SpawnRecordFor(const std::string& keyword, const Vector3& point, int32_t localPlayer);
