#pragma once
// A two-player match on the shipped level, for the tests of its units.

#include <cmath>
#include <cstring>

#include "ai/AIZaxel.h"
#include "ai/Bot.h"
#include "ai/FlockController.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/LogicTestSupport.h"
#include "logic/controllers/BotController.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "physics/Plosion.h"

namespace logictest {

class GameUnitsTest : public LogicHostTest {
 protected:
  void SetUp() override {
    LogicHostTest::SetUp();
    StartMatch(2);
  }
  // Creates the record and returns the new cog.
  PositionalCog* Make(const SpawnInfo& record) {
    Param block(record);
    host->core->CallFunction("Game", "Create", block);
    return Cogs().AccessCog(LastId())->GetPositional();
  }
  uint32_t LastId() const { return std::prev(LogicZaxel::Instance()->mGame->GetUnits().end())->first; }
  SelectComp* Select(uint32_t id) {
    return static_cast<SelectComp*>(Cogs().AccessCog(id)->GetComponent(SelectComp::kCompID));
  }
};

}  // namespace logictest
