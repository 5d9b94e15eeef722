/*
 * Connects the local player's input to the rest of the program. Register publishes the methods
 * under the names that bindings and channels call, and Init puts the camera and listener to work
 * and joins the channels those calls arrive on. From then on a call either changes state kept
 * here, such as the chat line or the Escape latch, or is passed on to the menu, audio or network
 * controller. The logic module and its controllers are looked up at each use, and most calls
 * quietly do nothing while one of them is absent.
 */
#include "logic/input/InputController.h"

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "io/IOZaxel.h"
#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/controllers/AudioController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/SelectComp.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<InputController> sRegistrar("InputController");

namespace {

const Vector3 kStartPosition(640.0f, 300.0f, 640.0f);

// One latch for the whole program: the first Escape sets it, every mouse
// movement clears it, and an Escape while it is set quits.
bool gEscapeLatch = false;

// Null without a logic module or while it has no audio controller, so callers test the result.
AudioController* Audio() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mAudio : nullptr;
}

MenuController* Menu() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mMenu : nullptr;
}

}  // namespace

// The strings are the interface: a method may be renamed freely in C++, but a changed string no
// longer matches the bindings and remote calls that use it, such as "NetText" style calls sent by
// name.
void InputController::Register(CogClass& type) {
  type.AddComponent<&InputController::mCamera>(Camera::kCompID);
  type.AddComponent<&InputController::mControl>(ControlMap::kCompID);
  type.AddComponent<&InputController::mListener>(Listener::kCompID);
  type.AddComponent<&InputController::mTextStream>(TextStreamComp::kCompID);

  type.AddFunction("ResetCamera", &InputController::ResetCamera);
  type.AddFunction("SetView", &InputController::SetView);
  type.AddFunction("ZoomOut", &InputController::ZoomOut);
  type.AddFunction("ZoomIn", &InputController::ZoomIn);
  type.AddFunction("Left", &InputController::Left);
  type.AddFunction("Right", &InputController::Right);
  type.AddFunction("Up", &InputController::Up);
  type.AddFunction("Down", &InputController::Down);
  type.AddFunction("MiniMapClick", &InputController::MiniMapClick);
  type.AddFunction("FreeLook", &InputController::FreeLook);
  type.AddFunction("AutoScroll", &InputController::AutoScroll);
  type.AddFunction("Update", &InputController::Update);
  type.AddFunction("MouseMove", &InputController::MouseMove);
  type.AddFunction("Click", &InputController::Click);
  type.AddFunction("RClick", &InputController::RClick);
  type.AddFunction("Cancel", &InputController::Cancel);
  type.AddFunction("ChooseQueen", &InputController::ChooseQueen);
  type.AddFunction("NetSelect", &InputController::NetSelect);
  type.AddFunction("NetDeselect", &InputController::NetDeselect);
  type.AddFunction("Gather", &InputController::Gather);
  type.AddFunction("Ability", &InputController::Ability);
  type.AddFunction("UpgradeAbility", &InputController::UpgradeAbility);
  type.AddFunction("UpgradeModifier", &InputController::UpgradeModifier);
  type.AddFunction("AddBoid", &InputController::AddBoid);
  type.AddFunction("Attack", &InputController::Attack);
  type.AddFunction("Move", &InputController::Move);
  type.AddFunction("Fold", &InputController::Fold);
  type.AddFunction("Suicide", &InputController::Suicide);
  type.AddFunction("Stop", &InputController::Stop);
  type.AddFunction("ReturnResource", &InputController::ReturnResource);
  type.AddFunction("DefenseOrb", &InputController::DefenseOrb);
  type.AddFunction("Upgrade", &InputController::Upgrade);
  type.AddFunction("NaniteChange", &InputController::NaniteChange);
  type.AddFunction("NetDoAction", &InputController::NetDoAction);
  type.AddFunction("PressedEnter", &InputController::PressedEnter);
  type.AddFunction("UpdateText", &InputController::UpdateText);
  type.AddFunction("Escape", &InputController::Escape);
  type.AddFunction("PlaySong", &InputController::PlaySong);
  type.AddFunction("StopSong", &InputController::StopSong);
  type.AddFunction("PauseSong", &InputController::PauseSong);
  type.AddFunction("NextSong", &InputController::NextSong);
  type.AddFunction("PrevSong", &InputController::PrevSong);
  type.AddFunction("RandomSong", &InputController::RandomSong);
  type.AddFunction("RandomMode", &InputController::RandomMode);
  type.AddFunction("IncSoundVol", &InputController::IncSoundVol);
  type.AddFunction("DecSoundVol", &InputController::DecSoundVol);
  type.AddFunction("IncMusicVol", &InputController::IncMusicVol);
  type.AddFunction("DecMusicVol", &InputController::DecMusicVol);
  // These names share one empty method, so a call to one of them finds a function and changes
  // nothing.
  for (const char* name : {"BuildQueen", "BuildAGRQueen", "BuildDEFQueen", "BuildINTQueen", "BuildBase",
                           "Repair", "Transfer", "BuildNanites", "Research"}) {
    type.AddFunction(name, &InputController::Ignored);
  }
}

