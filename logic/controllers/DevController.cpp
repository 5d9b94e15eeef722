/*
 * Gives the developer a free camera, a console line and click tools, all driven by functions
 * called by name. Register ties each typed word or input event to a method, and Init joins
 * "Console" and places the camera. The movement and mouse handlers act while this camera is the
 * active one, and dev switches between it and the camera used before. Left and right clicks run
 * whichever tools are switched on. The saved camera's owner and the collision test flag are
 * file-level state, shared by all instances and reset when a controller with a real id is
 * destroyed.
 */
#include "logic/controllers/DevController.h"

#include <filesystem>

#include "graphics/GraphicsZaxel.h"
#include "graphics/Terrain.h"
#include "io/IOZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/controllers/FallingCog.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

using namespace d3dx9;

static CogTypeRegistrar<DevController> sRegistrar("DevController");

namespace {

// The id of the cog whose camera dev will return to, 0 for none. An id is kept and not a pointer
// because that cog may be destroyed in the meantime; the lookup in dev then finds nothing.
uint32_t gSavedCameraOwner = 0;
bool gCollisionTest = false;

const Vector3 kCollisionTestPlace(110.0f, 50.0f, 130.0f);
// An explosion where a unit is deleted, as big as a queen's death.
constexpr float kBlastSpeed = 25.0f;
constexpr float kBlastStartRadius = 50.0f;
constexpr float kBlastEndRadius = 100.0f;
constexpr float kBlastStrength = 30.0f;
constexpr float kTestDamage = 50000.0f;

CogControl& Cogs() { return CoreEngine::Instance()->GetCogControl(); }

GameController* Game() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mGame : nullptr;
}

// The camera whose view the tools aim along: the active one.
Camera* ViewCamera() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? graphics->GetActiveCamera() : nullptr;
}

// The cog under the cursor, or null.
Cog* PickUnderCursor() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? graphics->PickObject("Select", 0) : nullptr;
}

// The unit of the game's table with the largest cog id, or 0.
uint32_t NewestUnit(GameController& game) {
  // The table is ordered by cog id, so its last entry has the largest one. The tests below take
  // that entry for the unit they have just spawned, which holds as long as new cogs get rising
  // ids.
  const auto& units = game.GetUnits();
  return units.empty() ? 0 : units.rbegin()->first;
}

}  // namespace

// The strings are the words typed at the console or sent by input, and need not match the method:
// exportdefs answers to "export", which is a reserved word in C++. Names bound to Nothing, such as
// "sound" and "debug", are still registered, so calling them finds a function.
void DevController::Register(CogClass& type) {
  type.AddComponent<&DevController::mCamera>(Camera::kCompID);
  type.AddComponent<&DevController::mControl>(ControlMap::kCompID);
  type.AddComponent<&DevController::mText>(TextStreamComp::kCompID);
  type.AddFunction("Up", &DevController::Up);
  type.AddFunction("Down", &DevController::Down);
  type.AddFunction("Left", &DevController::Left);
  type.AddFunction("Right", &DevController::Right);
  type.AddFunction("Click", &DevController::Click);
  type.AddFunction("RClick", &DevController::RClick);
  type.AddFunction("MouseMove", &DevController::MouseMove);
  type.AddFunction("SetAsActive", &DevController::Nothing);
  type.AddFunction("UpdateText", &DevController::UpdateText);
  type.AddFunction("Enter", &DevController::Enter);
  type.AddFunction("ApplyUpwardForce", &DevController::ApplyUpwardForce);
  type.AddFunction("clear", &DevController::clear);
  type.AddFunction("hud", &DevController::hud);
  type.AddFunction("dis", &DevController::dis);
  type.AddFunction("fps", &DevController::fps);
  type.AddFunction("sound", &DevController::Nothing);
  type.AddFunction("dev", &DevController::dev);
  type.AddFunction("console", &DevController::console);
  type.AddFunction("restart", &DevController::restart);
  type.AddFunction("debug", &DevController::Nothing);
  type.AddFunction("exit", &DevController::exit);
  type.AddFunction("simple", &DevController::simple);
  type.AddFunction("export", &DevController::exportdefs);
  type.AddFunction("physics", &DevController::physics);
  type.AddFunction("wire", &DevController::wire);
  type.AddFunction("nor", &DevController::nor);
  type.AddFunction("ls", &DevController::ls);
  type.AddFunction("colltest", &DevController::colltest);
  type.AddFunction("fullscreen", &DevController::fullscreen);
  type.AddFunction("qtree", &DevController::qtree);
  type.AddFunction("vol", &DevController::vol);
  type.AddFunction("shadow", &DevController::shadow);
  type.AddFunction("bound", &DevController::bound);
  type.AddFunction("flocks", &DevController::flocks);
  type.AddFunction("ai", &DevController::ai);
  type.AddFunction("objinfo", &DevController::objinfo);
  type.AddFunction("control", &DevController::control);
  type.AddFunction("pause", &DevController::pause);
  type.AddFunction("terra", &DevController::terra);
  type.AddFunction("objs", &DevController::objs);
  type.AddFunction("water", &DevController::water);
  type.AddFunction("deform", &DevController::deform);
  type.AddFunction("delonclick", &DevController::delonclick);
  type.AddFunction("parts", &DevController::parts);
  type.AddFunction("netloss", &DevController::netloss);
  type.AddFunction("killtest", &DevController::killtest);
  type.AddFunction("removetest", &DevController::removetest);
  type.AddFunction("hudupdate", &DevController::hudupdate);
  type.AddFunction("unitupdate", &DevController::unitupdate);
  type.AddFunction("netupdate", &DevController::netupdate);
  type.AddFunction("forceclick", &DevController::forceclick);
  type.AddFunction("numnanites", &DevController::numnanites);
  type.AddFunction("gunify", &DevController::gunify);
  type.AddFunction("resetaudio", &DevController::resetaudio);
  type.AddFunction("commands", &DevController::commands);
}

