// The render benchmark: one scene (a 16 x 16 grid of lit, textured boxes
// casting stencil shadows on a plane, with the darkening pass, 1024 x 768)
// drawn for a number of frames twice: through the engine's graphics module
// (its frame, render queue and shadow pass over the Direct3D layer), and
// through a plain GL loop issuing the same draws into the same kind of
// target (a framebuffer copied to the window at each swap).
//
//   render_bench [frames]   (default 300)
//
// Last line: engine_fps=<median> raw_gl_fps=<median> engine_over_raw=<ratio>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/GraphicsZaxel.h"
#include "platform/win32/Win32.h"
#include "render_scene.h"
#include "support/SceneFixture.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/Zaxel.h"

namespace {

using Clock = std::chrono::steady_clock;




// A game folder of the bench's own: the shipped methods, effects, models
// and textures, and settings without VSync so frames are not paced.
std::string MakeGameFolder() {
  // Without QV_GAME_DIR the staged folder is looked for as "game" under the current directory, so
  // this function must run before RunEngine changes directory.
  const char* staged = std::getenv("QV_GAME_DIR");
  std::string game = staged ? staged : "game";
  // The process id keeps the folders of benches running side by side apart.
  std::string folder = std::filesystem::temp_directory_path().string() + "/render_bench_" +
                       std::to_string(getpid());
  std::filesystem::create_directories(folder + "/Config");
  // This copy throws when the file is missing, whereas the links below discard their errors.
  std::filesystem::copy_file(game + "/Config/Methods.xml", folder + "/Config/Methods.xml",
                             std::filesystem::copy_options::overwrite_existing);
  std::error_code ignored;
  // The target is made absolute because a relative one would be resolved from the folder that
  // holds the link.
  std::filesystem::create_directory_symlink(std::filesystem::absolute(game + "/Effects"),
                                            folder + "/Effects", ignored);
  std::filesystem::create_directory_symlink(std::filesystem::absolute(game + "/Models"),
                                            folder + "/Models", ignored);
  std::filesystem::create_directory_symlink(std::filesystem::absolute(game + "/Textures"),
                                            folder + "/Textures", ignored);
  std::filesystem::copy_file(game + "/Config/Water.xml", folder + "/Config/Water.xml",
                             std::filesystem::copy_options::overwrite_existing);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the engine starts.
  std::ofstream(folder + "/Config/Graphics.xml")
      << "<?xml version=\"1.0\"?><Stream><serializable>"
         "<bool name=\"Fullscreen\">false</bool><bool name=\"VSync\">false</bool>"
         "<uint name=\"ColorDepth\">32</uint><uint name=\"ResolutionWidth\">"
      << bench::kWidth << "</uint><uint name=\"ResolutionHeight\">" << bench::kHeight
      << "</uint><uint name=\"RefreshRate\">60</uint>"
         "<bool name=\"HardwareVertexProcessing\">true</bool>"
         "<bool name=\"UseMangedResources\">true</bool><bool name=\"UseMipMapping\">true</bool>"
         "<string name=\"DefaultPost\"></string><bool name=\"ShowFPS\">false</bool>"
         "<bool name=\"Simple\">false</bool><string name=\"ConsoleBackground\"></string>"
         "</serializable></Stream>";
  return folder;
}

// Takes the median of the frame times and inverts it, so a few slow frames hardly move the result.
// Times of 0.010, 0.020 and 0.040 s give 50 fps. No frames, or a median of zero, gives 0.
double MedianFps(std::vector<double> seconds) {
  if (seconds.empty()) return 0.0;
  std::sort(seconds.begin(), seconds.end());
  double median = seconds[seconds.size() / 2];
  return median > 0.0 ? 1.0 / median : 0.0;
}

// ---- the engine path ----

double RunEngine(int frames) {
  std::string folder = MakeGameFolder();
  // Kept so that the old directory can be restored before the bench folder is deleted.
  std::string previous = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
  std::vector<double> seconds;
  {
    // The platform and the factories are declared before core, which holds their addresses, so
    // they outlive it. The block ends the engine before the folder is removed.
    test::HeadlessPlatform platform;
    platform.echo = true;
    ModuleFactories factories = test::StubModules();
    factories.graphics = &CreateGraphicsZaxel;
    CoreEngine core(&platform, &factories);
    core.StartCore();
    GraphicsZaxel* graphics = GraphicsZaxel::Instance();
    if (!graphics || !graphics->GetDevice()) {
      std::fprintf(stderr, "render_bench: the graphics module did not start\n");
      std::exit(1);
    }
    std::string white = fixture::WriteWhiteTexture(folder);
    Material* boxMaterial =
        fixture::MakeMaterial("Bench/Box", bench::kBoxDiffuse, bench::kBoxAmbient, white);
    Material* groundMaterial =
        fixture::MakeMaterial("Bench/Ground", bench::kGroundDiffuse, bench::kGroundAmbient, white);
    MethodLibrary& methods = graphics->GetMethodLibrary();
    d3d9::IDirect3DDevice9* device = graphics->GetDevice();
    // All boxes share this one geometry object, and the ground has its own.
    auto box = std::make_shared<fixture::Geometry>(device, fixture::MakeBox(bench::kBoxHalf));
    auto ground = std::make_shared<fixture::Geometry>(device, fixture::MakePlane(bench::kGroundHalf));
    std::vector<std::unique_ptr<fixture::Model>> models;
    // The models vector owns each model while the cog gets a plain pointer. Holding them by
    // unique_ptr keeps those pointers valid when the vector grows. The cast needs "FixtureModel"
    // to create a ModelCog.
    auto attach = [&](const Vector3& position, std::shared_ptr<fixture::Geometry> geometry,
                      uint16_t asset, RenderMethod* method, Material* material, bool shadow) {
      models.push_back(std::make_unique<fixture::Model>(geometry, asset, method, material, shadow));
      Cog* cog = fixture::CreateAt("FixtureModel", position);
      models.back()->SetOwner(cog->GetPositional());
      static_cast<fixture::ModelCog*>(cog)->mInfo.SetModel(models.back().get());
    };
    // The ground is attached without a shadow; only the boxes cast one.
    attach(Vector3(0, 0, 0), ground, 2, methods.GetMethod("Lit"), groundMaterial, false);
    for (const Vector3& position : bench::BoxPositions()) {
      attach(position, box, 1, methods.GetMethod("Spec"), boxMaterial, true);
    }
    fixture::CreateAt("FixtureLight", bench::kLight);
    Camera camera;
    camera.LookAt(bench::kEye, bench::kLookAt, Vector3(0, 1, 0));
    camera.Activate();
    graphics->mCullingCamera = &camera;

    core.RunFrame();  // warm up: programs, uploads
    for (int i = 0; i < frames; ++i) {
      auto start = Clock::now();
      core.RunFrame();
      // Waits until the GL commands have completed, so the time covers the drawing and not just
      // the queuing of it.
      glFinish();
      seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The camera is a local that is destroyed before core, so the graphics module must let go of
    // it in both places first.
    graphics->SetActiveCamera(nullptr);
    graphics->mCullingCamera = nullptr;
    // The models go before the materials they were built with are released, and while the device
    // still exists.
    models.clear();
    boxMaterial->Release();
    groundMaterial->Release();
  }
  std::filesystem::current_path(previous);
  std::error_code ignored;
  // Removes the links themselves and does not follow them, so the staged effects, models and
  // textures stay. A failed cleanup does not cost the result.
  std::filesystem::remove_all(folder, ignored);
  return MedianFps(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  // No argument means 300 frames; 0 or text that is not a number becomes 1.
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  // The engine is fully shut down when this returns, so the raw loop does not run beside it.
  double engine = RunEngine(frames);
  double raw = bench::RunRawGL(frames);
  std::printf("frames=%d\n", frames);
  std::printf("engine_fps=%.1f raw_gl_fps=%.1f engine_over_raw=%.3f\n", engine, raw,
              raw > 0.0 ? engine / raw : 0.0);
  return 0;
}
