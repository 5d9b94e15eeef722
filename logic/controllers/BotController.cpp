#include "logic/controllers/BotController.h"

#include "logic/LogicZaxel.h"
#include "zaxel/CoreEngine.h"

static CogTypeRegistrar<BotController> sRegistrar("BotController");

void BotController::Register(CogClass&) {}

BotController::~BotController() {
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mBots == this) logic->mBots = nullptr;
}

void BotController::Init(uint32_t) {
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->SetBotController(this);
  CoreEngine::Instance()->Subscribe("BotList", this);
}