void DevController::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void DevController::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void DevController::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void DevController::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

DevController::~DevController() {
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  // Ids start again after a restart, where a saved id would name another
  // cog, and the falling cogs went with the others. (A controller made only
  // to be written, with id 0, changes nothing.)
  if (mID != 0) {
    gSavedCameraOwner = 0;
    gCollisionTest = false;
  }
}

void DevController::Init(uint32_t) {
  CoreEngine::Instance()->Subscribe("Console", this);
  mCamera.Activate();
  // Here the cog's position places the camera. Later it runs the other way: the four movement
  // handlers move the camera and copy its eye point back into Position.
  mCamera.SetPosition(Position.x, Position.y, Position.z);
  mCamera.mModeFlags[0] = true;
  mCamera.mModeFlags[1] = true;
}

uint32_t DevController::SavedCameraOwner() { return gSavedCameraOwner; }
bool DevController::CollisionTestActive() { return gCollisionTest; }

// Also false without a graphics module, since a null camera never equals the address of mCamera.
bool DevController::CameraIsActive() const { return ViewCamera() == &mCamera; }

// ---- the free camera ----

void DevController::Up() {
  // The menu gets its nudge before the camera test, so the arrow works there whichever camera is
  // active. The other three directions keep the same order.
  CoreEngine::Instance()->CallFunction("Menu", "NudgeUp");
  if (!CameraIsActive()) return;
  // The step is counted in terrain cells: on a map with cells twice as wide, one press moves the
  // camera twice as far.
  mCamera.MoveForward(kCameraStep * HeightMap::GetCellSizeX());
  Position = mCamera.EyePoint;
}

void DevController::Down() {
  CoreEngine::Instance()->CallFunction("Menu", "NudgeDown");
  if (!CameraIsActive()) return;
  mCamera.MoveForward(-kCameraStep * HeightMap::GetCellSizeX());
  Position = mCamera.EyePoint;
}

void DevController::Left() {
  CoreEngine::Instance()->CallFunction("Menu", "NudgeLeft");
  if (!CameraIsActive()) return;
  mCamera.Strafe(-kCameraStep * HeightMap::GetCellSizeX());
  Position = mCamera.EyePoint;
}

void DevController::Right() {
  CoreEngine::Instance()->CallFunction("Menu", "NudgeRight");
  if (!CameraIsActive()) return;
  mCamera.Strafe(kCameraStep * HeightMap::GetCellSizeX());
  Position = mCamera.EyePoint;
}

