#pragma once
// A match of two players on the shipped level, for the tests of the unit
// cogs: units are made through the game controller's "Create", as the game
// makes them, and the cog just made is at hand.

#include <iterator>

#include "logic/LogicTestSupport.h"
#include "logic/units/UnitComp.h"

namespace logictest {

class UnitHostTest : public LogicHostTest {
 protected:
  void SetUp() override {
    LogicHostTest::SetUp();
    StartMatch(2);
  }
  // "Create" on "Game" with the record; the cog it made (the newest).
  template <class T>
  T* Make(const SpawnInfo& record) {
    Param block(record);
    host->core->CallFunction("Game", "Create", block);
    return dynamic_cast<T*>(std::prev(Cogs().GetCogs().end())->second);
  }
  template <class T>
  T* Make(int32_t kind, const Vector3& position, int32_t player, int32_t boids, int32_t variant,
          int32_t value = 0) {
    SpawnInfo record(kind, position, player, boids, variant);
    record.value = value;
    return Make<T>(record);
  }
  static UnitComp& UnitOf(Cog* cog) { return *static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)); }
  template <class... T>
  void CallOn(Cog* cog, const std::string& function, const T&... values) {
    if constexpr (sizeof...(T) == 0) {
      cog->CallFunction(function);
    } else {
      Param block(values...);
      cog->CallFunction(function, block);
    }
  }
  // Frames of the fixed clock (0.05 s) for the seconds.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.05f + 0.5f)); }
};

}  // namespace logictest
