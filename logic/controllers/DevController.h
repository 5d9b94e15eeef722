#pragma once
// The developer controller: the receiver of the engine console. Every line
// typed on the console arrives on "Console" as a named function, and this
// cog answers the developer commands: switches of the other modules, the
// developer's free camera, tests of the game controller and click tools
// that paint the ground, push, delete and fire test objects. Its key map
// opens and ends the console line (Return) and drives the free camera.

#include <cstdint>
#include <string>

#include "graphics/Camera.h"
#include "io/ControlMap.h"
#include "io/TextStreamComp.h"
#include "zaxel/Cog.h"

class DevController : public CogOf<DevController, PositionalCog> {
 public:
  // The free camera's step per key frame, in cells of the height map.
  static constexpr float kCameraStep = 1.5f;
  // The click tools.
  static constexpr float kPaintRadius = 10.0f;
  static constexpr int32_t kPaintChannel = 1;
  static constexpr float kPushSpeed = 15.0f;
  static constexpr float kMuzzleDistance = 15.0f;
  static constexpr float kMuzzleSpeed = 250.0f;
  static constexpr const char* kFallingFile = "data/falling.xml";

  DevController() = default;
  // Leaves "Console" and forgets the saved game camera and the collision
  // test.
  ~DevController() override;
  DevController(const DevController&) = delete;
  DevController& operator=(const DevController&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Development Controller"; }
  // The console text is written in neither form.
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mCamera", mCamera);
    a("mControl", mControl);
  }
  // Joins "Console" and makes its camera the active one, at its place.
  void Init(uint32_t value) override;

  // ---- keys and mouse (DevController.cpp) ----
  void Up();
  void Down();
  void Left();
  void Right();
  void Click();
  void RClick();
  void MouseMove();
  void UpdateText();
  void Enter();
  void dev();
  void colltest();
  void removetest();
  void killtest();
  void Nothing() {}

  // ---- switches (DevCommands.cpp) ----
  void ApplyUpwardForce();
  void clear();
  void hud();
  void dis();
  void fps();
  void console();
  void restart();
  void exit();
  void simple();
  void exportdefs();
  void physics();
  void wire();
  void nor();
  void ls();
  void fullscreen();
  void qtree();
  void vol();
  void shadow();
  void bound();
  void flocks();
  void ai();
  void objinfo();
  void control();
  void pause();
  void terra();
  void objs();
  void water();
  void deform();
  void delonclick();
  void parts();
  void netloss();
  void hudupdate();
  void unitupdate();
  void netupdate();
  void forceclick();
  void numnanites();
  void gunify();
  void resetaudio();
  void commands();

  // The game camera "dev" saved (its owner's id), 0 when none is.
  static uint32_t SavedCameraOwner();
  // Whether "colltest" made its object and has not removed it yet.
  static bool CollisionTestActive();

  Camera mCamera;
  ControlMap mControl;
  TextStreamComp mText;
  bool mClickToggle = false;
  bool mDeleteOnClick = false;
  bool mDeformOnClick = false;
  bool mForceClick = false;
  bool mGun = false;

 private:
  bool CameraIsActive() const;
  // Paints the ground under the cursor; nothing without a terrain.
  void PaintUnderCursor();
  void PushUnderCursor();
  void FireFallingCog();
  void DeleteUnderCursor();
  // A falling cog read from its file (when there is one) and set up.
  static Cog* MakeFallingCog();
};
