// The hover text a unit shows for the unit under the cursor.

#include "logic/units/UnitHover.h"

#include <string>

#include "ai/FlockController.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/PlayerInfo.h"
#include "logic/screens/MenuController.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "logic/units/UnitInterface.h"
#include "zaxel/Cog.h"

namespace {

constexpr int32_t kResourcesPerQueen = 3;
constexpr int32_t kNaniteColour = 3;

template <class T>
T* ComponentOf(Cog* cog, uint32_t compId) {
  // The cast is unchecked: T and compId must name the same component.
  return cog ? static_cast<T*>(cog->GetComponent(compId)) : nullptr;
}

// Classes beat each other in a ring: aggressive over defensive over
// intelligent over aggressive.
float ClassAdvantage(int32_t own, int32_t other) {
  if ((own == 1 && other == 2) || (own == 2 && other == 3) || (own == 3 && other == 1)) return 2.0f;
  if ((own == 1 && other == 3) || (own == 2 && other == 1) || (own == 3 && other == 2)) return 0.5f;
  // Equal classes land here, and so does any pairing with a base (class 4), leaving the boid ratio
  // as it is.
  return 1.0f;
}

// The upper limit belongs to "High" and the lower one to "Low". Between units of the same class,
// 60 boids against 30 give 2.0 and "High", while 30 against 60 give 0.5 and "Low".
std::string ThreatWord(float ratio) {
  if (ratio >= 2.0f) return "High";
  if (ratio > 0.5f) return "Moderate";
  return "Low";
}

std::string QueenText(const UnitComp& own, SelectComp& hovered) {
  std::string text;
  UnitComp* target = ComponentOf<UnitComp>(hovered.GetOwner(), UnitComp::kCompID);
  // Without a flock there is no count to compare, so the description and threat are left out and
  // the side alone is shown.
  if (target && target->mHasFlock) {
    if (target->mUnitInterface) text += target->mUnitInterface->GetInfoText();
    text += "\nThreat: ";
    float ratio = static_cast<float>(target->GetBoidCount()) / static_cast<float>(own.GetBoidCount());
    ratio *= ClassAdvantage(own.mUnitClass, target->mUnitClass);
    text += ThreatWord(ratio);
  }
  const PlayerInfo* player = own.GetOwnerPlayer();
  // When the own unit's player can't be found, the hovered unit is reported as an enemy.
  const bool friendly = player && player->IsFriendly(hovered.player);
  text += friendly ? "\nThis unit is Friendly!" : "\nThis unit is an Enemy!";
  return text;
}

std::string ResourceText(const UnitComp& own, SelectComp& hovered) {
  const Gatherable* gather = ComponentOf<Gatherable>(hovered.GetOwner(), Gatherable::kCompID);
  // An empty description leaves the tool tip with the name alone.
  if (!gather) return "";
  std::string text;
  if (gather->colour == kNaniteColour) {
    // This colour adds to the swarm and does not count towards a new queen, so no tally is shown.
    text += "Gather this resources to add 25 Nanites to your Queen!\n";
  } else if (gather->colour >= 0 && gather->colour < kNaniteColour) {
    // The range test above also keeps the index into resources within 0 to 2. With 1 already
    // gathered, the text asks for 2 more.
    const PlayerInfo* player = own.GetOwnerPlayer();
    const int32_t gathered = player ? player->resources[gather->colour] : 0;
    text += "Gather " + std::to_string(kResourcesPerQueen - gathered) +
            " more resources of this color to get a new queen!\n";
  }
  // Tested after the colour line, so a resource already taken still tells what its colour brings.
  if (!gather->IsFree()) return text + "This resource has already been gathered.\n";
  const int32_t swarm = own.mHasFlock ? own.mFlockController->GetGroupCount(0) : 0;
  // Only group 0 counts; boids moved to another group don't help. With 20 points and 15 boids in
  // the swarm the text asks for 5 more, and at exactly 20 the resource can be gathered.
  const int32_t need = gather->Points - swarm;
  if (need > 0)
    return text + "This Queen needs " + std::to_string(need) + " more Nanites to gather the Resource.";
  return text + "This resource can be Gathered by your Queen";
}

}  // namespace

ToolTipInfo HoverInfo(const UnitComp& own, SelectComp& hovered) {
  ToolTipInfo info;
  if (Cog* owner = hovered.GetOwner()) info.CommandName = owner->GetName();
  if (hovered.kind == SelectComp::kQueen) info.Des = QueenText(own, hovered);
  if (hovered.kind == SelectComp::kResource) info.Des = ResourceText(own, hovered);
  return info;
}

// A member of UnitComp, defined here beside the text it needs. HoverInfo takes references, so the
// null test on hovered has to come before the call.
void UnitComp::ShowHoverInfo(SelectComp* hovered) {
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!hovered || !logic || !logic->mMenu) return;
  logic->mMenu->ShowToolTip(HoverInfo(*this, *hovered));
}
