// The terrain texture generator: its settings file, the bytes it writes
// for small height and noise images, the slope term, the stretch of the
// images to 512 x 512, the clamped weights and its failures.

#include <filesystem>
#include <fstream>

#include "graphics/TerraTex.h"
#include "terrain/TerrainTestSupport.h"

namespace test {
namespace {

struct Settings {
  float waterPlane = 60;
  float highPlane = 0;
  int mapSize = 512;
};

class TerraGenTest : public TerrainTest {
 protected:
  void WriteSettings(const std::string& heightFile, const std::string& noiseFile,
                     const Settings& settings) {
    std::ofstream out(Path("TerraGen.xml"));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream>\n<serializable>\n"
        << "<int name=\"MapSize\">" << settings.mapSize << "</int>\n"
        << "<string name=\"HeightMap\">" << heightFile << "</string>\n"
        << "<string name=\"NoiseMap\">" << noiseFile << "</string>\n"
        << "<string name=\"Output\">Elsewhere.bmp</string>\n"
        << "<int name=\"Option\">3</int>\n"
        << "<real name=\"WaterPlane\">" << settings.waterPlane << "</real>\n"
        << "<real name=\"MiddlePlane\">128</real>\n"
        << "<real name=\"HighPlane\">" << settings.highPlane << "</real>\n"
        << "<real name=\"ScaleFactor\">2</real>\n"
        << "</serializable>\n</Stream>\n";
  }

  std::string Flat(const std::string& name, int size, uint8_t blue) {
    std::string path = Path(name);
    // Only the blue channel counts: the others vary.
    WriteBmp(path, size, size, [blue](int x, int row) {
      return Bgr{blue, uint8_t(x * 9), uint8_t(row * 7)};
    });
    return path;
  }

