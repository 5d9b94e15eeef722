/*
 * Turns a spawn keyword into a spawn record by way of a table, and tests records for finite
 * numbers. SpawnRecordFor copies the row's plain columns and replaces the markers in the others:
 * kLocal becomes the caller's player, and the two random markers become a fresh draw, so equal
 * calls can give different records. An unknown keyword gives a record with only its position
 * filled in.
 */
#include "logic/SpawnInfo.h"

#include <cmath>

namespace {

// Draws a queen type or a resource colour.
constexpr int32_t kRandomQueenType = -2;
// The random markers must differ from -1, which the variant column holds as a plain value and
// passes on unchanged.
constexpr int32_t kRandomColour = -3;
// Stands for the local player.
constexpr int32_t kLocal = -1;

struct SpawnKeyword {
  const char* keyword;
  int32_t kind;
  int32_t boids;
  int32_t value;
  int32_t player;
  int32_t variant;
};

constexpr SpawnKeyword kKeywords[] = {
    {"base", SpawnInfo::kBase, 0, 0, kLocal, -1},
    {"superqueen", SpawnInfo::kQueen, 1000, 0, kLocal, kRandomQueenType},
    {"superenemyqueen", SpawnInfo::kQueen, 1000, 0, 2, kRandomQueenType},
    {"queen", SpawnInfo::kQueen, 50, 0, kLocal, kRandomQueenType},
    {"agrqueen", SpawnInfo::kQueen, 50, 0, kLocal, 0},
    {"defqueen", SpawnInfo::kQueen, 50, 0, kLocal, 1},
    {"intqueen", SpawnInfo::kQueen, 50, 0, kLocal, 2},
    {"basepoint", SpawnInfo::kBasePoint, 0, 0, 0, -1},
    {"basept", SpawnInfo::kBasePoint, 0, 0, 0, -1},
    {"resource", SpawnInfo::kResource, 0, 15, 0, kRandomColour},
    {"res", SpawnInfo::kResource, 0, 15, 0, kRandomColour},
    {"resspawner", SpawnInfo::kResSpawner, 0, 0, 0, -1},
    {"resspawn", SpawnInfo::kResSpawner, 0, 0, 0, -1},
    {"enemyqueen", SpawnInfo::kQueen, 50, 0, 2, kRandomQueenType},
    {"creepspawn", SpawnInfo::kCreepSpawn, 0, 75, 0, -1},
    {"creepqueen", SpawnInfo::kQueen, 50, 0, 0, kRandomQueenType},
    {"enemybase", SpawnInfo::kBase, 0, 0, 0, -1},
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// One NaN or infinity in position, velocity or orientation is enough for false; the other fields
// are not examined.
bool SpawnInfo::IsFinite() const {
  return Finite(position) && Finite(velocity) && std::isfinite(orientation.w) &&
         std::isfinite(orientation.x) && std::isfinite(orientation.y) && std::isfinite(orientation.z);
}

SpawnInfo SpawnRecordFor(const std::string& keyword, const Vector3& point, int32_t localPlayer) {
  SpawnInfo record;
  record.position = point;
  for (const SpawnKeyword& entry : kKeywords) {
    // The whole keyword must match, case included, so "Queen" finds no row.
    if (keyword != entry.keyword) continue;
    record.kind = entry.kind;
    record.boids = entry.boids;
    record.value = entry.value;
    // With localPlayer 4, "queen" goes to player 4, while "enemyqueen" stays with player 2 and
    // "creepqueen" with player 0.
    record.player = entry.player == kLocal ? localPlayer : entry.player;
    if (entry.variant == kRandomQueenType) {
      record.variant = RandomInt(0, 2);
    } else if (entry.variant == kRandomColour) {
      record.variant = RandomInt(0, 3);
    } else {
      record.variant = entry.variant;
    }
    break;
  }
  return record;
}
