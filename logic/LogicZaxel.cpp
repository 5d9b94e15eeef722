/*
 * Ties the game logic to the engine: it registers component creators, creates the game and menu
 * controllers, reads the settings and runs the controllers each frame. The intro needs both the
 * game and the input controller, which can arrive in either order, so Start and SetInputController
 * each check for the other one before starting it. Update copies the frame times first, so the
 * controllers it calls see this frame's values.
 */
#include "logic/LogicZaxel.h"

#include "Network/NetworkZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/NetCalls.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

// Set by CreateLogicZaxel and not by the constructor, so a module built directly is not found
// through Instance.
LogicZaxel* gInstance = nullptr;

ComponentCreatorOf<UnitComp> sUnitCompCreator;
ComponentCreatorOf<SelectComp> sSelectCompCreator;
ComponentCreatorOf<Gatherable> sGatherableCreator;

}  // namespace

LogicZaxel::LogicZaxel() = default;

LogicZaxel::~LogicZaxel() {
  // Another module may have become the instance since; destroying this one must not clear that
  // pointer.
  if (gInstance == this) gInstance = nullptr;
}

LogicZaxel* LogicZaxel::Instance() { return gInstance; }

Zaxel* CreateLogicZaxel() {
  gInstance = new LogicZaxel();
  return gInstance;
}

void LogicZaxel::RegisterTypes() {
  CompControl& registry = CoreEngine::Instance()->GetCompControl();
  registry.RegisterComp(UnitComp::kCompID, &sUnitCompCreator);
  registry.RegisterComp(SelectComp::kCompID, &sSelectCompCreator);
  registry.RegisterComp(Gatherable::kCompID, &sGatherableCreator);
}

void LogicZaxel::Start() {
  CogControl& cogs = CoreEngine::Instance()->GetCogControl();
  mGame = static_cast<GameController*>(cogs.CreateAndSetup("GameController", 0));
  if (mInput) mGame->StartIntro();
  cogs.CreateAndSetup("MenuController", 0);
  ReadSettings();
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) {
    // The file name comes from mConfig, so this has to stay after ReadSettings.
    graphics->GetEnvironmentCube().Load(mConfig.introCubeMapFile);
  }
  if (NetworkZaxel* network = NetworkZaxel::Instance()) AllowGameCalls(network->GetNetFunctions());
}

void LogicZaxel::ReadSettings() {
  // Starting from the defaults keeps nothing of an earlier read; they also stand when the first
  // element is not "serializable".
  mConfig = LogicConfig();
  XMLReader reader;
  reader.Open(kSettingsFile);
  if (reader.BeginElement(nullptr) && reader.ElementName() == "serializable") {
    reader.Read("introCubeMapFile", mConfig.introCubeMapFile);
    reader.Read("ShowTutorial", mConfig.ShowTutorial);
    reader.Read("ShowToolTips", mConfig.ShowToolTips);
    reader.Read("mapXMLFiles", mConfig.mapXMLFiles);
    mConfig.mCurrentMap = 0;
    reader.EndElement("serializable");
  }
  reader.Close();
}

void LogicZaxel::Update() {
  const FrameTimer& timer = CoreEngine::Instance()->GetFrameTimer();
  mFrameTime = static_cast<float>(timer.GetFrameTime());
  mTotalTime = static_cast<float>(timer.GetTotalTime());
  if (mGame) mGame->Update();
  if (mInput) mInput->Update();
  if (mMenu) mMenu->Update();
}

void LogicZaxel::SetInputController(InputController* input) {
  // Null empties the slot: Update then passes over the input and GetSelectedCog returns null.
  mInput = input;
  if (input) input->EnableControls();
  if (input && mGame) mGame->StartIntro();
}

SelectComp* LogicZaxel::GetSelectedCog() const { return mInput ? mInput->GetSelection() : nullptr; }
