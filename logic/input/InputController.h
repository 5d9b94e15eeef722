#pragma once
// The input controller: the local player's seat at the game. It owns the
// game camera, the audio listener and the control map whose bindings turn
// keys and mouse buttons into its named functions; it keeps the player's
// selection and the level whose ground the camera and the clicks use.

#include <cstdint>
#include <string>

#include "audio/Listener.h"
#include "graphics/Camera.h"
#include "io/ControlMap.h"
#include "zaxel/Cog.h"

class LevelData;
class SelectComp;

class InputController : public CogOf<InputController, PositionalCog> {
 public:
  InputController();
  ~InputController() override;
  InputController(const InputController&) = delete;
  InputController& operator=(const InputController&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Input Controller"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("ScreenScroll", ScreenScroll);
    a("ScrollWidth", ScrollWidth);
    a("ScrollSpeed", ScrollSpeed);
    a("mCamera", mCamera);
    a("mControl", mControl);
    a("mListener", mListener);
  }
  // Makes the camera the game and active camera at the cog's position,
  // activates the listener, registers with the logic module and joins
  // "Menu", "menu" and "Input".
  void Init(uint32_t value) override;
  void Update() override {}

  // ---- used by the logic module and the game controller ----
  void EnableControls();
  // The selected unit, or null (a unit gone since counts as none).
  SelectComp* GetSelection() const;
  void Deselect();
  void SetLevel(LevelData* level);
  void ForgetLevel();
  LevelData* GetLevel() const;
  void RefreshCommandButtons() {}

  // ---- named functions ----
  // The camera's default view: from (0, 0, -500) toward the origin.
  void ResetCamera();
  void ChooseQueen(int32_t) {}
  // The left click; the game controller sees it first, for its intro.
  void Click();

  Camera mCamera;
  Listener mListener;
  ControlMap mControl;
  bool ScreenScroll = false;
  float ScrollWidth = 0.0f;
  float ScrollSpeed = 0.0f;
  // The selected unit's and the level's cogs, resolved at each use.
  CogHandle mSelection;
  CogHandle mLevel;
  bool mFreeLook = false;
  bool mControlsEnabled = false;
  std::string mArmedCommand;
  bool mTargetForeign = false;
  uint32_t mTargetMask = 0;
  int32_t mLocalPlayer = 1;

 private:
  void ApplyCameraPosition();
};
