// The developer console's switches of the other modules and of its own
// click tools.

#include <filesystem>

#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "audio/AudioZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/controllers/DevController.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

namespace {

// netloss passes this rate whether it turns the loss on or off; the first argument decides which.
constexpr float kPacketLossRate = 0.25f;
const Vector3 kUpwardForce(0.0f, 100.0f, 0.0f);

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

void Print(const std::string& line) { GetConsole().AddLine(line); }

// Flips one of the graphics module's display switches.
void Flip(bool GraphicsZaxel::*flag) {
  // The switch comes in as a pointer to member, so one body serves each bool of the module:
  // Flip(&GraphicsZaxel::water) reads and writes graphics->water. Without a graphics module the
  // command does nothing.
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->*flag = !(graphics->*flag);
}

GameController* Game() {
  LogicZaxel* logic = LogicZaxel::Instance();
  // Null without a logic module or a game; the commands that use it then do nothing.
  return logic ? logic->mGame : nullptr;
}

// Makes the folder when it is missing; false when it cannot be made.
bool MakeFolder(const std::string& folder) {
  std::error_code error;
  // The result is not tested, because create_directories also returns false when the folder
  // already exists. The is_directory check below decides instead, and it also catches a plain file
  // that has the folder's name. With the error_code forms, a failure is reported here and not
  // thrown.
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) {
    Print("Could not make the folder " + folder);
    return false;
  }
  return true;
}

}  // namespace

// ---- other modules ----

void DevController::hud() { Flip(&GraphicsZaxel::hud); }
void DevController::fps() { Flip(&GraphicsZaxel::fps); }
void DevController::wire() { Flip(&GraphicsZaxel::wire); }
void DevController::nor() { Flip(&GraphicsZaxel::nor); }
void DevController::parts() { Flip(&GraphicsZaxel::parts); }
void DevController::objs() { Flip(&GraphicsZaxel::objs); }
void DevController::terra() { Flip(&GraphicsZaxel::terra); }
void DevController::water() { Flip(&GraphicsZaxel::water); }
void DevController::shadow() { Flip(&GraphicsZaxel::shadow); }
void DevController::bound() { Flip(&GraphicsZaxel::bound); }
void DevController::vol() { Flip(&GraphicsZaxel::vol); }

void DevController::simple() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  graphics->simple = !graphics->simple;
  // The three switches are set from simple, not flipped, so they end in a known state whatever
  // they were before. Water turned off by hand comes back on when simple mode is switched on and
  // off again.
  graphics->water = !graphics->simple;
  graphics->shadow = !graphics->simple;
  graphics->parts = !graphics->simple;
}

void DevController::console() {
  // The sound goes by name through "Audio", so this code needs no pointer to the audio controller.
  // It is requested before the flip and without looking at the state, so opening and closing sound
  // alike.
  Param sound(std::string("Console"));
  CoreEngine::Instance()->CallFunction("Audio", "PlaySound", sound);
  Flip(&GraphicsZaxel::console);
}

void DevController::commands() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (GuiSystem* gui = graphics ? graphics->GetGuiSystem() : nullptr)
    gui->SetCommandsEnabled(!gui->CommandsEnabled());
}

void DevController::fullscreen() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->ToggleFullscreen();
}

void DevController::ls() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance())
    graphics->GetMethodLibrary().Reload(graphics->GetDevice());
}

void DevController::resetaudio() {
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->Reload();
}

// The physics module prints the new state of both.
void DevController::physics() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->TogglePhysics();
}

void DevController::qtree() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->ToggleQuadTree();
}

void DevController::ApplyUpwardForce() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->ApplyForceToAll(kUpwardForce);
}

void DevController::flocks() {
  if (AIZaxel* ai = AIZaxel::Instance()) Print(std::string("Flocks: ") + TrueFalse(ai->ToggleRunFlocks()));
}

void DevController::ai() {
  if (AIZaxel* ai = AIZaxel::Instance()) Print(std::string("AI: ") + TrueFalse(ai->ToggleRunBots()));
}

void DevController::objinfo() {
  if (AIZaxel* ai = AIZaxel::Instance()) ai->ToggleObjInfo();
}

void DevController::numnanites() {
  if (AIZaxel* ai = AIZaxel::Instance())
    Print("Total number of nanites: " + std::to_string(ai->GetTotalBoids()));
}

void DevController::netloss() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!network) return;
  // The network module is asked for the current state, so there is no second flag here that could
  // fall out of step: on sends 0, off sends 1.
  network->SetPacketLoss(network->IsPacketLossOn() ? 0 : 1, kPacketLossRate);
}

void DevController::hudupdate() {
  if (GameController* game = Game()) game->ToggleHudUpdates();
}

void DevController::unitupdate() {
  if (GameController* game = Game()) game->ToggleUnitUpdates();
}

void DevController::netupdate() {
  if (GameController* game = Game()) game->ToggleNetUpdates();
}

void DevController::control() {
  if (GameController* game = Game()) game->ControlAllPlayers();
}

// ---- the engine ----

void DevController::clear() {
  // Every cog but this one goes, so "restart" can still be typed.
  CogControl& cogs = CoreEngine::Instance()->GetCogControl();
  for (const auto& [id, cog] : cogs.GetCogs()) {
    if (cog != this) cogs.DestroyCog(cog);
  }
}

void DevController::dis() { CoreEngine::Instance()->GetCogControl().ListCogs(); }

void DevController::exportdefs() {
  CoreEngine* core = CoreEngine::Instance();
  // Both counts start at 0 and the folders are handled apart. If "CompDefs" cannot be made, the
  // cog types are still saved and the closing line reports 0 components.
  size_t components = 0, cogTypes = 0;
  if (MakeFolder("CompDefs")) components = core->GetCompControl().SaveCompDefs("CompDefs");
  if (MakeFolder("CogDefs")) cogTypes = core->GetCogControl().SaveCogDefs("CogDefs");
  Print("Exported " + std::to_string(cogTypes) + " cog types and " + std::to_string(components) +
        " components");
}

void DevController::exit() { CoreEngine::Instance()->Quit(); }

void DevController::restart() { CoreEngine::Instance()->Restart(); }

void DevController::pause() { CoreEngine::Instance()->GetFrameTimer().TogglePause(); }

// ---- the click tools ----

void DevController::deform() {
  // The click tools are independent flags that Click and RClick read, so several can be on at
  // once. This one acts on both buttons.
  mDeformOnClick = !mDeformOnClick;
  Print(std::string("DeformClick: ") + TrueFalse(mDeformOnClick));
}

void DevController::forceclick() {
  // Read by Click alone; the right button does not push.
  mForceClick = !mForceClick;
  Print(std::string("ForceClick: ") + TrueFalse(mForceClick));
}

void DevController::gunify() {
  // While this is on, a shot leaves on every second left click, since Click also waits for its own
  // toggle to turn false.
  mGun = !mGun;
  Print(std::string("IAmGun: ") + TrueFalse(mGun));
}

// Acts on the right button alone. Unlike the other three tools, it prints no line with its new
// state.
void DevController::delonclick() { mDeleteOnClick = !mDeleteOnClick; }
