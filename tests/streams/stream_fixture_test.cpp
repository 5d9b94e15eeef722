// The stored XML and binary forms of every streamed cog and component type:
// each fixture is read and written again, byte for byte, in its own form and
// across forms (XML read, binary written and the other way), so a field
// dropped, swapped or added to only some of the four stream functions shows.
//
// The fixtures hold a distinct non-default value in every field. They were
// made by this test from the engine's own output: with
// QV_WRITE_STREAM_FIXTURES=1 it takes each type's default XML form, gives
// every value in it a distinct non-default one (and every empty list two
// items), reads that in and writes the results to tests/fixtures/streams/.
// Regenerate them only on purpose, when a stream form changes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Network/NetAdvertise.h"
#include "Network/NetController.h"
#include "Network/NetUpdateComp.h"
#include "Network/TCPSocketComp.h"
#include "Network/UDPSocketComp.h"
#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "ai/Follower.h"
#include "ai/Traveler.h"
#include "audio/Listener.h"
#include "audio/MediaPlayer.h"
#include "audio/SoundPlayer.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsCog.h"
#include "graphics/GraphicsCogs.h"
#include "graphics/Light.h"
#include "graphics/Model.h"
#include "graphics/ParticleSystem.h"
#include "graphics/PathController.h"
#include "graphics/SkinModel.h"
#include "graphics/Terrain.h"
#include "graphics/WidgetComp.h"
#include "io/ControlMap.h"
#include "io/TextStreamComp.h"
#include "logic/controllers/AudioController.h"
#include "logic/controllers/BotController.h"
#include "logic/controllers/DevController.h"
#include "logic/controllers/FallingCog.h"
#include "logic/units/AbilityInfo.h"
#include "logic/units/Base.h"
#include "logic/units/BasePoint.h"
#include "logic/units/CreepSpawn.h"
#include "logic/units/Gatherable.h"
#include "logic/units/Queen.h"
#include "logic/units/ResSpawner.h"
#include "logic/units/Resource.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/AccelerateComponent.h"
#include "physics/AirResistanceComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/DeadBoidComp.h"
#include "physics/FrictionComponent.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/Plosion.h"
#include "physics/QuadTreeComp.h"
#include "physics/RotateComponent.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/XMLLoader.h"

namespace fs = std::filesystem;

