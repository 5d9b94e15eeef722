// The falling cog without a graphics module: its list, its form, and the
// sphere it collides and turns as when its model gives no radius.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "logic/controllers/FallingCog.h"
#include "support/EngineHost.h"
#include "zaxel/XMLLoader.h"

namespace {

class FallingCogs : public ::testing::Test {
 protected:
  void SetUp() override { host.Start(); }
  CogControl& Cogs() { return host.core->GetCogControl(); }
  // The full setup runs here, and with it the Init that puts the cog in the list.
  FallingCog& Make() { return *static_cast<FallingCog*>(Cogs().CreateAndSetup("FallingCog")); }
  test::EngineHost host;
};

TEST_F(FallingCogs, TheListHoldsTheLiveOnesInTheOrderOfTheirInit) {
  FallingCog& first = Make();
  FallingCog& second = Make();
  EXPECT_EQ(FallingCogList(), (std::list<FallingCog*>{&first, &second}));
  Cogs().DestroyCog(&first);
  // Destruction is carried out by a frame; until then the cog still exists.
  host.RunFrames(1);
  EXPECT_EQ(FallingCogList(), std::list<FallingCog*>{&second});
  // One only written to a file never joins it.
  delete CreatorMap().at("FallingCog")->Create(0, "FallingCog");
  EXPECT_EQ(FallingCogList().size(), 1u);
}

TEST_F(FallingCogs, WithoutAModelRadiusTheFilesRadiusIsTheSphere) {
  // Created without its setup, because the radius and the mass must be in place before the setup
  // derives the sphere and the inertia from them.
  auto* cog = static_cast<FallingCog*>(Cogs().CreateCog("FallingCog"));
  cog->BoundingV.BoundingRadius = 3.0f;
  cog->MassC.MassVal = 5.0f;
  cog->Setup(0);
  EXPECT_EQ(cog->ModelC.GetAsset(), nullptr);
  EXPECT_FLOAT_EQ(cog->BoundingV.BoundingRadius, 3.0f);
  EXPECT_FLOAT_EQ(cog->QTreeC.GetRadius(), 3.0f);
  // Here 0.4 * 5 * 3 * 3 = 18 about each axis.
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_FLOAT_EQ(cog->RotateC.GetInertia()(axis, axis), 0.4f * 5.0f * 9.0f);
}

TEST_F(FallingCogs, ItsFormHoldsTenComponentsAndNoGraphicInformation) {
  // The process ID keeps test processes that run side by side from writing the same file.
  const std::string file = ::testing::TempDir() + "/falling_" + std::to_string(getpid()) + ".xml";
  FallingCog& cog = Make();
  XMLWriter writer;
  writer.Open(file);
  WriteCog(writer, cog);
  writer.Close();
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t components = 0;
  // The space after the tag name keeps longer names that begin the same way out of the count.
  for (size_t at = text.find("<comp "); at != std::string::npos; at = text.find("<comp ", at + 1))
    ++components;
  EXPECT_EQ(components, 10u);
  EXPECT_EQ(text.find("CompID=\"128\""), std::string::npos);
  EXPECT_NE(text.find("<positional>"), std::string::npos);
  std::remove(file.c_str());
}

}  // namespace
