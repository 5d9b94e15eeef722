/*
 * Turns named input events into camera moves, display switches and time control for the model
 * viewer. Register publishes the handlers under strings, and they then work on the cog's own
 * camera or on the graphics, input and engine singletons. A handler that finds its singleton
 * missing does nothing. Key moves change the camera first and are then copied to the cog's
 * position, while the look flag decides whether mouse movement has an effect.
 */
#include "graphics/GraphicsCog.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/ModelViewer.h"
#include "io/IOZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

using namespace d3dx9;

namespace {

void ApplyTimeScale(float scale) {
  if (CoreEngine* core = CoreEngine::Instance()) core->GetFrameTimer().SetTimeScale(scale);
}

}  // namespace

static CogTypeRegistrar<GraphicsCog> sGraphicsCog("GraphicsCog");

void GraphicsCog::Register(CogClass& type) {
  type.AddComponent<&GraphicsCog::mCamera>(Camera::kCompID);
  type.AddComponent<&GraphicsCog::mControl>(ControlMap::kCompID);
  type.AddFunction("Exit", &GraphicsCog::Exit);
  type.AddFunction("Up", &GraphicsCog::Up);
  type.AddFunction("Left", &GraphicsCog::Left);
  type.AddFunction("Right", &GraphicsCog::Right);
  type.AddFunction("Down", &GraphicsCog::Down);
  type.AddFunction("Click", &GraphicsCog::Click);
  type.AddFunction("MouseMove", &GraphicsCog::MouseMove);
  type.AddFunction("SkelShow", &GraphicsCog::SkelShow);
  type.AddFunction("Wire", &GraphicsCog::Wire);
  type.AddFunction("Change", &GraphicsCog::Change);
  // The string is the name the function is registered under, and it need not match the method:
  // "pstop" runs PauseToggle.
  type.AddFunction("pstop", &GraphicsCog::PauseToggle);
  type.AddFunction("Path", &GraphicsCog::Path);
  type.AddFunction("SpeedUp", &GraphicsCog::SpeedUp);
  type.AddFunction("SpeedDown", &GraphicsCog::SpeedDown);
}

template <class A>
void GraphicsCog::Fields(A& a) {
  a("camera", mCamera);
  a("map", mControl);
}

void GraphicsCog::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void GraphicsCog::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void GraphicsCog::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void GraphicsCog::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void GraphicsCog::Init(uint32_t) {
  mLook = false;
  mTimeScale = 1.0f;
  BuildViewerScene(*this);
}

// The camera's eye point leads and Position is a copy, so a keyed move must call this afterwards
// or the two drift apart.
void GraphicsCog::FollowCamera() { Position = mCamera.EyePoint; }

void GraphicsCog::Exit() {
  if (CoreEngine* core = CoreEngine::Instance()) core->Quit();
}

void GraphicsCog::Up() {
  mCamera.MoveForward(kStep);
  FollowCamera();
}

void GraphicsCog::Left() {
  mCamera.Strafe(-kStep);
  FollowCamera();
}

void GraphicsCog::Right() {
  mCamera.Strafe(kStep);
  FollowCamera();
}

void GraphicsCog::Down() {
  mCamera.MoveForward(-kStep);
  FollowCamera();
}

void GraphicsCog::Click() { mLook = !mLook; }

void GraphicsCog::MouseMove() {
  IOZaxel* io = IOZaxel::Instance();
  // Movement counts only while looking is on; one Click switches it on and the next one off.
  if (!mLook || !io) return;
  mCamera.MouseLookBy(io->GetMouseDeltaX(), io->GetMouseDeltaY());
}

void GraphicsCog::SkelShow() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->skeleton = !graphics->skeleton;
}

void GraphicsCog::Wire() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->wire = !graphics->wire;
}

void GraphicsCog::Change() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->parts = !graphics->parts;
}

void GraphicsCog::PauseToggle() {
  if (CoreEngine* core = CoreEngine::Instance()) core->GetFrameTimer().TogglePause();
}

void GraphicsCog::Path() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->shadow = !graphics->shadow;
}

void GraphicsCog::SpeedUp() {
  mTimeScale += kSpeedStep;
  ApplyTimeScale(mTimeScale);
}

void GraphicsCog::SpeedDown() {
  mTimeScale -= kSpeedStep;
  // From 1.0 one press gives 0.96 and about 25 presses reach zero; the clamp then keeps the scale
  // from going negative.
  if (mTimeScale < 0.0f) mTimeScale = 0.0f;
  ApplyTimeScale(mTimeScale);
}