namespace {

// One streamed object in its stream element: "comp" for a component,
// "cog" for a cog.
class Subject {
 public:
  // Subjects are destroyed through unique_ptr<Subject>, which needs a virtual destructor to reach
  // the derived object.
  virtual ~Subject() = default;
  virtual void WriteXML(XMLWriter& writer) = 0;
  virtual void ReadXML(XMLReader& reader) = 0;
  virtual void WriteBinary(BinaryStream& stream) = 0;
  virtual void ReadBinary(BinaryStream& stream) = 0;
};

// The element name only has to be the same in writing and reading. The binary calls go straight to
// the object, so the binary form has no such wrapper.
template <class T>
class ComponentSubject final : public Subject {
 public:
  void WriteXML(XMLWriter& writer) override { writer.Write("Fixture", object); }
  void ReadXML(XMLReader& reader) override { reader.Read("Fixture", object); }
  void WriteBinary(BinaryStream& stream) override { object.WriteBinary(stream); }
  void ReadBinary(BinaryStream& stream) override { object.ReadBinary(stream); }
  // Public because Type takes the streamed type from decltype(S::object) and hands this member to
  // the prepare function.
  T object;
};

// Differs from ComponentSubject only in the XML calls: WriteCog and ReadCog take no element name
// from here.
template <class T>
class CogSubject final : public Subject {
 public:
  void WriteXML(XMLWriter& writer) override { WriteCog(writer, object); }
  void ReadXML(XMLReader& reader) override { ReadCog(reader, object); }
  void WriteBinary(BinaryStream& stream) override { object.WriteBinary(stream); }
  void ReadBinary(BinaryStream& stream) override { object.ReadBinary(stream); }
  T object;
};

// One row of the parameter table. It holds a factory and not an object, so a test can make as many
// fresh instances as it needs and none carries state from an earlier read.
struct StreamedType {
  std::string name;
  std::function<std::unique_ptr<Subject>()> make;
  // Fills what the default form leaves out (a list of records), before the
  // values are made distinct.
  std::function<void(Subject&)> prepare;
};

// GoogleTest finds this by argument-dependent lookup and prints the type's name for the parameter,
// where it would otherwise fall back to a dump of the object's bytes.
void PrintTo(const StreamedType& type, std::ostream* out) { *out << type.name; }

// S has to be named by the caller, and T then follows from its object member. The pair of
// functions stored here belong together: prepare casts the Subject to S, which holds only for an
// object that came from this same entry's make.
template <class S, class T = decltype(S::object)>
StreamedType Type(std::string name, std::function<void(T&)> prepare = {}) {
  StreamedType type;
  type.name = std::move(name);
  type.make = [] { return std::make_unique<S>(); };
  // Without a prepare function the member stays empty, and WriteFixture tests for that, since
  // calling an empty std::function throws. The function is captured by value because the parameter
  // is gone by the time the lambda runs.
  if (prepare) type.prepare = [prepare](Subject& subject) { prepare(static_cast<S&>(subject).object); };
  return type;
}

// T must be spelled out at the call: a lambda converts to std::function<void(T&)> but T cannot be
// deduced from it.
template <class T>
StreamedType Comp(std::string name, std::function<void(T&)> prepare = {}) {
  return Type<ComponentSubject<T>>(std::move(name), std::move(prepare));
}

template <class T>
StreamedType CogType(std::string name, std::function<void(T&)> prepare = {}) {
  return Type<CogSubject<T>>(std::move(name), std::move(prepare));
}

// Two records, so that a reader which stops after the first or mixes the two up gives a different
// result. The empty file name is filled in later, when the values are made distinct.
void TwoMethods(RenderMethods& methods) { methods.FileData = {{"Spec", "Materials/A.xml"}, {"Bump", ""}}; }

// The name is used for the two fixture files and as the GoogleTest parameter name, so it must be
// unique and made of letters, digits or underscores. A new entry fails its test until its .xml and
// .bin files have been generated.
std::vector<StreamedType> AllTypes() {
  return {
      // physics
      Comp<MobileComponent>("MobileComponent"),
      Comp<Collider>("Collider"),
      Comp<MassComponent>("MassComponent"),
      Comp<AccelerateComponent>("AccelerateComponent"),
      Comp<BoundingVolume>("BoundingVolume"),
      Comp<FrictionComponent>("FrictionComponent"),
      Comp<AirResistanceComponent>("AirResistanceComponent"),
      Comp<RotateComponent>("RotateComponent"),
      Comp<DeadBoidComp>("DeadBoidComp"),
      Comp<QuadTreeComp>("QuadTreeComp"),
      CogType<Physics::Plosion>("Plosion"),
      // graphics
      Comp<Terrain>("Terrain"),
      Comp<Light>("Light"),
      Comp<ParticleSystem>("ParticleSystem"),
      Comp<Model>("Model", [](Model& model) { TwoMethods(model.GetMethods()); }),
      Comp<Camera>("Camera"),
      Comp<BasicGraphicInfo>("BasicGraphicInfo"),
      Comp<BoidRender>("BoidRender"),
      Comp<WidgetComp>("WidgetComp"),
      Comp<SkinModel>("SkinModel", [](SkinModel& model) { TwoMethods(model.GetMethods()); }),
      Comp<PathController>("PathController"),
      CogType<LightCog>("LightCog"),
      CogType<ModelCog>("ModelCog", [](ModelCog& cog) { TwoMethods(cog.mModel.GetMethods()); }),
      CogType<SkinCog>("SkinCog", [](SkinCog& cog) { TwoMethods(cog.mModel.GetMethods()); }),
      CogType<GraphicsCog>("GraphicsCog"),
      // io
      Comp<ControlMap>("ControlMap"),
      Comp<TextStreamComp>("TextStreamComp"),
      // audio
      Comp<Listener>("Listener"),
      Comp<MediaPlayer>("MediaPlayer"),
      Comp<SoundPlayer2D>("SoundPlayer2D",
                          [](SoundPlayer2D& player) {
                            // What counts here is mainly that there are two records. Where these
                            // arguments appear as scalars in the XML, MakeValuesDistinct replaces
                            // the numbers and strings and turns the booleans round before the
                            // fixture is written.
                            player.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false);
                            player.AddSound("b", "SFX/b.ogg", 4, 5, false, 0.0f, true);
                          }),
      Comp<SoundPlayer3D>("SoundPlayer3D",
                          [](SoundPlayer3D& player) {
                            player.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false, true, 7.0f);
                            player.AddSound("b", "SFX/b.ogg", 4, 5, false, 0.0f, true, false, 8.0f);
                          }),
      // network
      Comp<UDPSocketComp>("UDPSocketComp"),
      Comp<TCPSocketComp>("TCPSocketComp"),
      Comp<NetUpdateComp>("NetUpdateComp"),
      CogType<NetAdvertise>("NetAdvertise"),
      CogType<NetController>("NetController"),
      // ai
      Comp<FlockController>("FlockController"),
      Comp<Traveler>("Traveler"),
      Comp<Follower>("Follower"),
      Comp<Attachable>("Attachable"),
      // logic
      Comp<AbilityInfo>("AbilityInfo"),
      Comp<SelectComp>("SelectComp"),
      Comp<UnitComp>("UnitComp"),
      Comp<Gatherable>("Gatherable"),
      CogType<Queen>("Queen",
                     [](Queen& queen) {
                       TwoMethods(queen.mModel.GetMethods());
                       queen.mSound.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false, true, 7.0f);
                     }),
      CogType<Base>("Base",
                    [](Base& base) {
                      TwoMethods(base.mModel.GetMethods());
                      base.mSound.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false, true, 7.0f);
                    }),
      CogType<Resource>("Resource",
                        [](Resource& resource) {
                          TwoMethods(resource.mModel.GetMethods());
                          resource.mSound.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false, true, 7.0f);
                        }),
      CogType<ResSpawner>("ResSpawner",
                          [](ResSpawner& spawner) {
                            TwoMethods(spawner.mModel.GetMethods());
                            spawner.mSound.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false, true, 7.0f);
                          }),
      CogType<CreepSpawn>("CreepSpawn"),
      CogType<BasePoint>("BasePoint", [](BasePoint& point) { TwoMethods(point.mModel.GetMethods()); }),
      CogType<DevController>("DevController"),
      CogType<FallingCog>("FallingCog", [](FallingCog& cog) { TwoMethods(cog.ModelC.GetMethods()); }),
      CogType<AudioController>(
          "AudioController",
          [](AudioController& cog) { cog.soundPlayer.AddSound("a", "SFX/a.ogg", 1, 2, true, 3.0f, false); }),
      CogType<BotController>("BotController"),
  };
}

