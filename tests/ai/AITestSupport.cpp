/*
 * Builds the world the AI tests run in: a started engine with the real AI module, cog types that
 * log the functions called on them, and writers for settings and mesh files. The AIWorld
 * constructor writes the settings, starts the host and then empties the log, so a test begins with
 * no calls recorded. Cog functions made available in Register end in Record, which appends to the
 * one list that CountCalls searches.
 */
#include "ai/AITestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win32/Win32.h"
#include "zmgenerator/ChunkBytes.h"

namespace aitest {
namespace {

// The game clock advances 1/60 s per pumped frame. Set before any clock
// reads it (it is read once).
[[maybe_unused]] const bool kFixedClock = setenv("ZAXEL_FIXED_DT", "0.016666667", 1) == 0;

// These objects are built during static initialisation, before a test body creates a cog by type
// name. Spawn passes "AITestTraveler" to CreateCog, so the two strings have to stay the same.
CogTypeRegistrar<FlockCog> sFlockCog("AITestFlock");
CogTypeRegistrar<FormerCog> sFormerCog("AITestFormer");
CogTypeRegistrar<BareFlockCog> sBareFlockCog("AITestBareFlock");
CogTypeRegistrar<TargetCog> sTargetCog("AITestTarget");
CogTypeRegistrar<TravelerCog> sTravelerCog("AITestTraveler");
CogTypeRegistrar<FollowerCog> sFollowerCog("AITestFollower");

// The cog's ID leads the entry, so equal calls on different cogs stay apart: unit 7 sent to cog 12
// gives "12 RequestAttach 7".
void Record(const Cog& cog, const std::string& call) {
  Calls().push_back(std::to_string(cog.GetID()) + " " + call);
}

}  // namespace

std::vector<std::string>& Calls() {
  // Built on first use, so it doesn't depend on the order in which static objects are set up. It
  // lives as long as the process and is shared by its tests.
  static std::vector<std::string> calls;
  return calls;
}

int CountCalls(const std::string& call) {
  int count = 0;
  // The comparison adds 1 or 0. The whole entry has to match, ID and value included; "Drop" alone
  // finds nothing.
  for (const std::string& c : Calls()) count += c == call;
  return count;
}

void FlockCog::Register(CogClass& type) {
  type.AddComponent<&FlockCog::flock>(FlockController::kCompID);
  type.AddComponent<&FlockCog::attachable>(Attachable::kCompID);
  type.AddComponent<&FlockCog::ability>(AbilityInfo::kCompID);
  type.AddFunction("RequestAttach", &FlockCog::RequestAttach);
  type.AddFunction("Drop", &FlockCog::Drop);
}
void FlockCog::RequestAttach(uint32_t unit) {
  Record(*this, "RequestAttach " + std::to_string(unit));
}
void FlockCog::Drop() { Record(*this, "Drop"); }

void FormerCog::Register(CogClass& type) {
  type.AddComponent<&FormerCog::flock>(FlockController::kCompID);
  type.AddComponent<&FormerCog::attachable>(Attachable::kCompID);
}

void BareFlockCog::Register(CogClass& type) {
  type.AddComponent<&BareFlockCog::flock>(FlockController::kCompID);
}

// Uses the same function names and log text as FlockCog, so a test can check either receiver in
// the same way.
void TargetCog::Register(CogClass& type) {
  type.AddComponent<&TargetCog::attachable>(Attachable::kCompID);
  type.AddComponent<&TargetCog::volume>(BoundingVolume::kCompID);
  type.AddFunction("RequestAttach", &TargetCog::RequestAttach);
  type.AddFunction("Drop", &TargetCog::Drop);
}
void TargetCog::RequestAttach(uint32_t unit) {
  Record(*this, "RequestAttach " + std::to_string(unit));
}
void TargetCog::Drop() { Record(*this, "Drop"); }

void TravelerCog::Register(CogClass& type) {
  type.AddComponent<&TravelerCog::traveler>(Traveler::kCompID);
  type.AddFunction("Arrived", &TravelerCog::Arrived);
  type.AddFunction("Spawn", &TravelerCog::Spawn);
}
void TravelerCog::Arrived() { Record(*this, "Arrived"); }
void TravelerCog::Spawn() {
  Record(*this, "Spawn");
  auto* cog = static_cast<TravelerCog*>(
      CoreEngine::Instance()->GetCogControl().CreateCog("AITestTraveler"));
  // The path and speed go in before Setup, the order Make follows too. At 60 units a second and
  // 1/60 s a frame the cog covers 1 unit per frame, so this path takes about 100 frames.
  cog->traveler.points = {Vector3(0, 0, 0), Vector3(100, 0, 0)};
  cog->traveler.speed = 60.0f;
  cog->Setup(0);
}

void FollowerCog::Register(CogClass& type) {
  type.AddComponent<&FollowerCog::follower>(Follower::kCompID);
}

// The name attributes are the keys of the settings and have to match what the AI module reads;
// switches are written as the words true and false.
std::string AIWorld::Settings(bool runFlocks, bool runBots, bool objInfo, int botsPerFrame) {
  auto flag = [](bool value) { return value ? "true" : "false"; };
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream><serializable>") +
         "<bool name=\"RunFlocks\">" + flag(runFlocks) + "</bool><bool name=\"RunBots\">" +
         flag(runBots) + "</bool><bool name=\"ObjInfo\">" + flag(objInfo) +
         "</bool><int name=\"NumBotAisToRunPerFrame\">" + std::to_string(botsPerFrame) +
         "</int></serializable></Stream>\n";
}

AIWorld::AIWorld(const std::string& settings) {
  // An empty string writes no file, which is how a test gets the module's defaults. The file has
  // to exist before the host starts, because the module reads it in its own start.
  if (!settings.empty()) {
    std::filesystem::create_directories("Config");
    std::ofstream("Config/AI.xml", std::ios::binary) << settings;
  }
  ModuleFactories factories = test::StubModules();
  factories.ai = &CreateAIZaxel;
  host = std::make_unique<test::EngineHost>(factories);
  host->Start();
  Calls().clear();
  // A fixed seed gives each test the same random sequence, whatever ran before it.
  SeedRandom(1);
}

AIWorld::~AIWorld() {
  // The cogs go before the modules, as at the program's end.
  host->core->GetCogControl().DestroyAll();
  host.reset();
}

void AIWorld::Destroy(Cog* cog) {
  core().GetCogControl().DestroyCog(cog);
  // Flushing at once lets a test check the module's lists on its next line, without running a
  // frame first.
  core().GetCogControl().FlushDestroyed();
}

void AIWorld::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    // The pump comes before the frame so that the frame sees the clock already advanced.
    win32::PumpMessage();
    core().RunFrame();
  }
}

bool AIWorld::ConsoleHas(const std::string& line) const {
  for (const std::string& l : host->core->GetConsole().GetLines()) {
    if (l == line) return true;
  }
  return false;
}

void WriteMeshFile(const std::string& path, const std::vector<Vector3>& points,
                   const std::vector<int>& order) {
  using namespace chunkbytes;
  std::vector<std::array<float, 3>> file;
  // The file's axes: (x, -z, y) of the game's.
  for (const Vector3& p : points) file.push_back({p.x, -p.z, p.y});
  // The game point (1, 2, 3) is stored as (1, -3, 2). The order data follows the main chunk
  // instead of lying inside it.
  std::string bytes = Main(Editor(Object("shape", TriMesh(Vertices(file))))) + Order(order);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace aitest
