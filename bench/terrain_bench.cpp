// The terrain benchmark, over the staged level data: Terrain::Init of the
// 257 x 257 level, TerraTex::Generate at 512 x 512, and 100 Paint calls of
// radius 10 (craters, as the developer's clicks dig them), each timed over
// a number of runs (under Xvfb: the terrain needs the device).
//
//   terrain_bench [--runs N] [--smoke]   (default 7 runs; --smoke: 2)
//
// Last line: init_ms=<median> generate_ms=<median> paint_ms=<median>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsZaxel.h"
#include "graphics/TerraTex.h"
#include "graphics/Terrain.h"
#include "physics/HeightMap.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/Zaxel.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPaintCalls = 100;
constexpr float kPaintRadius = 10.0f;




double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the recorded figures keep their run order. For an even count the upper of
// the two middle values is returned: the two runs of --smoke give index 1, the slower run.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds, one entry per run in each list.
struct Figures {
  std::vector<double> init, generate, paint;
};

// The generator's settings over the staged images, in the bench's own
// folder (it writes Output.bmp where it runs).
void WriteSettings(const std::string& folder, const std::string& textures) {
  // The stream is a temporary that closes at the end of this statement, so the settings are
  // complete on disk before the generator loads them.
  std::ofstream(folder + "/TerraGen.xml")
      << "<?xml version=\"1.0\"?><Stream><serializable><int name=\"MapSize\">512</int>"
      << "<string name=\"HeightMap\">" << textures << "/LevelTwo.bmp</string>"
      << "<string name=\"NoiseMap\">" << textures << "/Noise.bmp</string>"
      << "<string name=\"Output\">Output.bmp</string><int name=\"Option\">0</int>"
      << "<real name=\"WaterPlane\">60</real><real name=\"MiddlePlane\">128</real>"
      << "<real name=\"HighPlane\">10</real><real name=\"ScaleFactor\">1</real>"
      << "</serializable></Stream>";
}

// Only sets file names. Info names the Output.bmp that the generator writes into folder, so
// Generate has to run before this terrain's Init.
std::unique_ptr<Terrain> MakeTerrain(const std::string& textures, const std::string& folder) {
  auto terrain = std::make_unique<Terrain>();
  terrain->MapFileName = textures + "/LevelTwo.bmp";
  terrain->Dirt.SetFileName(textures + "/Dirt.bmp");
  terrain->Grass.SetFileName(textures + "/Grass.bmp");
  terrain->Rock.SetFileName(textures + "/Rock.bmp");
  terrain->Info.SetFileName(folder + "/Output.bmp");
  return terrain;
}

// The working folder must be the one WriteSettings filled, since TerraGen.xml is opened by a
// relative name, and the graphics module must be running. Each run makes a new generator and a new
// terrain.
void Measure(int runs, const std::string& textures, const std::string& folder, Figures& figures) {
  for (int run = 0; run < runs; ++run) {
    // This figure takes in the generator's construction and the reading of its settings as well as
    // Generate.
    auto start = Clock::now();
    TerraTex generator;
    generator.Load("TerraGen.xml");
    generator.Generate();
    figures.generate.push_back(Milliseconds(start));

    std::unique_ptr<Terrain> terrain = MakeTerrain(textures, folder);
    // Restarted after MakeTerrain, so that only Init is counted.
    start = Clock::now();
    terrain->Init();
    figures.init.push_back(Milliseconds(start));

    start = Clock::now();
    for (int i = 0; i < kPaintCalls; ++i) {
      // Spreads the craters the same way in every run, with both coordinates from 40 to 599.
      // Neither 37 nor 61 shares a factor with 560, so no x or z repeats within 100 calls: i = 1
      // gives (77, 101), i = 16 gives (72, 456).
      const float x = 40.0f + float((i * 37) % 560), z = 40.0f + float((i * 61) % 560);
      terrain->Paint(1, Vector3(x, HeightMap::GetHeight(x, z) + 10.0f, z), kPaintRadius);
    }
    figures.paint.push_back(Milliseconds(start));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Later arguments win over earlier ones. A --runs value that is not a number becomes 0 in atoi
  // and is raised to 1, so there is a timing for Median to pick.
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) runs = 2;
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
  }
  const char* staged = std::getenv("QV_GAME_DIR");
  // Made absolute before the working folder changes below; a relative path would then lead
  // somewhere else.
  const std::string game = std::filesystem::absolute(staged ? staged : "game").string();
  const std::string textures = game + "/Textures/Terrain";
  // The process id keeps benchmarks running side by side from overwriting each other's Output.bmp.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("terrain_bench_" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(folder);
  WriteSettings(folder, textures);
  const std::filesystem::path previous = std::filesystem::current_path();

  // Outside the block, so the figures outlast the engine, which is torn down before they are
  // printed.
  Figures figures;
  {
    std::filesystem::current_path(game);
    test::HeadlessPlatform platform;
    platform.echo = true;
    ModuleFactories factories = test::StubModules();
    factories.graphics = &CreateGraphicsZaxel;
    // Declared after platform and factories, whose addresses it takes, so it is destroyed before
    // them.
    CoreEngine core(&platform, &factories);
    core.StartCore();
    GraphicsZaxel* graphics = GraphicsZaxel::Instance();
    if (!graphics || !graphics->GetDevice()) {
      std::fprintf(stderr, "terrain_bench: the graphics module did not start\n");
      return 1;
    }
    std::filesystem::current_path(folder);
    Measure(runs, textures, folder, figures);
  }
  // Steps out of the temporary folder before deleting it. The error_code overload keeps a failed
  // removal from throwing, so the figures are still printed.
  std::filesystem::current_path(previous);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::printf("runs=%d paint_calls=%d\n", runs, kPaintCalls);
  std::printf("init_ms=%.2f generate_ms=%.2f paint_ms=%.2f\n", Median(figures.init),
              Median(figures.generate), Median(figures.paint));
  return 0;
}
