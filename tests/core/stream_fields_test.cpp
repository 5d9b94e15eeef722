// Field lists: one list of a class's members drives its XML and binary
// forms, which must be exactly what the stream's own value writers give.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "TestCogs.h"
#include "zaxel/StreamFields.h"

namespace {

// A record for the list tests. One Fields template serves reading and writing alike, because it
// passes its members by reference to whatever archive it is given.
struct Item {
  int32_t count = 0;
  std::string label;

  template <class A>
  void Fields(A& a) {
    a("Count", count);
    a("Label", label);
  }
};

// Used both as a named group and as one without a name. The defaults differ from the values in
// Filled, so a member that was not read shows up.
struct Settings {
  float scale = 1.0f;
  bool enabled = false;

  template <class A>
  void Fields(A& a) {
    a("Scale", scale);
    a("Enabled", enabled);
  }
};

struct ItemHolder {
  // The list starts with one old record, so reading has to replace the contents; appending would
  // leave two.
  std::vector<Item> items{{1, "old"}};
  template <class A>
  void Fields(A& a) {
    a("Items", Records("item", items));
  }
};

// Every kind of field.
class Sample : public Component {
 public:
  static constexpr uint32_t kCompID = 9100;
  static constexpr uint32_t kVersion = 3;

  // The order of these calls is the format. Moving, adding or removing one changes both the XML
  // and the binary form, and data written before would no longer line up, as binary values carry
  // no names.
  template <class A>
  void Fields(A& a) {
    a("Int", i);
    a("Uint", u);
    a("Bool", b);
    a("Real", f);
    a("Text", s);
    a("Vector", v);
    a("Quat", q);
    a("Color", c);
    a("Rect", r);
    a("Names", names);
    a("Words", words);
    a("Points", points);
    // Group nests another struct's own field list. In XML it gets an element of its own, named
    // "settings" here; in binary its values simply follow on.
    a("Settings", Group("settings", settings));
    // Without a name the element is written with no name attribute.
    a(nullptr, Group("bare", bare));
    // Records writes the number of elements and then the fields of each. The first argument is the
    // element name for a single record.
    a("Items", Records("item", items));
    a("Part", part);
  }

  // The four overrides share the one list above, so a new member needs a line in Fields and none
  // here. Writing also puts out the component id and version; the readers are not given them.
  void WriteXML(XMLWriter& writer) override { WriteComponent(writer, kCompID, kVersion, *this); }
  void ReadXML(XMLReader& reader) override { ReadComponent(reader, *this); }
  void WriteBinary(BinaryStream& stream) override { WriteComponent(stream, kCompID, kVersion, *this); }
  void ReadBinary(BinaryStream& stream) override { ReadComponent(stream, *this); }
  const char* GetTypeName() const override { return "Sample"; }

  int32_t i = 0;
  uint32_t u = 0;
  bool b = false;
  float f = 0.0f;
  std::string s;
  Vector3 v;
  Quaternion q;
  Color c;
  Rect r;
  SizedList names;
  StringList words;
  Vector3List points;
  Settings settings;
  Settings bare;
  std::vector<Item> items;
  TestComponent part;
};

// Gives every field a value unlike its default, so one that was skipped while writing or reading
// cannot compare equal by chance.
Sample Filled() {
  Sample sample;
  sample.i = -7;
  // Above 2147483647, so it would come back changed if it went through a signed 32-bit value.
  sample.u = 4000000001u;
  sample.b = true;
  sample.f = 2.5f;
  // The ampersand has to be escaped in XML and turned back on reading.
  sample.s = "a & b";
  sample.v = Vector3(1, 2, 3);
  // Not of unit length, as the squares add up to 0.890625, so a reader or writer that normalised
  // it would be noticed.
  sample.q = Quaternion(0.5f, 0.25f, 0.125f, 0.75f);
  sample.c = Color(0.1f, 0.2f, 0.3f, 0.4f);
  sample.r = Rect{-1, 2, 30, 40};
  sample.names = {"one", "two"};
  sample.words = {"three"};
  sample.points = {Vector3(4, 5, 6)};
  sample.settings = {8.0f, true};
  sample.bare = {9.0f, true};
  sample.items = {{11, "first"}, {12, "second"}};
  sample.part.mCount = 13;
  sample.part.mLabel = "part";
  return sample;
}

void ExpectSame(const Sample& a, const Sample& b) {
  EXPECT_EQ(a.i, b.i);
  EXPECT_EQ(a.u, b.u);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.f, b.f);
  EXPECT_EQ(a.s, b.s);
  EXPECT_EQ(a.v, b.v);
  EXPECT_EQ(a.q, b.q);
  EXPECT_EQ(a.c, b.c);
  EXPECT_EQ(a.r, b.r);
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.words, b.words);
  EXPECT_EQ(a.points, b.points);
  EXPECT_EQ(a.settings.scale, b.settings.scale);
  EXPECT_EQ(a.settings.enabled, b.settings.enabled);
  EXPECT_EQ(a.bare.scale, b.bare.scale);
  // The size is asserted because the loop indexes both lists; on a mismatch the function returns
  // here instead of reading past the shorter one.
  ASSERT_EQ(a.items.size(), b.items.size());
  for (size_t k = 0; k < a.items.size(); ++k) {
    EXPECT_EQ(a.items[k].count, b.items[k].count);
    EXPECT_EQ(a.items[k].label, b.items[k].label);
  }
  EXPECT_EQ(a.part.mCount, b.part.mCount);
  EXPECT_EQ(a.part.mLabel, b.part.mLabel);
}

