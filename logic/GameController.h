#pragma once
// The game controller: the cog that runs a match. It owns the game set-up
// (eight player slots, the level, the tile set and the options), the player
// records of the match and the tables of its units; it loads the level,
// creates and removes every unit, plays the intro, keeps the match clock,
// refreshes the HUD and the minimap, ends the match and resets the game.
// Its named functions reach it on "Game", "Menu" and "Console" from the
// screens, the units, the console and the other machines of a network game;
// what arrives from another machine is checked before it is used.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/Texture.h"
#include "logic/PlayerInfo.h"
#include "logic/SpawnInfo.h"
#include "zaxel/Cog.h"

class CreepSpawn;
class IntroFlock;
class LevelData;
class NetController;
class Param;
class SelectComp;

class GameController : public CogOf<GameController, PlainCog> {
 public:
  // The slots' table has this many entries, whatever peers send; 1 to 8 are used.
  static constexpr int32_t kSlotCount = 10;
  static constexpr int32_t kFirstSlot = 1;
  static constexpr int32_t kLastSlot = 8;
  // Intro steps; the set-up parks the intro at kIntroSetUp.
  static constexpr int32_t kIntroOver = 5;
  static constexpr int32_t kIntroSetUp = 9;
  static constexpr int32_t kIntroBoids = 900;
  // Prompt numbers.
  static constexpr int32_t kPromptNotice = 0;
  static constexpr int32_t kPromptEnd = 1;
  static constexpr int32_t kPromptSearch = 2;

  GameController();
  ~GameController() override;
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  static void Register(CogClass& type);
  // The cog files of the unit kinds and the queen types, and the intro's
  // files, as the game controller opens them.
  static std::vector<std::string> UnitFiles();
  static std::vector<std::string> IntroFiles();
  std::string GetName() const override { return "Quorvane Game Controller"; }
  // Joins "Game", "Menu" and "Console" and enters itself in the logic module.
  void Init(uint32_t value) override;
  // The intro while the menus have the screen, otherwise the match.
  void Update() override;

  // ---- named functions: set-up (GameSetup.cpp) ----
  void SinglePlayer();
  void MultiPlayer();
  void NoServerFound();
  void NewConnection();
  void GotConnectionInfo(uint32_t ownSlot, uint32_t serverSlot);
  void SetPlayerInfo(const SlotInfo::Packed& record, std::string name);
  void GetPlayerInfo(uint32_t player);
  void GetGameInfo(uint32_t player);
  void SetMapName(std::string file);
  void SetMapTiles(std::string tiles);
  void SetGameOptions(int32_t mode, float speed, int32_t timeLimit, int32_t resources);
  void SlotClick(int32_t row);
  void StartQueen(int32_t row);
  void gUp(int32_t option);
  void gDown(int32_t option);
  void StartGame();
  void StartNetGame();
  void CancelGameConfig();
  void RemovePlayer(uint32_t player);
  void NetDisconnect();
  void PromptYes(int32_t prompt);
  void PromptNo(int32_t prompt);
  void Exit();

  // ---- named functions: units (GameUnits.cpp, GameController.cpp) ----
  void Create(const SpawnInfo& record);
  void NetCreate(const SpawnInfo& record, uint32_t id);
  void Spawn(std::string keyword);
  void Remove(uint32_t id);
  void NetRemove(uint32_t id);
  void AddPlayerBoids(int32_t player, int32_t count);
  void KillPlayerBoids(int32_t player, int32_t count);
  void AttachToRes(uint32_t unit, uint32_t resource);
  void NetDoneLoading();
  // ---- named functions: the match (GameFrame.cpp) ----
  void NetUpdate();
  void ResetGame();

  // ---- for the check of calls from other machines (NetCalls.cpp) ----
  // Whether a client's "SetPlayerInfo" record, as it arrives, may be
  // stored; prints the refusal when not.
  bool CheckClientSlot(const SlotInfo::Packed& record) const;

