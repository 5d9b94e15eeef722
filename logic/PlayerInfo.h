#pragma once
// The players of a match and the slots of the game set-up: a set-up slot
// (what "SetPlayerInfo" carries between machines), the game options, one
// player's record in a match and the player colour table.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "zaxel/Color.h"

class UnitComp;

// The options of the set-up.
struct GameSettings {
  std::string mMapFile = "Data/LevelTwo.xml";
  std::string mTileSet = "Grass";
  // 0 "Survival", anything else "TeamAttack".
  int32_t mMode = 0;
  // The game clock's time scale during the match: 0.25 to 4, by halves.
  float mSpeed = 1.0f;
  // Resources placed round each base at the start, 0 to 5.
  int32_t mResources = 5;
  // Minutes, 0 (no limit) to 30 in steps of 5.
  int32_t mTimeLimit = 0;
};

// One slot of the set-up. Between machines its five numbers travel as one
// 20-byte value (Packed) and the name as a second, a 20-byte text field.
struct SlotInfo {
  enum State : int32_t { kOpen = 0, kClosed = 1, kHuman = 2, kBot = 3 };
  // Queen types; kRandomQueen is drawn when the queen is made.
  static constexpr int32_t kRandomQueen = 3;

  struct Packed {
    int32_t slot;
    int32_t state;
    int32_t colour;
    int32_t start;
    int32_t queen;
  };

  Packed Pack() const { return {slot, state, colour, start, queen}; }
  void Take(const Packed& values, const std::string& text);
  bool IsPlaying() const { return state == kHuman || state == kBot; }

  int32_t slot = -1;
  int32_t state = kOpen;
  int32_t colour = -1;
  int32_t start = -1;
  int32_t queen = -1;
  std::string name;
};
static_assert(sizeof(SlotInfo::Packed) == 20);

// One entry of a player's upgrade table.
struct UpgradeInfo {
  std::string name;
  int32_t cost = 25;
  float time = 30.0f;
  bool done = false;
  bool started = false;
};

// A player's record in a match; player 0 is the neutral player.
class PlayerInfo {
 public:
  static constexpr int32_t kUnsetNumber = 31256468;
  static constexpr int32_t kUpgradeCount = 8;

  PlayerInfo();

  // Enters the unit, counts it as a base or another unit and applies the
  // player's finished enhancements.
  void AddUnit(UnitComp* unit, uint32_t id);
  // Counts the unit out (it stays in units until its cog is destroyed);
  // false when the id is not one of the player's units.
  bool RemoveUnit(uint32_t id);
  // A resource of that colour (0 to 2) delivered to one of the player's
  // bases; every third of a colour queues a queen of it on every base.
  void AddGathered(int32_t colour);
  // The finished enhancements that apply to the unit, each raising its
  // threat value by 25.
  void ApplyEnhancements(UnitComp* unit);
  // Marks the upgrade done and applies it to every unit; an unknown key or
  // an upgrade already done changes nothing.
  void ApplyUpgrade(int32_t key);
  // The player's own number or one of its allies.
  bool IsFriendly(int32_t player) const;

  std::string name;
  int32_t number = kUnsetNumber;
  int32_t resources[3] = {0, 0, 0};
  // The build account: credited with the Worth of every resource delivered
  // to the player's units; bases and upgrades are paid from it.
  int32_t account = 0;
  std::list<int32_t> queuedQueens;
  int32_t boids = 0;
  Color colour{1.0f, 1.0f, 1.0f, 1.0f};
  bool bot = false;
  std::set<int32_t> allies;
  std::map<uint32_t, UnitComp*> units;
  std::map<int32_t, UpgradeInfo> upgrades;
  int32_t otherUnits = 0;
  int32_t bases = 0;

 private:
  // Calls the function directly on every base of the player but one.
  void CallOnBases(const char* function, uint32_t skipped);
};

// The colour of a player's colour index; grey-black for any index off the
// table.
Color PlayerColor(int32_t index);