void DevController::MouseMove() {
  IOZaxel* io = IOZaxel::Instance();
  // Click flips mClickToggle, so one left click starts the mouse look and the next one ends it.
  if (!io || !CameraIsActive() || !mClickToggle) return;
  mCamera.MouseLookBy(io->GetMouseDeltaX(), io->GetMouseDeltaY());
}

void DevController::dev() {
  GetConsole().AddLine("Switch to Developer camera.");
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  // Works as a switch. Suppose cog 17 owns the active camera: the first call saves 17 and
  // activates mCamera, and the second finds 17, clears the saved id and activates its camera
  // again. If cog 17 has gone by then, the lookup gives null and the code falls through, leaving
  // the developer camera active with nothing saved.
  Cog* savedOwner = gSavedCameraOwner ? Cogs().AccessCog(gSavedCameraOwner) : nullptr;
  auto* saved = savedOwner ? static_cast<Camera*>(savedOwner->GetComponent(Camera::kCompID)) : nullptr;
  gSavedCameraOwner = 0;
  if (saved) {
    graphics->AssignActiveCamera(saved);
    return;
  }
  Camera* active = graphics->GetActiveCamera();
  Cog* activeOwner = active ? active->GetOwner() : nullptr;
  // The own camera is not saved; otherwise the next call would "return" to the camera already in
  // use.
  if (activeOwner && active != &mCamera) gSavedCameraOwner = activeOwner->GetID();
  graphics->AssignActiveCamera(&mCamera);
}

// ---- the console line ----

void DevController::UpdateText() { GetConsole().mInputLine = mText.GetText(); }

// One key both opens and closes the line. With input active it ends the input and runs the
// command; otherwise it opens an empty line, unless one of the two conditions below gives the key
// to someone else.
void DevController::Enter() {
  Console& console = GetConsole();
  if (mText.IsInputActive()) {
    mText.EndInput();
    // Execute takes no argument: the typed text has reached the console through mInputLine, which
    // UpdateText fills.
    console.Execute();
    return;
  }
  // The Return that ends another text line (the chat's) opens nothing, and
  // in a network game's menus Return belongs to the chat.
  LogicZaxel* logic = LogicZaxel::Instance();
  if (logic && logic->mMultiplayer && logic->mInMenu) return;
  IOZaxel* io = IOZaxel::Instance();
  if (io && io->IsTextInputActive()) return;
  mText.BeginInput();
  // Emptied so that the previous command does not stand in the new line.
  console.mInputLine.clear();
  console.mInputActive = true;
}

// ---- the click tools ----

void DevController::Click() {
  // Flipped before the tools run, because the gun test below reads the new value. A click that
  // turns the toggle from false to true fires nothing; the next one, from true to false, fires a
  // shot.
  mClickToggle = !mClickToggle;
  if (mDeformOnClick) PaintUnderCursor();
  if (mForceClick) PushUnderCursor();
  if (mGun && !mClickToggle) FireFallingCog();
}

void DevController::RClick() {
  if (mDeformOnClick) PaintUnderCursor();
  if (mDeleteOnClick) DeleteUnderCursor();
}

void DevController::PaintUnderCursor() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  Terrain* terrain = graphics ? graphics->GetTerrain() : nullptr;
  if (!terrain) return;
  PickRay ray;
  graphics->GetPickRay(ray, -1, -1);
  Vector3 hit;
  // A ray that misses the terrain leaves hit without a point, so painting depends on the result.
  if (terrain->Intersect(ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x, ray.direction.y,
                         ray.direction.z, hit)) {
    terrain->Paint(kPaintChannel, hit, kPaintRadius);
  }
}

void DevController::PushUnderCursor() {
  Cog* cog = PickUnderCursor();
  PositionalCog* body = cog ? cog->GetPositional() : nullptr;
  Camera* camera = ViewCamera();
  if (!body || !camera) return;
  // The body is about to move, so the mark for being at rest has to go along with the new
  // velocity.
  body->mFlags &= ~PositionalCog::kAtRest;
  Vector3 push = camera->mDirection;
  // Dropping the height and then normalizing makes the push level and equally strong at any tilt
  // of the camera. A view direction of (0.6, -0.8, 0) becomes (0.6, 0, 0) and then (1, 0, 0),
  // times kPushSpeed. The result is added to the velocity the body already has.
  push.y = 0.0f;
  body->Velocity += push.GetNormalized() * kPushSpeed;
}