// Init hands this position to the camera unless the cog has been moved before then.
InputController::InputController() { Position = kStartPosition; }

// An export builds and destroys a second input controller: it clears only
// the slots that hold this very one. The camera leaves the graphics slots
// itself.
InputController::~InputController() {
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mInput == this) logic->mInput = nullptr;
  // Undoes the subscriptions made in Init, so that no channel calls a destroyed cog. The core
  // itself may already be gone.
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
}

void InputController::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

// Fields does not name the selection, the level, the armed command or the enabled flag, so reading
// leaves them as they are.
void InputController::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void InputController::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void InputController::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

// Needs a running core engine, while the graphics and logic modules may be absent.
void InputController::Init(uint32_t) {
  // The culling camera and the active camera are separate slots. Activate below sees to the active
  // one, which is the slot the steering code checks before it moves the view.
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->mCullingCamera = &mCamera;
  mCamera.Activate();
  // Set directly and not through ApplyCameraPosition, so the start position is taken as it stands,
  // without the limits of level and ground.
  mCamera.SetPosition(Position.x, Position.y, Position.z);
  mCamera.mModeFlags[0] = mCamera.mModeFlags[1] = true;
  mListener.Activate();
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->SetInputController(this);
  CoreEngine* core = CoreEngine::Instance();
  // Both spellings of the menu channel are joined, so calls made on either one arrive.
  for (const char* channel : {"Menu", "menu", "Input"}) core->Subscribe(channel, this);
}

// Two switches that belong together: the flag lets Update scroll at the window's border, and
// SetActive turns on the key and mouse bindings. Until this runs, the cursor at the border moves
// nothing.
void InputController::EnableControls() {
  mControlsEnabled = true;
  mControl.SetActive(true);
}

void InputController::SetLevel(LevelData* level) { mLevel = CogHandle(level); }

void InputController::ForgetLevel() { mLevel = CogHandle(); }

// The cast gives null for an empty handle as well as for a cog of another type, so callers have to
// test the result.
LevelData* InputController::GetLevel() const { return dynamic_cast<LevelData*>(mLevel.Get()); }

// ---- the chat line ----

// Return opens the line only in a network game's menus, and only when no
// text stream took keys this frame: the Return that ends the console's line
// must not open the chat as well.
void InputController::PressedEnter() {
  // An open line is handled before the tests for network game and menu, so Return can still finish
  // it after either condition has changed.
  if (mTextStream.IsInputActive()) {
    mTextStream.EndInput();
    if (MenuController* menu = Menu()) menu->ClearChatInput();
    // The text is read after EndInput, so ending the input has to leave the line in place.
    PostChatLine(mTextStream.GetText());
    return;
  }
  LogicZaxel* logic = LogicZaxel::Instance();
  IOZaxel* io = IOZaxel::Instance();
  if (!logic || !logic->mMultiplayer || !logic->mInMenu) return;
  if (io && io->IsTextInputActive()) return;
  mTextStream.BeginInput();
  GetConsole().AddLine("Starting To Input Text");
}