  // ---- for the other controllers and the units ----
  // The record of the player; a number without one gets a new record.
  PlayerInfo& GetPlayer(int32_t player);
  void ShowSlots();
  void ShowConfig();
  bool ToggleNetUpdates() { return mNetUpdates = !mNetUpdates; }
  bool ToggleHudUpdates() { return mHudUpdates = !mHudUpdates; }
  bool ToggleUnitUpdates() { return mUnitUpdates = !mUnitUpdates; }
  // Lets the local player command every player's units.
  void ControlAllPlayers();
  // The unit of that player and kind nearest to the point, or null.
  SelectComp* FindNearestUnit(const Vector3& point, int32_t player, int32_t kind);
  // The local player's n-th queen (by cog id, from 0), or null.
  SelectComp* GetQueen(int32_t n);
  int32_t AddCreepSpawn(CreepSpawn* spawn);
  // A plosion at the position and a crater in the ground under it.
  void Explosion(float speed, float startRadius, float endRadius, float strength, const Vector3& position);
  // Reads the level file into the level cog (made on the first call).
  void ReadLevelFile(const std::string& file);
  // Builds the match on this machine.
  void LoadLevel();
  void StartIntro();
  // Every left click reaches here first: during the intro's visible steps
  // it ends the intro as the end of its timeline does.
  void IntroClick();

  LevelData* GetLevel() const;
  IntroFlock* GetIntroFlock() const;
  const std::vector<SlotInfo>& GetSlots() const { return mSlots; }
  const GameSettings& GetSettings() const { return mSettings; }
  const std::map<int32_t, PlayerInfo>& GetPlayers() const { return mPlayers; }
  const std::map<uint32_t, SelectComp*>& GetUnits() const { return mUnits; }
  const std::set<uint32_t>& GetPendingRemoval() const { return mPendingRemoval; }
  uint32_t GetNetUpdatePos() const { return mNetUpdatePos; }
  int32_t GetIntroState() const { return mIntroState; }
  float GetIntroTimer() const { return mIntroTimer; }
  float GetElapsed() const { return mElapsed; }
  int32_t GetLocalPlayer() const { return mLocalPlayer; }

  float mIntroTimer = 0.0f;
  int32_t mIntroState = 0;
  bool mNetUpdates = true;
  bool mHudUpdates = true;
  bool mUnitUpdates = true;
  GameSettings mSettings;

 private:
  // ---- set-up ----
  void SetLocalPlayer(int32_t player);
  void KillPlayer(int32_t player);
  int32_t CountPlayingSlots() const;
  void SendSlot(const SlotInfo& slot, bool toServer);
  void SendGameOptions();
  void StepOption(int32_t option, bool up);
  // ---- peers ----
  // The player whose machine sent the call being handled; 0 for a local call.
  int32_t CallSender() const;
  bool FromClient() const;
  // Prints "Refused <function> from player <n>: <reason>"; returns false.
  bool Refuse(const char* function, const std::string& reason) const;
  NetController* Net() const;
  void SendToClients(const char* function, const Param& block) const;
  void SendToServer(const char* function, const Param& block) const;
  void SendToPlayer(int32_t player, const char* function, const Param& block) const;
  // ---- units ----
  bool CheckRecord(const char* function, const SpawnInfo& record) const;
  bool ClearIdFor(uint32_t id);
  void EnterUnit(Cog* cog, SpawnInfo& record, uint32_t id);
  void ForgetSelection(uint32_t id);
  // Takes a unit out of the tables of units and spawners.
  void DetachUnit(uint32_t id);
  // Takes a unit out of every table at once, before its cog goes.
  void ForgetUnit(uint32_t id);
  void PruneDestroyed();
  // ---- level ----
  void LoadTerrain(const std::string& file);
  void LoadPlayers();
  void LoadMapObjects();
  void FinishLoading();
  Vector3 BasePlace(const SlotInfo& slot) const;
  // ---- match ----
  void UpdateMatch();
  void UpdateUnits();
  void DestroyRemoved();
  bool TestEnd();
  void RefreshHud();
  void DrawMiniMap();
  // ---- intro ----
  void UpdateIntro();
  void StepIntro();
  void EndIntro();

  NetController* mNetController = nullptr;
  std::vector<SlotInfo> mSlots;
  // Server: the open slots accepted for a connection whose client's first
  // record of its slot has not been stored yet.
  std::set<int32_t> mJoiningSlots;
  bool mLevelLoaded = false;
  CogHandle mLevel;
  CogHandle mIntroFlock;
  float mElapsed = 0.0f;
  std::vector<CogHandle> mCreepSpawns;
  std::map<int32_t, PlayerInfo> mPlayers;
  uint32_t mLastCreated = 0;
  // The record of mLastCreated as NetCreate resolved it.
  SpawnInfo mLastRecord;
  std::map<uint32_t, SelectComp*> mUnits;
  // The id of the unit last sent; 0 before the first.
  uint32_t mNetUpdatePos = 0;
  std::set<uint32_t> mPendingRemoval;
  std::map<uint32_t, CogHandle> mResSpawners;
  int32_t mLocalPlayer = 0;
  TextureRef mIntroPicture;
};
