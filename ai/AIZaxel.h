#pragma once
// The AI module: each frame it moves the travelers and followers, steers
// the flocks of every Flock Controller and lets a configured number of bot
// players think, in turn. It owns the manager of the shape meshes that
// flocks form on, and the switches the developer console flips.

#include <string>
#include <vector>

#include "ai/DMMesh.h"
#include "graphics/AssetManager.h"
#include "zaxel/Zaxel.h"

class Bot;
class FlockController;
class Follower;
class Traveler;

class AIZaxel : public Zaxel {
 public:
  static constexpr const char* kConfigFile = "Config/AI.xml";

  AIZaxel();
  ~AIZaxel() override;
  AIZaxel(const AIZaxel&) = delete;
  AIZaxel& operator=(const AIZaxel&) = delete;

  static AIZaxel* Instance();

  // One bot per frame from the first, then Config/AI.xml; without the file
  // the values in force stay.
  void Start() override;
  // The mesh manager's leak check, then the bots go.
  void ShutDown() override;
  // Traveler, Attachable, Follower, Flock Controller, Ability Info.
  void RegisterTypes() override;
  // Travelers, followers, flocks (while RunFlocks), the bots' turn (on the
  // machine that owns the game, while RunBots), the selection's info.
  void Update() override;
  void Reset() override {}
  const char* GetName() const override { return "AI Zaxel"; }
  const char* GetTypeName() const override { return "AI"; }

  // ---- bots ----
  // A bot for the player's slot.
  void AddBot(int player);
  std::vector<Bot*>& GetBots() { return mBots; }
  void DeleteBots();
  // NumBotAisToRunPerFrame bots from the next bot index on, wrapping.
  void RunBotsInTurn();
  int GetNextBotIndex() const { return mNextBot; }

  // The selected cog's id (and its bot action) as screen texts.
  void PrintObjInfo();
  int GetTotalBoids() const;
  // Each flips its switch and returns the new value.
  bool ToggleRunFlocks();
  bool ToggleRunBots();
  bool ToggleObjInfo();

  // ---- the shape meshes ----
  // One more reference to the named mesh, read on a miss; null when the file
  // gives none.
  DMMesh* AcquireMesh(const std::string& fileName);
  AssetManager<DMMesh>& GetMeshManager() { return mMeshes; }

  // ---- the lists, entered and left by the components themselves ----
  void AddTraveler(Traveler* traveler) { mTravelers.push_back(traveler); }
  void RemoveTraveler(Traveler* traveler);
  void AddFollower(Follower* follower) { mFollowers.push_back(follower); }
  void RemoveFollower(Follower* follower);
  void AddFlock(FlockController* flock) { mFlocks.push_back(flock); }
  void RemoveFlock(FlockController* flock);
  const std::vector<Traveler*>& GetTravelers() const { return mTravelers; }
  const std::vector<Follower*>& GetFollowers() const { return mFollowers; }
  const std::vector<FlockController*>& GetFlocks() const { return mFlocks; }

  bool RunFlocks = true;
  bool RunBots = true;
  bool ObjInfo = false;
  int NumBotAisToRunPerFrame = 1;

 private:
  void ReadConfig();
  // Bots think on the machine that owns the game: single player, or the
  // server of a network game.
  static bool OwnsTheGame();

  AssetManager<DMMesh> mMeshes;
  DMMeshReader mMeshReader;
  std::vector<Traveler*> mTravelers;
  std::vector<Follower*> mFollowers;
  std::vector<FlockController*> mFlocks;
  std::vector<Bot*> mBots;
  int mNextBot = 0;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateAIZaxel();