// QV_STREAM_FIXTURES is a macro that has to be defined as a path string when this is compiled.
fs::path FixtureFolder() { return fs::path(QV_STREAM_FIXTURES); }

// A file that cannot be opened comes back as an empty string, which the test relies on to report a
// missing fixture by name.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Goes through a temporary file, then reads its bytes back. The process id in the name keeps test
// processes running side by side from overwriting each other's file. The writer must be closed
// before the file is read, so that the text is complete.
std::string XMLOf(Subject& subject) {
  fs::path file = fs::path(::testing::TempDir()) / ("stream_fixture_" + std::to_string(getpid()) + ".xml");
  XMLWriter writer;
  writer.Open(file.string());
  subject.WriteXML(writer);
  writer.Close();
  std::string text = ReadFile(file);
  fs::remove(file);
  return text;
}

std::string BinaryOf(Subject& subject) {
  BinaryStream stream;
  subject.WriteBinary(stream);
  return stream.Data();
}

void ReadXMLInto(Subject& subject, const std::string& document) {
  XMLReader reader;
  reader.OpenBuffer(document, "fixture");
  subject.ReadXML(reader);
  reader.Close();
}

// Whether the whole binary form was taken.
bool ReadBinaryInto(Subject& subject, const std::string& bytes) {
  BinaryStream stream(bytes);
  subject.ReadBinary(stream);
  // Two different faults are caught: Failed covers a read that went wrong, and Remaining covers
  // bytes left over, as when a field is written but no longer read.
  return !stream.Failed() && stream.Remaining() == 0;
}

