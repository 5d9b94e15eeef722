#include "logic/units/UnitComp.h"

#include "ai/FlockController.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/SelectComp.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"

namespace {
constexpr uint32_t kVersion = 0;
}

UnitComp::~UnitComp() = default;

void UnitComp::WriteXML(XMLWriter& writer) { ComponentScope scope(writer, kCompID, kVersion); }

void UnitComp::ReadXML(XMLReader& reader) { ComponentScope scope(reader); }

void UnitComp::WriteBinary(BinaryStream& stream) { ComponentScope scope(stream, kCompID, kVersion); }

void UnitComp::ReadBinary(BinaryStream& stream) { ComponentScope scope(stream); }

PlayerInfo* UnitComp::GetOwnerPlayer() const {
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!mOwner || !logic || !logic->mGame) return nullptr;
  auto* select = static_cast<SelectComp*>(mOwner->GetComponent(SelectComp::kCompID));
  return select ? &logic->mGame->GetPlayer(select->player) : nullptr;
}

int32_t UnitComp::GetBoidCount() const { return mHasFlock ? mFlockController->GetNumBoids() : 0; }