Cog* DevController::MakeFallingCog() {
  Cog* cog = Cogs().CreateCog("FallingCog");
  std::error_code missing;
  // The file is optional: if it is missing, or its first element is not "cog", the new cog keeps
  // its default fields. The error_code form keeps a failed file check from throwing.
  if (std::filesystem::is_regular_file(kFallingFile, missing)) {
    XMLReader reader;
    reader.Open(kFallingFile);
    if (reader.BeginElement(nullptr) && reader.ElementName() == "cog") {
      cog->ReadXML(reader);
      reader.EndElement("cog");
    }
    reader.Close();
  }
  // Setup runs with or without a file, and after the fields have been read. Callers place the cog
  // afterwards, so their position replaces one from the file.
  cog->Setup(0);
  return cog;
}

void DevController::FireFallingCog() {
  Camera* camera = ViewCamera();
  // Without an active camera the shot leaves from the developer camera, so there is always an eye
  // point and a direction.
  if (!camera) camera = &mCamera;
  PositionalCog* shot = MakeFallingCog()->GetPositional();
  // Starts kMuzzleDistance ahead of the eye along the view, not at the eye itself. The velocity is
  // assigned and not added, so a value read from the file has no effect.
  shot->Position = camera->EyePoint + camera->mDirection * kMuzzleDistance;
  shot->Velocity = camera->mDirection * kMuzzleSpeed;
}

void DevController::DeleteUnderCursor() {
  Cog* cog = PickUnderCursor();
  if (!cog) return;
  // A falling cog is destroyed directly, without a blast. Anything else must be in the game's unit
  // table, and a picked cog that is not there is left alone.
  if (std::string(cog->GetTypeName()) == "FallingCog") {
    Cogs().DestroyCog(cog);
    return;
  }
  GameController* game = Game();
  PositionalCog* body = cog->GetPositional();
  if (!game || !body || !game->GetUnits().count(cog->GetID())) return;
  // The explosion comes first because it needs the body's position, and body must not be used once
  // the unit has been removed.
  game->Explosion(kBlastSpeed, kBlastStartRadius, kBlastEndRadius, kBlastStrength, body->Position);
  game->Remove(cog->GetID());
}

// Alternates between two states. The first call creates one falling cog at a fixed place; the
// second destroys the whole list, not just the cog made here, so shots from the gun tool that are
// still on it go too.
void DevController::colltest() {
  if (!gCollisionTest) {
    MakeFallingCog()->GetPositional()->Position = kCollisionTestPlace;
    GetConsole().AddLine("Collision test objects created");
    gCollisionTest = true;
    return;
  }
  // Destroying a falling cog takes it off the list: walk a copy.
  const std::list<FallingCog*> falling = FallingCogList();
  for (FallingCog* cog : falling) Cogs().DestroyCog(cog);
  FallingCogList().clear();
  gCollisionTest = false;
  GetConsole().AddLine("Collision objects have already been allocated");
}

// ---- tests of the game controller ----

void DevController::removetest() {
  GameController* game = Game();
  if (!game) return;
  game->Spawn("queen");
  // An empty table gives id 0 and nothing is removed. The table is read right after Spawn, so if
  // the queen were not in it yet, an older unit would be taken.
  if (uint32_t id = NewestUnit(*game)) game->Remove(id);
}

void DevController::killtest() {
  GameController* game = Game();
  if (!game) return;
  game->Spawn("queen");
  // Unlike removetest, this goes through the unit's damage handling and not through Remove. An
  // empty table, a missing cog or a cog without a unit component ends the test quietly at the null
  // checks.
  Cog* cog = Cogs().AccessCog(NewestUnit(*game));
  auto* unit = cog ? static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)) : nullptr;
  if (unit) unit->AddDamage(kTestDamage, 0);
}
