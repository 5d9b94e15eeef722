#pragma once
// The camera control cog of the model viewer ("GraphicsCog", display name
// "CameraControl"): a free-flying camera steered by keys and the mouse
// through its control map, switches for the display flags, the frame
// timer's pause and the game speed. Setting it up builds the viewer's test
// scene.

#include "graphics/Camera.h"
#include "io/ControlMap.h"
#include "zaxel/Cog.h"

class GraphicsCog : public CogOf<GraphicsCog, PositionalCog> {
 public:
  static constexpr float kStep = 1.5f;
  static constexpr float kSpeedStep = 0.04f;

  static void Register(CogClass& type);
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  std::string GetName() const override { return "CameraControl"; }
  // The camera becomes the active and culling camera; then the test scene.
  void Init(uint32_t value) override;

  void Exit();
  void Up();
  void Left();
  void Right();
  void Down();
  void Click();
  void MouseMove();
  void SkelShow();
  void Wire();
  void Change();
  void PauseToggle();
  void Path();
  void SpeedUp();
  void SpeedDown();

  bool IsLooking() const { return mLook; }
  float GetTimeScale() const { return mTimeScale; }

  Camera mCamera;
  ControlMap mControl;

 private:
  void FollowCamera();

  bool mLook = false;
  float mTimeScale = 1.0f;
};