// Shows the line as typed, at its full length; the cut to the network's limit comes only when
// PostChatLine sends it off.
void InputController::UpdateText() {
  if (MenuController* menu = Menu()) menu->SetChatInput(mTextStream.GetText());
}

// The line is cut to what the network's text field holds before it is
// shown, so every machine shows the same line. The server's chat window
// relays what it shows; a client sends to the server; alone, nothing goes.
void InputController::PostChatLine(const std::string& line) {
  // A line of 25 characters keeps its first 19, one fewer than the field's 20 bytes. A shorter
  // line stays whole, and an empty one is passed on like any other.
  const std::string text = line.substr(0, kChatLength);
  if (MenuController* menu = Menu()) menu->NetText(text);
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!logic || !logic->mMultiplayer || logic->mServer) return;
  Param block(text);
  // Reached only on a client of a network game, where the network module and its net controller
  // have to exist.
  NetworkZaxel::Instance()->GetNetController()->SendFunction("Menu", "NetText", block, true);
}

// ---- Escape ----

void InputController::Escape() {
  // Tested before the menu check, so a second Escape with no mouse movement in between quits from
  // the menus as well as from the game.
  if (gEscapeLatch) {
    CoreEngine::Instance()->Quit();
    return;
  }
  // Set even when the menus are open: there the first Escape only arms the latch. Escape, a mouse
  // movement and Escape again do not quit, because the movement clears it.
  gEscapeLatch = true;
  LogicZaxel* logic = LogicZaxel::Instance();
  if (logic && logic->mInMenu) return;
  if (MenuController* menu = Menu()) menu->showgmenu();
}

// ---- the music keys ----

void InputController::PlaySong() {
  // The music and volume keys all follow this pattern: the audio controller keeps the state and
  // does the work, and without one the key has no effect.
  if (AudioController* audio = Audio()) audio->PlayMusic();
}

void InputController::StopSong() {
  if (AudioController* audio = Audio()) audio->StopMusic();
}

void InputController::PauseSong() {
  if (AudioController* audio = Audio()) audio->PauseMusic();
}

void InputController::NextSong() {
  if (AudioController* audio = Audio()) audio->NextSong();
}

void InputController::PrevSong() {
  if (AudioController* audio = Audio()) audio->PrevSong();
}

void InputController::RandomSong() {
  if (AudioController* audio = Audio()) audio->RandomSong();
}

void InputController::RandomMode() {
  if (AudioController* audio = Audio()) audio->RandomMode();
}

void InputController::IncSoundVol() {
  if (AudioController* audio = Audio()) audio->IncSoundVolume();
}

void InputController::DecSoundVol() {
  if (AudioController* audio = Audio()) audio->DecSoundVolume();
}

void InputController::IncMusicVol() {
  if (AudioController* audio = Audio()) audio->IncMusicVolume();
}

void InputController::DecMusicVol() {
  if (AudioController* audio = Audio()) audio->DecMusicVolume();
}

// May be called without checking for audio first; with no audio controller it stays silent.
void InputController::PlaySound(const char* nickname) const {
  if (AudioController* audio = Audio()) audio->PlaySound(nickname);
}

// Clears the Escape latch on every movement, in the menus too. The view turns only with free look
// on and outside the menus, the mode in which Update leaves border scrolling off, so the two do
// not compete for the camera. Hover runs in either case, and last, after the view has turned.
void InputController::MouseMove() {
  gEscapeLatch = false;
  LogicZaxel* logic = LogicZaxel::Instance();
  if (mFreeLook && logic && !logic->mInMenu) {
    if (IOZaxel* io = IOZaxel::Instance()) TurnView(io->GetMouseDeltaX(), io->GetMouseDeltaY());
  }
  Hover();
}