// ---- making the values distinct (fixture generation only) ----

std::string Attribute(const std::string& tag, const std::string& name) {
  // The leading space makes the whole attribute name match, not the tail of a longer one. It is
  // also why the name must follow a space in the tag.
  size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  // The three extra characters are the space, the equals sign and the opening quote. For size the
  // match is 7 long, which is 4 + 3, and the value starts right behind it.
  size_t start = at + name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

// Empty string and vector lists get two items each.
std::string FillEmptyLists(const std::string& document) {
  std::string out;
  // Text before position has already been copied or replaced. Each pass moves it past one opening
  // list tag, and the return adds what remains.
  size_t position = 0;
  while (true) {
    size_t open = document.find("<list ", position);
    if (open == std::string::npos) break;
    size_t close = document.find('>', open);
    std::string tag = document.substr(open, close - open + 1);
    out += document.substr(position, open - position);
    position = close + 1;
    std::string type = Attribute(tag, "type");
    // Both signs of emptiness are required: a declared size of 0 and a closing tag directly behind
    // the opening one.
    bool empty = Attribute(tag, "size") == "0" && document.compare(position, 7, "</list>") == 0;
    // Lists of other types pass through unchanged, because their items have a form this function
    // does not know. Those are what the prepare functions fill.
    if (!empty || (type != "string" && type != "vector")) {
      out += tag;
      continue;
    }
    size_t size = tag.find("size=\"0\"");
    // Eight is the length of size="0", so the rest of the tag follows unchanged behind the new
    // size.
    out += tag.substr(0, size) + "size=\"2\"" + tag.substr(size + 8);
    // The items are plain placeholders. Their string and real elements are scalars, so
    // MakeValuesDistinct gives them their final values. The closing list tag is still ahead in the
    // document and is copied by a later step.
    for (int i = 0; i < 2; ++i) {
      out += type == "string" ? "<string>item</string>"
                              : "<vector><real name=\"x\">0</real><real name=\"y\">0</real>"
                                "<real name=\"z\">0</real></vector>";
    }
  }
  return out + document.substr(position);
}

// Every scalar's text becomes a value of its kind that no other field has.
std::string MakeValuesDistinct(const std::string& document) {
  static const std::vector<std::string> kScalars = {"int", "uint", "real", "bool", "string", "texture"};
  std::string out;
  size_t position = 0;
  int counter = 0;
  while (true) {
    size_t open = document.find('<', position);
    if (open == std::string::npos) break;
    size_t close = document.find('>', open);
    // Copies everything up to and including the tag, so the structure and the attributes stay as
    // they were and only the text behind a scalar's opening tag is replaced.
    out += document.substr(position, close + 1 - position);
    position = close + 1;
    std::string tag = document.substr(open + 1, close - open - 1);
    // For a tag without attributes find returns npos and the whole tag is the name. A closing tag
    // keeps its slash, so it matches none of the scalar kinds.
    std::string element = tag.substr(0, tag.find(' '));
    bool scalar = false;
    for (const std::string& kind : kScalars) scalar = scalar || kind == element;
    if (!scalar) continue;
    size_t end = document.find('<', position);
    std::string text = document.substr(position, end - position);
    // Jumps over the old text without copying it. An empty value is handled the same way: its text
    // has length zero and a new one is still written.
    position = end;
    // One counter serves all kinds, so two numbers never share a value, even across types. The
    // first scalar in a document gets 1.
    ++counter;
    if (element == "int") {
      // With the counter at 1 this gives -1001, so the sign has to survive as well.
      out += std::to_string(-1000 - counter);
    } else if (element == "uint") {
      // Counter 1 gives 4000000001, which is above the largest signed 32-bit value, 2147483647, so
      // a field passed through a signed integer on the way to text would show.
      out += std::to_string(4000000000u + counter);
    } else if (element == "real") {
      // A fraction of .75 is exact in binary floating point, so a value such as 3.75 can go
      // through text and back without rounding.
      out += std::to_string(counter) + ".75";
    } else if (element == "bool") {
      // Only two values exist, so a boolean cannot be unique. It is turned to the opposite of its
      // default, and any text other than "true" becomes true.
      out += text == "true" ? "false" : "true";
    } else {
      // The text is written in escaped form: the seventh scalar, if a string, reads back as
      // string7 & <7>. This makes the fixtures cover escaping in both directions.
      out += element + std::to_string(counter) + " &amp; &lt;" + std::to_string(counter) + "&gt;";
    }
  }
  return out + document.substr(position);
}

bool WritingFixtures() {
  // Unset, empty and "0" all mean no, and any other value turns writing on.
  const char* flag = std::getenv("QV_WRITE_STREAM_FIXTURES");
  return flag && *flag && std::string(flag) != "0";
}

// Works in two passes with two objects. The first only supplies its default XML, which is edited
// into a seed. The second reads that seed, and the files hold what it writes, so a fixture is the
// engine's own output and not the edited text.
void WriteFixture(const StreamedType& type) {
  std::unique_ptr<Subject> defaults = type.make();
  if (type.prepare) type.prepare(*defaults);
  std::string seed = MakeValuesDistinct(FillEmptyLists(XMLOf(*defaults)));

  // A fresh object without prepare: its records must come from reading the seed, not from being
  // set up in advance.
  std::unique_ptr<Subject> subject = type.make();
  ReadXMLInto(*subject, seed);
  fs::create_directories(FixtureFolder());
  WriteFile(FixtureFolder() / (type.name + ".xml"), XMLOf(*subject));
  WriteFile(FixtureFolder() / (type.name + ".bin"), BinaryOf(*subject));
}

class StreamFixture : public ::testing::TestWithParam<StreamedType> {};

TEST_P(StreamFixture, EachFormIsWrittenAgainByteForByteFromEitherForm) {
  const StreamedType& type = GetParam();
  // When writing is on, the new files are still compared by the rest of the test, so a type whose
  // forms disagree fails in that run too.
  if (WritingFixtures()) WriteFixture(type);
  const std::string xml = ReadFile(FixtureFolder() / (type.name + ".xml"));
  const std::string binary = ReadFile(FixtureFolder() / (type.name + ".bin"));
  // Stops the test here, before an empty document reaches the reader, and names the type that
  // lacks its fixture.
  ASSERT_FALSE(xml.empty()) << "no XML fixture for " << type.name;
  ASSERT_FALSE(binary.empty()) << "no binary fixture for " << type.name;

  // A field that reading skips stays at its default in this new object. As the fixture holds
  // another value there, one of the two comparisons shows the difference.
  std::unique_ptr<Subject> fromXML = type.make();
  ReadXMLInto(*fromXML, xml);
  EXPECT_EQ(XMLOf(*fromXML), xml) << "XML read and written again";
  EXPECT_EQ(BinaryOf(*fromXML), binary) << "XML read, binary written";

  // Another new object, so nothing taken from the XML can hide a field that the binary reader
  // leaves out.
  std::unique_ptr<Subject> fromBinary = type.make();
  EXPECT_TRUE(ReadBinaryInto(*fromBinary, binary)) << "the binary form is read to its end";
  EXPECT_EQ(BinaryOf(*fromBinary), binary) << "binary read and written again";
  EXPECT_EQ(XMLOf(*fromBinary), xml) << "binary read, XML written";
}

// The generator uses the type's name in place of an index, so the test for one type can be picked
// with a filter ending in its name, such as /Collider.
INSTANTIATE_TEST_SUITE_P(AllStreamedTypes, StreamFixture, ::testing::ValuesIn(AllTypes()),
                         [](const ::testing::TestParamInfo<StreamedType>& info) { return info.param.name; });

}  // namespace
