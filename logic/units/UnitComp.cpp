#include "logic/units/UnitComp.h"

#include "ai/FlockController.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/SelectComp.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

namespace {
constexpr uint32_t kVersion = 0;
}

UnitComp::~UnitComp() = default;

void UnitComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }

void UnitComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }

void UnitComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }

void UnitComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

PlayerInfo* UnitComp::GetOwnerPlayer() const {
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!mOwner || !logic || !logic->mGame) return nullptr;
  auto* select = static_cast<SelectComp*>(mOwner->GetComponent(SelectComp::kCompID));
  return select ? &logic->mGame->GetPlayer(select->player) : nullptr;
}

int32_t UnitComp::GetBoidCount() const { return mHasFlock ? mFlockController->GetNumBoids() : 0; }