// The document a writer made, read back from its file.
template <class Write>
std::string WrittenXML(Write write) {
  // The process id keeps test programs running side by side from writing to the same file.
  std::string file = ::testing::TempDir() + "stream_fields_" + std::to_string(getpid()) + ".xml";
  XMLWriter writer;
  writer.Open(file);
  write(writer);
  // Closed before the file is opened again, so that all the text has reached it.
  writer.Close();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Cuts out what lies between the opening and closing Stream tags. The search for '>' begins at
// "<Stream" so that the end of the XML declaration is not taken for it: <Stream
// a="1"><comp/></Stream> gives <comp/>.
std::string Body(const std::string& document) {
  size_t start = document.find("<Stream");
  start = document.find('>', start) + 1;
  return document.substr(start, document.rfind("</Stream>") - start);
}

// Reads into a sample the caller supplies, so a test can start from defaults or from filled
// members.
void ReadXMLBody(const std::string& body, Sample& sample) {
  XMLReader reader;
  reader.OpenBuffer("<?xml version=\"1.0\"?><Stream>" + body + "</Stream>", "sample");
  reader.Read("Sample", sample);
}

TEST(StreamFields, TheBinaryFormIsEachValuesBytesInListOrder) {
  Sample sample = Filled();
  BinaryStream fields;
  sample.WriteBinary(fields);

  BinaryStream expected;
  // The expected bytes are put together by hand with the stream's own writers. The explicit types
  // matter, since the type of each value decides how many bytes it takes.
  expected.Write(Sample::kCompID);
  expected.Write(Sample::kVersion);
  expected.Write(int32_t{-7});
  expected.Write(uint32_t{4000000001u});
  // A bool takes a single byte in the stream.
  expected.Write(uint8_t{1});
  expected.Write(2.5f);
  expected.WriteString("a & b");
  expected.Write(Vector3(1, 2, 3));
  expected.WriteQuaternion(sample.q);
  // Colours and rectangles are four plain values in a row, with no count in front.
  for (float channel : {0.1f, 0.2f, 0.3f, 0.4f}) expected.Write(channel);
  for (int32_t side : {-1, 2, 30, 40}) expected.Write(side);
  expected.WriteStringList({"one", "two"});
  expected.WriteStringList({"three"});
  expected.WriteVectorList({Vector3(4, 5, 6)});
  // Neither group leaves a mark of its own in binary: scale and enabled of the first are followed
  // directly by those of the second.
  expected.Write(8.0f);
  expected.Write(uint8_t{1});
  expected.Write(9.0f);
  expected.Write(uint8_t{1});
  // The record count comes first as 32 bits; the reader depends on it to know where the list ends.
  expected.Write(uint32_t{2});
  expected.Write(int32_t{11});
  expected.WriteString("first");
  expected.Write(int32_t{12});
  expected.WriteString("second");
  sample.part.WriteBinary(expected);
  EXPECT_EQ(fields.Data(), expected.Data());

  Sample copy;
  BinaryStream in(fields.Data());
  copy.ReadBinary(in);
  EXPECT_FALSE(in.Failed());
  // Nothing left over and no failure together show that reading took exactly the bytes that
  // writing made.
  EXPECT_EQ(in.Remaining(), 0u);
  ExpectSame(copy, sample);
}

TEST(StreamFields, TheXMLFormIsEachNamedValueInListOrder) {
  Sample sample = Filled();
  std::string fields = WrittenXML([&](XMLWriter& writer) { writer.Write("Sample", sample); });
  // The same document written call by call. The two are compared as text, so the order of elements
  // and attributes counts as well as their values.
  std::string expected = WrittenXML([&](XMLWriter& writer) {
    writer.BeginElement("comp");
    writer.WriteAttribute("name", "Sample");
    writer.WriteAttribute("CompID", Sample::kCompID);
    writer.WriteAttribute("Version", Sample::kVersion);
    writer.Write("Int", sample.i);
    writer.Write("Uint", sample.u);
    writer.Write("Bool", sample.b);
    writer.Write("Real", sample.f);
    writer.Write("Text", sample.s);
    writer.Write("Vector", sample.v);
    writer.Write("Quat", sample.q);
    writer.Write("Color", sample.c);
    writer.Write("Rect", sample.r);
    writer.Write("Names", sample.names);
    writer.Write("Words", sample.words);
    writer.Write("Points", sample.points);
    writer.BeginElement("settings");
    writer.WriteAttribute("name", "Settings");
    writer.Write("Scale", 8.0f);
    writer.Write("Enabled", true);
    writer.EndElement("settings");
    // No name attribute here, in contrast to the settings element above.
    writer.BeginElement("bare");
    writer.Write("Scale", 9.0f);
    writer.Write("Enabled", true);
    writer.EndElement("bare");
    writer.BeginElement("list");
    writer.WriteAttribute("name", "Items");
    // A list of records states its length and its element name as attributes, ahead of the
    // records.
    writer.WriteAttribute("size", 2u);
    writer.WriteAttribute("type", "item");
    for (const Item& item : sample.items) {
      writer.BeginElement("item");
      writer.Write("Count", item.count);
      writer.Write("Label", item.label);
      writer.EndElement("item");
    }
    writer.EndElement("list");
    writer.Write("Part", sample.part);
    writer.EndElement("comp");
  });
  EXPECT_EQ(fields, expected);

  Sample copy;
  ReadXMLBody(Body(fields), copy);
  ExpectSame(copy, sample);
}

// Reading is positional: an empty element keeps the member (a group or a
// list of records the whole struct or list) as it was.
TEST(StreamFields, EmptyXMLElementsLeaveTheirMembersAsTheyWere) {
  // Begins with filled members, since a reader that put defaults in place of empty elements could
  // not be told apart on a fresh sample. All elements are still present, because each is matched
  // to its field by position.
  Sample sample = Filled();
  ReadXMLBody(
      "<comp name=\"Sample\" CompID=\"9100\" Version=\"3\"><int name=\"Int\"/><uint name=\"Uint\"/>"
      "<bool name=\"Bool\"/><real name=\"Real\"/><string name=\"Text\"/><vector name=\"Vector\"/>"
      "<quat name=\"Quat\"/><color name=\"Color\"/><rect name=\"Rect\"/><list name=\"Names\"/>"
      "<list name=\"Words\"/><list name=\"Points\"/><settings name=\"Settings\"/><bare/>"
      "<list name=\"Items\"/><comp name=\"Part\"/></comp>",
      sample);
  ExpectSame(sample, Filled());
}

TEST(StreamFields, BinaryReadingTakesAnyNonZeroBoolByteAndStopsWhereTheBytesRunOut) {
  BinaryStream bytes;
  Settings settings;
  bytes.Write(7.0f);
  // A 2 is neither of the bytes the writer produces, yet must read as true; settings.enabled
  // starts out false.
  bytes.Write(uint8_t{2});
  BinaryStream in(bytes.Data());
  ReadFields(in, settings);
  EXPECT_TRUE(settings.enabled);

  // Three records announced, one and a half there: the whole one is kept.
  ItemHolder holder;
  BinaryStream cut;
  // The count says 3, but after the record 5, "kept" only the number 6 follows. Its label is
  // missing, so the stream fails, the half-read record is discarded and the third is never
  // reached.
  cut.Write(uint32_t{3});
  cut.Write(int32_t{5});
  cut.WriteString("kept");
  cut.Write(int32_t{6});
  BinaryStream cutIn(cut.Data());
  ReadFields(cutIn, holder);
  EXPECT_TRUE(cutIn.Failed());
  ASSERT_EQ(holder.items.size(), 1u);
  EXPECT_EQ(holder.items[0].count, 5);
  EXPECT_EQ(holder.items[0].label, "kept");
}

// A cog with a position and a field list of its own. The list names just the members added here;
// the positional part is written ahead of it by the cog helpers.
class FieldsUnit : public CogOf<FieldsUnit, PositionalCog> {
 public:
  // Empty because this type offers no named functions.
  static void Register(CogClass&) {}
  template <class A>
  void Fields(A& a) {
    a("Speed", mSpeed);
    a("Part", mPart);
  }
  void WriteXML(XMLWriter& writer) override { WriteCogFields(writer, *this); }
  void ReadXML(XMLReader& reader) override { ReadCogFields(reader, *this); }
  void WriteBinary(BinaryStream& stream) override { WriteCogFields(stream, *this); }
  void ReadBinary(BinaryStream& stream) override { ReadCogFields(stream, *this); }

  float mSpeed = 1.0f;
  TestComponent mPart;
};
// Registers the type before main starts. The name given here is the one that opens both stream
// forms of the cog.
CogTypeRegistrar<FieldsUnit> sFieldsUnit("FieldsUnit");

TEST(StreamFields, ACogWritesItsBaseFormAndThenItsOwnList) {
  // Made directly, without cog control or a running engine, so it is never queued or flushed and
  // just ends with the test.
  FieldsUnit unit;
  unit.Position = Vector3(1, 2, 3);
  unit.Velocity = Vector3(4, 5, 6);
  unit.Orientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
  unit.mSpeed = 7.5f;
  unit.mPart.mLabel = "unit";

  BinaryStream bytes;
  unit.WriteBinary(bytes);
  BinaryStream expected;
  // The type name comes first, then the positional values, then the cog's own fields, here in the
  // order of its list.
  expected.WriteString("FieldsUnit");
  expected.WritePositional(unit);
  expected.Write(7.5f);
  unit.mPart.WriteBinary(expected);
  EXPECT_EQ(bytes.Data(), expected.Data());

  std::string xml = WrittenXML([&](XMLWriter& writer) { WriteCog(writer, unit); });
  std::string expectedXML = WrittenXML([&](XMLWriter& writer) {
    writer.BeginElement("cog");
    writer.WriteAttribute("CogID", "FieldsUnit");
    WritePositional(writer, unit);
    writer.Write("Speed", 7.5f);
    writer.Write("Part", unit.mPart);
    writer.EndElement("cog");
  });
  EXPECT_EQ(xml, expectedXML);
  // Both documents above get their positional part from the same writer, so a change in it would
  // alter them alike. This literal text pins the element and its place right after the cog tag.
  EXPECT_NE(xml.find("<cog CogID=\"FieldsUnit\"><positional><vector name=\"Position\">"), std::string::npos);

  FieldsUnit fromBinary;
  BinaryStream in(bytes.Data());
  fromBinary.ReadBinary(in);
  // The read consumed the type name too, so ReadBinary expects a stream that still stands at the
  // very start of the cog.
  EXPECT_EQ(in.Remaining(), 0u);
  FieldsUnit fromXML;
  XMLReader reader;
  reader.OpenBuffer(xml, "unit");
  ReadCog(reader, fromXML);
  // Both copies must match the original in base and own members alike, which shows that the two
  // forms carry the same data.
  for (FieldsUnit* copy : {&fromBinary, &fromXML}) {
    EXPECT_EQ(copy->Position, unit.Position);
    EXPECT_EQ(copy->Velocity, unit.Velocity);
    EXPECT_EQ(copy->Orientation, unit.Orientation);
    EXPECT_EQ(copy->mSpeed, 7.5f);
    EXPECT_EQ(copy->mPart.mLabel, "unit");
  }
}

}  // namespace