  // Generates from the settings file and reads Output.bmp back.
  std::vector<Bgr> Generate(int* width, int* height) {
    TerraTex generator;
    generator.Load("TerraGen.xml");
    generator.Generate();
    EXPECT_EQ(generator.mapSize, 512);
    return ReadBmp(Path("Output.bmp"), width, height);
  }
};

TEST_F(TerraGenTest, LoadReadsTheNineKeysInOrder) {
  WriteSettings("h.bmp", "n.bmp", {12.5f, 3.0f, 100});
  TerraTex generator;
  generator.Load("TerraGen.xml");
  EXPECT_EQ(generator.mapSize, 100);
  EXPECT_EQ(generator.heightFile, "h.bmp");
  EXPECT_EQ(generator.noiseFile, "n.bmp");
  EXPECT_EQ(generator.outputName, "Elsewhere.bmp");
  EXPECT_EQ(generator.option, 3);
  EXPECT_FLOAT_EQ(generator.waterPlane, 12.5f);
  EXPECT_FLOAT_EQ(generator.middlePlane, 128.0f);
  EXPECT_FLOAT_EQ(generator.highPlane, 3.0f);
  EXPECT_FLOAT_EQ(generator.scaleFactor, 2.0f);
}

struct FlatCase {
  const char* name;
  uint8_t height, noise;
  float waterPlane;
  Bgr expected;
};

TEST_F(TerraGenTest, FlatImagesGiveTheWeightsOfTheirHeightAndNoise) {
  // noise 25 is 0.0980: the middle weight g = 0.398, the remainder 0.602.
  const FlatCase cases[] = {
      {"above the water, no noise", 200, 0, 60, {0, 76, 178}},
      {"above the water, noise 0.4", 200, 102, 60, {0, 178, 76}},
      {"at the bottom of full water", 0, 25, 255, {159, 0, 95}},
      {"water plane 0: the low weight is whole", 0, 25, 0, {159, 0, 95}},
      {"part way under the water", 153, 25, 255, {82, 49, 123}},
      // g = 1.3: green is clamped, the negative remainder is 0 (never the
      // low byte of a negative number).
      {"full noise above the water", 200, 255, 60, {0, 255, 0}},
  };
  for (const FlatCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(Flat("h.bmp", 64, c.height), Flat("n.bmp", 32, c.noise),
                  {c.waterPlane, 4.0f, 100});
    int width = 0, height = 0;
    std::vector<Bgr> output = Generate(&width, &height);
    ASSERT_EQ(width, 512);
    ASSERT_EQ(height, 512);
    size_t wrong = 0;
    for (const Bgr& texel : output) wrong += texel == c.expected ? 0 : 1;
    EXPECT_EQ(wrong, 0u) << int(output[0].b) << " " << int(output[0].g) << " " << int(output[0].r);
  }
}

TEST_F(TerraGenTest, SteepGroundLowersTheMiddleWeight) {
  // A step from 100 to 200 down the middle, noise 0.5, no water.
  std::string step = Path("step.bmp");
  WriteBmp(step, 512, 512, [](int x, int) { return Bgr{uint8_t(x < 256 ? 100 : 200), 0, 0}; });
  for (float highPlane : {0.0f, 1.0f}) {
    SCOPED_TRACE(highPlane);
    WriteSettings(step, Flat("n.bmp", 16, 128), {0, highPlane, 512});
    int width = 0, height = 0;
    std::vector<Bgr> output = Generate(&width, &height);
    ASSERT_EQ(output.size(), 512u * 512u);
    const Bgr far = output[300 * 512 + 100], edge = output[300 * 512 + 255];
    EXPECT_EQ(far.g, 204);
    if (highPlane == 0.0f) {
      EXPECT_EQ(edge, far);
    } else {
      EXPECT_LT(edge.g, far.g - 40);
      EXPECT_GT(edge.r, far.r + 40);
    }
  }
}

TEST_F(TerraGenTest, ASmallerHeightImageIsStretchedOverTheOutput) {
  // Under full water the low weight falls as the ground rises: 1 - height.
  std::string ramp = Path("ramp.bmp");
  WriteBmp(ramp, 256, 256, [](int x, int) { return Bgr{uint8_t(x), 0, 0}; });
  WriteSettings(ramp, Flat("n.bmp", 8, 0), {255, 0, 512});
  int width = 0, height = 0;
  std::vector<Bgr> output = Generate(&width, &height);
  ASSERT_EQ(width, 512);
  const TerraTexel middle = TerraTex::WeightsOf(128.0f / 255.0f, 0, 0, 255);
  EXPECT_NEAR(output[100 * 512 + 256].b, middle.blue, 2);
  EXPECT_GT(output[100 * 512 + 10].b, output[100 * 512 + 500].b + 60);
  EXPECT_EQ(output[0].b, output[511 * 512].b);  // rows alike: the ramp runs along x only
}

TEST_F(TerraGenTest, WeightsAreClampedAndAZeroTotalNeverDivides) {
  // g = 3 under full water: the total is -1, the remainder weight 2.
  EXPECT_EQ(TerraTex::WeightsOf(0, 1, -1.7f, 255), (TerraTexel{0, 0, 255}));
  // g = 2: L + G + K = 1 + 0 - 1 = 0.
  EXPECT_EQ(TerraTex::WeightsOf(0, 1, -0.7f, 255), (TerraTexel{0, 0, 0}));
}

TEST_F(TerraGenTest, AnImageThatCannotBeReadIsFatalAndNamed) {
  // A missing noise image, and a height image whose pixel rows are cut off.
  const std::string cut = Flat("cut.bmp", 64, 10);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  struct Case {
    std::string height, noise, named, line;
  };
  const Case cases[] = {{Flat("h.bmp", 8, 10), Path("missing.bmp"), Path("missing.bmp"), "68"},
                        {cut, Flat("n.bmp", 8, 0), cut, "66"}};
  for (const Case& c : cases) {
    WriteSettings(c.height, c.noise, {});
    TerraTex generator;
    generator.Load("TerraGen.xml");
    FatalError error = ExpectFatal([&] { generator.Generate(); });
    EXPECT_EQ(error.message, "Failure to Load Surface\nIn file " + c.named);
    EXPECT_EQ(error.location, "TerraTex Line Number " + c.line);
  }
}

TEST_F(TerraGenTest, InitGeneratesTheLayersOfItsOwnHeightImageThenLoadsThem) {
  // The settings name another height image: each level's layers follow its own.
  WriteSettings(Flat("h.bmp", 64, 0), Flat("n.bmp", 32, 0), {60, 0, 512});
  terrain = std::make_unique<Terrain>();
  terrain->MapFileName = WriteHeights("heights.bmp", [](int, int) { return uint8_t(200); });
  terrain->GenerateInfo = true;
  terrain->Info.SetFileName("Output.bmp");
  terrain->Init();
  ASSERT_TRUE(terrain->Info.IsSet());
  EXPECT_EQ(terrain->Info.GetWidth(), 512u);
  EXPECT_EQ(InfoTexel(0, 100, 100), (Bgr{0, 76, 178}));
}

TEST_F(TerraGenTest, ASecondLevelsLayersReplaceTheTextureCachedUnderTheOutputName) {
  WriteSettings(Flat("h.bmp", 64, 0), Flat("n.bmp", 32, 0), {60, 0, 512});
  auto build = [&](const std::string& image, uint8_t height) {
    auto level = std::make_unique<Terrain>();
    level->MapFileName = WriteHeights(image, [height](int, int) { return height; });
    level->GenerateInfo = true;
    level->Info.SetFileName("Output.bmp");
    level->Init();
    return level;
  };
  terrain = build("first.bmp", 200);
  ASSERT_EQ(InfoTexel(0, 100, 100), (Bgr{0, 76, 178}));
  std::unique_ptr<Terrain> second = build("second.bmp", 0);
  const TerraTexel low = TerraTex::WeightsOf(0.0f, 0.0f, 0.0f, 60.0f);
  EXPECT_NE(low, (TerraTexel{0, 76, 178}));
  // Both hold the one texture of that name, which now shows the second level.
  EXPECT_EQ(second->Info.GetTexture(), terrain->Info.GetTexture());
  EXPECT_EQ(InfoTexel(0, 100, 100), (Bgr{low.blue, low.green, low.red}));
}

}  // namespace
}  // namespace test
