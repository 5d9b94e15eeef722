#pragma once
// The input controller: the local player's seat at the game. It owns the
// game camera, the audio listener, the control map whose bindings turn
// keys and mouse buttons into its named functions, and the text stream of
// the chat line. It keeps the player's one selected unit and the command
// that waits for a target, and carries selections and orders to the other
// machines of a network game: every order is called on "Select" + the
// ordering player's number, the channel that player's selected unit is on.
//
// Its work is split by subject: InputController.cpp (the cog, the chat
// line, Escape, the music keys), InputSelection.cpp (selection, clicks, the
// command grid, hover), InputOrders.cpp (arming and giving orders, their
// network form), InputCamera.cpp (the camera and scrolling) and
// InputPeers.cpp (what other machines may ask of it).

#include <cstdint>
#include <string>

#include "audio/Listener.h"
#include "graphics/Camera.h"
#include "io/ControlMap.h"
#include "io/TextStreamComp.h"
#include "logic/input/ActionRecord.h"
#include "zaxel/Cog.h"

class LevelData;
class Param;
class SelectComp;

class InputController : public CogOf<InputController, PositionalCog> {
 public:
  // Unit kinds the armed command accepts; 1 stands for a point on the ground.
  static constexpr uint32_t kGroundTarget = 1;
  // Cursor icons (cells of Textures/Icons.png).
  static constexpr int32_t kCursorArrow = 0;
  static constexpr int32_t kCursorAttack = 2;
  static constexpr int32_t kCursorGather = 3;
  static constexpr int32_t kCursorMove = 4;
  static constexpr int32_t kCursorFold = 6;
  static constexpr int32_t kCursorReturn = 25;
  // Chat lines travel in a 20-byte text field.
  static constexpr size_t kChatLength = 19;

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
  // The chat line's text stream is not streamed.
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
  // Scrolls while the cursor touches the window's border.
  void Update() override;

  // ---- used by the logic module and the game controller ----
  void EnableControls();
  // The selected unit, or null (a unit gone since counts as none).
  SelectComp* GetSelection() const;
  void Select(SelectComp* unit);
  void Deselect();
  void SetLevel(LevelData* level);
  void ForgetLevel();
  LevelData* GetLevel() const;
  // The command grid for the selection (the game controller's match start).
  void RefreshCommandButtons() { RefreshCommandGrid(); }
  // "Select" + the local player's number, or + the given player's.
  std::string GetSelectChannel() const;
  static std::string GetSelectChannel(int32_t player);
  // The unit belongs to the local player or one of its allies.
  bool IsFriendly(const SelectComp& unit) const;

  // ---- named functions: the camera (InputCamera.cpp) ----
  // The camera's default view: from (0, 0, -500) toward the origin.
  void ResetCamera();
  // Looks at the point from 250 above and 25 behind it, never lower than now.
  void SetView(Vector3 target);
  void ZoomOut();
  void ZoomIn();
  void Left();
  void Right();
  void Up();
  void Down();
  void MiniMapClick();
  void FreeLook() { mFreeLook = !mFreeLook; }
  void AutoScroll() { ScreenScroll = !ScreenScroll; }
  // Looks at the level's point under the minimap point (u right, v down),
  // each clamped to 0..1.
  void LookAtMinimapPoint(float u, float v);
  // Edge scrolling for a cursor at (x, y) in a client area that size.
  void ScrollAtCursor(int32_t x, int32_t y, int32_t width, int32_t height);
  // Free look by a mouse movement of (dx, dy) counts.
  void TurnView(int32_t dx, int32_t dy);

  // ---- named functions: selection and clicks (InputSelection.cpp) ----
  void MouseMove();
  void Click();
  void RClick();
  void Cancel();
  void ChooseQueen(int32_t n);
  void NetSelect(uint32_t player, uint32_t id);
  void NetDeselect(uint32_t player, uint32_t id);

  // ---- named functions: orders (InputOrders.cpp) ----
  void Gather();
  void Ability();
  void UpgradeAbility();
  void UpgradeModifier();
  void AddBoid();
  void Attack();
  void Move();
  void Fold();
  void Suicide();
  void Stop();
  void ReturnResource();
  void DefenseOrb();
  void Upgrade(int32_t number);
  void NaniteChange(uint32_t id, bool on);
  void NetDoAction(ActionRecord record, std::string name);

  // ---- named functions: chat, Escape, music (InputController.cpp) ----
  void PressedEnter();
  void UpdateText();
  void Escape();
  void PlaySong();
  void StopSong();
  void PauseSong();
  void NextSong();
  void PrevSong();
  void RandomSong();
  void RandomMode();
  void IncSoundVol();
  void DecSoundVol();
  void IncMusicVol();
  void DecMusicVol();
  // The build and research buttons: accepted, nothing to do here.
  void Ignored() {}

  // The typed line goes to the chat window and, from a client, to the server.
  void PostChatLine(const std::string& line);

  Camera mCamera;
  Listener mListener;
  ControlMap mControl;
  TextStreamComp mTextStream;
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
  // ---- camera ----
  // Keeps the wanted eye inside the level and above its ground, then moves
  // the camera there; nothing while another camera is active.
  void ApplyCameraPosition();
  bool OwnsActiveCamera() const;
  // Scrolling and zooming: only with the own camera and outside the menus.
  bool CanSteerCamera() const;
  void Scroll(const Vector3& direction, float sign);
  float SteerStep() const;

  // ---- selection ----
  void RefreshCommandGrid();
  void ClearCommandGrid();
  void SubscribeSelection(uint32_t id, bool subscribe);
  // "NetSelect" and "NetDeselect" once accepted: the channel here and, on
  // the server, the word to every peer.
  void ApplyNetSelect(uint32_t player, uint32_t id, bool subscribe);
  void Hover();
  void SetCursor(int32_t icon);
  void HideToolWin();
  // The select component of the cog under the cursor, or null.
  SelectComp* PickUnit(bool& pickedCog) const;
  // The ground point under the cursor.
  bool PickGroundPoint(Vector3& point) const;
  bool MouseOverGui() const;

  // ---- orders ----
  // Arms the command when the selection is a friendly unit of the kind;
  // false (and nothing armed, no sound) otherwise.
  bool Arm(int32_t kinds, const char* command, int32_t cursor);
  void SetTarget(uint32_t mask, bool refuseFriendly);
  void IssueArmedCommand();
  void IssueArmedCommand(int32_t number);
  void IssueArmedCommand(const SelectComp& target);
  void IssueArmedCommand(const Vector3& point);
  void IssueRecord(ActionRecord record);
  void IssueCommand(const char* name, const SelectComp& target);
  // "NetDoAction" once accepted: the order here and, on the server, the
  // relay to every peer.
  void RunAction(const ActionRecord& record, const std::string& name);
  void ClearArmedCommand();
  void PlaySound(const char* nickname) const;
  // Calls the order on the units of the channel friendly to the player.
  void OrderFriendlyUnits(int32_t player, const std::string& name, Param& block) const;

  // ---- peers (InputPeers.cpp) ----
  // The player whose machine sent the call being run; 0 for a local call.
  int32_t CallSender() const;
  // Prints "Refused <function> from player <n>: <reason>"; returns false.
  bool Refuse(const char* function, const std::string& reason) const;
  // A peer's player number: 1 to 8, and on the server its own.
  bool CheckPeerPlayer(const char* function, uint32_t player) const;
  bool CheckPeerAction(const ActionRecord& record, const std::string& name) const;
  bool IsUnit(uint32_t id) const;
};
