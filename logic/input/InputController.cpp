#include "logic/input/InputController.h"

#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/units/SelectComp.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<InputController> sRegistrar("InputController");

namespace {
const Vector3 kStartPosition(640.0f, 300.0f, 640.0f);
const Vector3 kResetEye(0.0f, 0.0f, -500.0f);
const Vector3 kResetLookAt(0.0f, -1.001f, 0.0f);
const Vector3 kUp(0.0f, 1.0f, 0.0f);
}  // namespace

void InputController::Register(CogClass& type) {
  type.AddComponent<&InputController::mCamera>(Camera::kCompID);
  type.AddComponent<&InputController::mControl>(ControlMap::kCompID);
  type.AddComponent<&InputController::mListener>(Listener::kCompID);
  type.AddFunction("ResetCamera", &InputController::ResetCamera);
  type.AddFunction("ChooseQueen", &InputController::ChooseQueen);
  type.AddFunction("Click", &InputController::Click);
}

InputController::InputController() { Position = kStartPosition; }

InputController::~InputController() {
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mInput == this) logic->mInput = nullptr;
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) {
    if (graphics->mCullingCamera == &mCamera) graphics->mCullingCamera = nullptr;
    if (graphics->GetActiveCamera() == &mCamera) graphics->SetActiveCamera(nullptr);
  }
}

void InputController::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void InputController::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void InputController::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void InputController::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void InputController::Init(uint32_t) {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->mCullingCamera = &mCamera;
  mCamera.Activate();
  mCamera.SetPosition(Position.x, Position.y, Position.z);
  mCamera.mModeFlags[0] = mCamera.mModeFlags[1] = true;
  mListener.Activate();
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->SetInputController(this);
  CoreEngine* core = CoreEngine::Instance();
  for (const char* channel : {"Menu", "menu", "Input"}) core->Subscribe(channel, this);
}

void InputController::EnableControls() {
  mControlsEnabled = true;
  mControl.SetActive(true);
}

SelectComp* InputController::GetSelection() const {
  Cog* cog = mSelection.Get();
  return cog ? static_cast<SelectComp*>(cog->GetComponent(SelectComp::kCompID)) : nullptr;
}

void InputController::Deselect() { mSelection = CogHandle(); }

void InputController::SetLevel(LevelData* level) { mLevel = CogHandle(level); }

void InputController::ForgetLevel() { mLevel = CogHandle(); }

LevelData* InputController::GetLevel() const { return dynamic_cast<LevelData*>(mLevel.Get()); }

void InputController::ResetCamera() {
  mCamera.LookAt(kResetEye, kResetLookAt, kUp);
  Position = kResetEye;
  ApplyCameraPosition();
}

void InputController::ApplyCameraPosition() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics || graphics->GetActiveCamera() != &mCamera) return;
  mCamera.SetPosition(Position.x, Position.y, Position.z);
}

void InputController::Click() {
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mGame) logic->mGame->IntroClick();
}
