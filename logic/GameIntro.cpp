// The game controller's intro: a full-screen logo picture, then a flock of
// up to 900 boids that forms two logos and swarms to music, and at last the
// main menu.

#include <cmath>

#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/GameController.h"
#include "logic/IntroFlock.h"
#include "logic/LogicZaxel.h"
#include "logic/controllers/AudioController.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr const char* kIntroFile = "Data/IntroFlock.xml";
constexpr const char* kIntroPicture = "Textures/FL512.png";
constexpr float kPictureTime = 10.0f;
// The boids that stream in while the first logo is due, per second, and how
// far from the centre they appear.
constexpr float kArrivalRate = 200.0f;
constexpr float kArrivalDistance = 150.0f;
constexpr float kArrivalTime = 5.0f;
// How the swarm leaves at the end.
constexpr float kLeaveInterval = 0.5f;
constexpr int32_t kLeaving = 115;

// Both stay from one intro to the next, remainders included.
float gArrivals = 0.0f;
float gLeaveClock = 0.0f;

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }

GuiSystem* Gui() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics && graphics->GetDevice() ? graphics->GetGuiSystem() : nullptr;
}

void PlaySound(const char* name) {
  if (AudioController* audio = Logic().mAudio) audio->PlaySound(name);
}

void StopSound(const char* name) {
  if (AudioController* audio = Logic().mAudio) audio->StopSound(name);
}

}  // namespace

void GameController::StartIntro() {
  if (InputController* input = Logic().mInput) input->ResetCamera();
  Logic().mInMenu = true;
  mIntroTimer = kPictureTime;
  mIntroState = 0;
  if (GetIntroFlock()) return;
  CogControl& cogs = CoreEngine::Instance()->GetCogControl();
  Cog* flock = cogs.CreateCog("IntroFlock", 0);
  XMLReader reader;
  reader.Open(kIntroFile);
  if (reader.BeginElement(nullptr) && reader.ElementName() == "cog") {
    flock->ReadXML(reader);
    reader.EndElement("cog");
  }
  reader.Close();
  flock->Setup(0);
  mIntroFlock = CogHandle(flock);
  if (PositionalCog* placed = flock->GetPositional()) placed->Position = Vector3();
}

void GameController::UpdateIntro() {
  const float frameTime = Logic().mFrameTime;
  mIntroTimer -= frameTime;
  if (mIntroTimer < 0.0f) StepIntro();
  IntroFlock* flock = GetIntroFlock();
  if (mIntroState == 0) {
    if (GuiSystem* gui = Gui()) {
      if (!mIntroPicture.IsSet()) mIntroPicture.Load(kIntroPicture);
      gui->ShowOverlay(mIntroPicture);
    }
  } else if (mIntroState == 1 && mIntroTimer < kArrivalTime && flock) {
    gArrivals += frameTime * kArrivalRate;
    if (gArrivals > 1.0f) {
      const float whole = std::floor(gArrivals);
      const int32_t room = kIntroBoids - flock->mFlock.GetNumBoids();
      const int32_t n = std::max(0, std::min(static_cast<int32_t>(whole), room));
      // New boids appear where group 0's centre points, for this one call.
      if (FlockInfo* info = flock->mFlock.GetGroupInfo(0); info && n > 0) {
        Vector3 arrival = flock->Position + RandomUnitVector() * kArrivalDistance;
        Vector3* centre = info->ownerPosition;
        info->ownerPosition = &arrival;
        flock->AddBoids(n);
        info->ownerPosition = centre;
      }
      gArrivals -= whole;
    }
  } else if (mIntroState == 4 && flock) {
    gLeaveClock += frameTime;
    if (gLeaveClock > kLeaveInterval) {
      flock->RemoveBoids(kLeaving);
      gLeaveClock = 0.0f;
    }
  }
}

void GameController::StepIntro() {
  IntroFlock* flock = GetIntroFlock();
  switch (mIntroState) {
    case 0:
      if (GuiSystem* gui = Gui()) gui->FadeIn();
      mIntroState = 1;
      mIntroTimer = 5.0f;
      break;
    case 1:
      if (flock) {
        flock->SetBoidCount(kIntroBoids);
        flock->FormLogo();
      }
      PlaySound("Ferolan");
      mIntroState = 2;
      mIntroTimer = 6.5f;
      break;
    case 2:
      if (flock) flock->FormTeamLogo();
      StopSound("Ferolan");
      PlaySound("Guitar");
      mIntroState = 3;
      mIntroTimer = 6.5f;
      break;
    case 3:
      if (flock) flock->Swarm();
      StopSound("Guitar");
      PlaySound("Drums");
      mIntroState = 4;
      mIntroTimer = 4.0f;
      break;
    case 4:
      StopSound("Drums");
      EndIntro();
      break;
    default:
      mIntroState = kIntroOver;
      break;
  }
}

// The end of the timeline: no boids left, the main menu.
void GameController::EndIntro() {
  if (IntroFlock* flock = GetIntroFlock()) {
    flock->SetBoidCount(0);
    flock->mFlock.ClearDeadBoids();
  }
  if (MenuController* menu = Logic().mMenu) menu->mainmenu();
  mIntroState = kIntroOver;
  mIntroTimer = 5.0f;
}

void GameController::IntroClick() {
  if (!Logic().mInMenu || mIntroState < 0 || mIntroState > 4) return;
  if (mIntroState == 0) {
    if (GuiSystem* gui = Gui()) gui->FadeIn();
  }
  for (const char* sound : {"Ferolan", "Guitar", "Drums"}) StopSound(sound);
  EndIntro();
}

std::vector<std::string> GameController::IntroFiles() { return {kIntroFile, kIntroPicture}; }
