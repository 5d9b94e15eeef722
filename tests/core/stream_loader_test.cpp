/*
 * Loads small XML streams, which the tests write to disk themselves, through the stream loader of
 * a test host. Checks what is left behind: the cogs and their order, the console lines, the
 * entries in the shared gTestLog, or the fatal error. WriteStream wraps a body in the stream head
 * and end tag, the loader turns it into cogs, and Values reads them back in container order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "TestCogs.h"
#include "support/EngineHost.h"

namespace {

// Leaves the Stream element open: WriteStream adds the end tag, and the truncated case below goes
// without it.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:noNamespaceSchemaLocation=\"MetaData\\XMLStream.xsd\">\n";

void WriteStream(const std::string& path, const std::string& body) {
  std::ofstream out(path, std::ios::binary);
  out << kHead << body << "</Stream>";
}

std::string TestCogElement(int value, const std::string& cogId = "TestCog") {
  return TestCogXML(value, cogId);
}

class StreamLoader : public ::testing::Test {
 protected:
  test::ScratchDir scratch;
  void SetUp() override { gTestLog.clear(); }
  std::vector<int> Values() {
    std::vector<int> values;
    for (auto& [id, cog] : host.core->GetCogControl().GetCogs()) {
      // The cast is unchecked, so Values suits only tests whose cogs are all TestCog;
      // SavedCogIsAValidStream creates a TestUnit and does not call it.
      values.push_back(static_cast<TestCog*>(cog)->mValue);
    }
    return values;
  }
  test::EngineHost host;
};

}  // namespace

TEST_F(StreamLoader, ArcfileInsertsItsCogsInPlace) {
  WriteStream("inner.xml", TestCogElement(2) + TestCogElement(3) + TestCogElement(4));
  // The value 1 stands before the arcfile and 5 after it, so 2, 3 and 4 must land between them;
  // the empty note element adds no cog.
  WriteStream("outer.xml", TestCogElement(1) + "  <arcfile>inner.xml</arcfile>\n" +
                               "  <note></note>\n" + TestCogElement(5));
  host.core->GetStreamLoader().Load("outer.xml");
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(host.core->GetCogControl().GetCogs().begin()->first, 128u);
  // Each cog is set up before the next element is read.
  EXPECT_EQ(gTestLog[0], "owner 128");
  EXPECT_EQ(gTestLog[1], "init 128");
  EXPECT_EQ(gTestLog[2], "owner 129");
}

TEST_F(StreamLoader, EmptyStreamAndBlankInCogID) {
  WriteStream("empty.xml", "");
  host.core->GetStreamLoader().Load("empty.xml");
  EXPECT_EQ(host.core->GetCogControl().CogCount(), 0u);
  // The count goes from 0 to 1, so the text after the blank in the CogID does not keep the cog
  // from being created.
  WriteStream("blank.xml", TestCogElement(9, "TestCog extra"));
  host.core->GetStreamLoader().Load("blank.xml");
  EXPECT_EQ(host.core->GetCogControl().CogCount(), 1u);
}

TEST_F(StreamLoader, ArcfileCycleIsReportedAndNotFollowed) {
  WriteStream("a.xml", TestCogElement(1) + "<arcfile>b.xml</arcfile>" + TestCogElement(4));
  // b.xml is entered once, from a.xml, then names a.xml and itself, the latter spelled ./b.xml.
  // Both are refused with a console line, which makes the two reports. Reading goes on after a
  // refusal, so 3 and then 4 still arrive.
  WriteStream("b.xml", TestCogElement(2) + "<arcfile>a.xml</arcfile>" + "<arcfile>./b.xml</arcfile>" +
                           TestCogElement(3));
  auto start = std::chrono::steady_clock::now();
  host.core->GetStreamLoader().Load("a.xml");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3, 4}));
  int reported = 0;
  for (const auto& line : host.core->GetConsole().GetLines())
    if (line.find("already being read") != std::string::npos) ++reported;
  EXPECT_EQ(reported, 2);
}

TEST_F(StreamLoader, FailuresAreFatal) {
  FatalError missing = test::ExpectFatal([&] { host.core->GetStreamLoader().Load("nowhere.xml"); });
  EXPECT_EQ(missing.message, "nowhere.xml<- Error Opening XML File");
  WriteStream("unknown.xml", "<cog CogID=\"Nobody\"></cog>");
  FatalError unknown = test::ExpectFatal([&] { host.core->GetStreamLoader().Load("unknown.xml"); });
  EXPECT_EQ(unknown.message, "Cog Nobody not found");
  // An arcfile naming no file: the message names the stream that holds it.
  WriteStream("empty_arcfile.xml", "<arcfile></arcfile>");
  FatalError empty = test::ExpectFatal([&] { host.core->GetStreamLoader().Load("empty_arcfile.xml"); });
  EXPECT_EQ(empty.message, "<- Error Opening XML File\nIn file empty_arcfile.xml");
  // The temporary ofstream is closed at the end of this statement, so the text is on disk before
  // Load opens the file.
  std::ofstream("truncated.xml") << kHead << TestCogElement(1);
  FatalError truncated = test::ExpectFatal([&] { host.core->GetStreamLoader().Load("truncated.xml"); });
  EXPECT_NE(truncated.message.find("ended before"), std::string::npos);
}

TEST_F(StreamLoader, SavedCogIsAValidStream) {
  Cog* cog = host.core->GetCogControl().CreateAndSetup("TestUnit");
  auto* unit = static_cast<TestUnit*>(cog);
  unit->Position = Vector3(4, 5, 6);
  unit->mSpeed = 2.5f;
  {
    XMLWriter writer;
    writer.Open("unit.xml");
    WriteCog(writer, *cog);
    writer.Close();
  }
  // Ends the life of the cog behind cog and unit, so neither pointer may be used from here on.
  host.core->GetCogControl().DestroyAll();
  host.core->GetStreamLoader().Load("unit.xml");
  ASSERT_EQ(host.core->GetCogControl().CogCount(), 1u);
  auto* loaded = static_cast<TestUnit*>(host.core->GetCogControl().AccessCog(128));
  EXPECT_EQ(loaded->Position, Vector3(4, 5, 6));
  EXPECT_EQ(loaded->mSpeed, 2.5f);

  Cog* viaLoadCog = host.core->GetCogControl().LoadCog("TestUnit", "unit.xml");
  EXPECT_EQ(static_cast<TestUnit*>(viaLoadCog)->mSpeed, 2.5f);
}
