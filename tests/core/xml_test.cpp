/*
 * Checks the XML writer and reader against each other and against exact text. Objects are saved,
 * loaded and saved again to compare bytes, and handwritten documents show what the reader accepts,
 * what it passes over while keeping the old value, and what it treats as fatal. A refused value
 * leaves one line in the host's console, which the tests compare word for word, while broken
 * structure ends in a FatalError caught by ExpectFatal. Reading is sequential, so the Read calls
 * follow the order of the elements in the document.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestCogs.h"
#include "support/EngineHost.h"
#include "zaxel/XMLLoader.h"

namespace {

// Has no line breaks, because it is compared byte for byte with what XMLWriter puts at the start
// of a file. The Stream element stays open, so a test adds the end tag itself or leaves the
// document cut short.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Stream "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:noNamespaceSchemaLocation=\"MetaData\\XMLStream.xsd\">";

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line ends as they are on disk, which the byte comparisons need. A file that
  // cannot be opened gives an empty string, so the failure shows up in the caller's comparison.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Every value kind the streams know, with values exact in six digits.
struct AllKinds : Serializable {
  int32_t i = -17;
  // Above the int32_t maximum of 2147483647, so it survives only if it is written and read as
  // unsigned.
  uint32_t u = 4000000000u;
  bool b = true;
  float r = 0.125f;
  // This and the next value are printed with an exponent, 1e+006 and 1e-005, so the round trip
  // covers that form too.
  float big = 1e6f;
  float tiny = 1e-5f;
  // Holds the five characters for which XML predefines entities.
  std::string s = "a & b < c > \"d\" 'e'";
  Vector3 v{1.5f, -2.0f, 3.25f};
  Quaternion q{1.0f, 0.0f, 0.5f, -0.5f};
  Color c{0.5f, 0.25f, 1.0f, 0.75f};
  Rect rect{1, 2, 3, 4};
  StringList strings{"one", "two words", "three"};
  SizedList sized{"x", "y"};
  Vector3List vectors{{1, 2, 3}, {4, 5, 6}};
  TestComponent part;

  // Must use the same keys in the same order as ReadXML, since the reader takes the elements one
  // after another. A new field needs a line in both methods, and a type whose value survives six
  // significant digits if it is a real.
  void WriteXML(XMLWriter& w) override {
    w.Write("I", i);
    w.Write("U", u);
    w.Write("B", b);
    w.Write("R", r);
    w.Write("Big", big);
    w.Write("Tiny", tiny);
    w.Write("S", s);
    w.Write("V", v);
    w.Write("Q", q);
    w.Write("C", c);
    w.Write("Rect", rect);
    w.Write("Strings", strings);
    w.Write("Sized", sized);
    w.Write("Vectors", vectors);
    w.Write("Part", part);
  }
  void ReadXML(XMLReader& r_) override {
    r_.Read("I", i);
    r_.Read("U", u);
    r_.Read("B", b);
    r_.Read("R", r);
    r_.Read("Big", big);
    r_.Read("Tiny", tiny);
    r_.Read("S", s);
    r_.Read("V", v);
    r_.Read("Q", q);
    r_.Read("C", c);
    r_.Read("Rect", rect);
    r_.Read("Strings", strings);
    r_.Read("Sized", sized);
    r_.Read("Vectors", vectors);
    r_.Read("Part", part);
  }
};

void Save(const std::string& path, Serializable& object) {
  XMLWriter writer;
  // A failed ASSERT returns from Save only, not from the test that called it, so the test goes on
  // and fails again at its later checks.
  ASSERT_TRUE(writer.Open(path));
  writer.Serialize("All", object);
  writer.Close();
}

void Load(const std::string& path, Serializable& object) {
  XMLReader reader;
  // The result is not checked because a file that cannot be opened is fatal here, and the
  // fixture's host turns that into an exception.
  reader.Open(path);
  reader.Serialize(object);
  reader.Close();
}

class Xml : public ::testing::Test {
 protected:
  // Declared before host, so it is constructed first and destroyed last.
  test::ScratchDir scratch;
  test::EngineHost host;  // makes fatal assertions throw
};

}  // namespace

TEST_F(Xml, EmptyDocumentIsOneLine) {
  XMLWriter writer;
  ASSERT_TRUE(writer.Open("empty.xml"));
  writer.Close();
  EXPECT_EQ(ReadFile("empty.xml"), kHead + "</Stream>");
}

TEST_F(Xml, ValueFormsAndAttributes) {
  XMLWriter writer;
  writer.Open("forms.xml");
  writer.BeginElement("int");
  writer.WriteAttribute("name", "x");
  writer.WriteNumber(5);
  writer.EndElement("int");
  writer.BeginElement("comp");
  writer.WriteAttribute("name", "n");
  writer.WriteAttribute("CompID", 3u);
  writer.WriteAttribute("Version", 0u);
  // An element without content still gets a separate end tag, not the self-closing form, as the
  // expected text shows. Attributes appear in the order they were written, and they have to come
  // before any content.
  writer.EndElement("comp");
  writer.Write("t", true);
  writer.Close();
  EXPECT_EQ(ReadFile("forms.xml"), kHead +
                                       "<int name=\"x\">5</int>"
                                       "<comp name=\"n\" CompID=\"3\" Version=\"0\"></comp>"
                                       "<bool name=\"t\">true</bool></Stream>");
}

TEST_F(Xml, RealsPrintLikeTheClassicGFormat) {
  // The form has six significant digits and an exponent of at least three digits. 123456 has six
  // digits and stays plain, while 1234567 needs a seventh, so it is rounded to 1.23457 and gets
  // the exponent e+006.
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.1f, "0.1"}, {1.0f, "1"}, {1234567.0f, "1.23457e+006"}, {0.00001f, "1e-005"},
               {-2.5f, "-2.5"}, {1e20f, "1e+020"}, {123456.0f, "123456"}};
  for (const Case& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
}

TEST_F(Xml, EveryKindRoundTripsToIdenticalBytes) {
  AllKinds written;
  Save("all1.xml", written);
  AllKinds read;
  // These four fields are changed before loading, so their match with the written object has to
  // come from the file and not from the defaults that both objects share.
  read.i = 0;
  read.s.clear();
  read.strings.clear();
  read.part.mLabel.clear();
  Load("all1.xml", read);
  EXPECT_EQ(read.i, written.i);
  EXPECT_EQ(read.u, written.u);
  EXPECT_EQ(read.s, written.s);  // entities decoded: no text is cut
  EXPECT_EQ(read.big, written.big);
  EXPECT_EQ(read.q, written.q);
  EXPECT_EQ(read.strings, written.strings);
  EXPECT_EQ(read.vectors, written.vectors);
  EXPECT_EQ(read.part.mLabel, "label");
  // Saving what was read puts each field through the writer again, so a value that changed on the
  // way would change the bytes.
  Save("all2.xml", read);
  EXPECT_EQ(ReadFile("all1.xml"), ReadFile("all2.xml"));
  // Needs xmllint on the path. With --noout it prints no document, and its exit code of 0 says the
  // file is well formed.
  EXPECT_EQ(std::system("xmllint --noout all1.xml"), 0);
}

TEST_F(Xml, ReformattedFileReadsTheSame) {
  AllKinds written;
  Save("pretty_src.xml", written);
  // An ASSERT, because the rest of the test reads pretty.xml. The --format option puts line breaks
  // and indentation between the elements, which the reader has to skip.
  ASSERT_EQ(std::system("xmllint --format pretty_src.xml > pretty.xml"), 0);
  // CR LF line ends read as LF.
  std::string pretty = ReadFile("pretty.xml");
  std::string crlf;
  for (char ch : pretty) {
    // Puts a CR before each LF, so the second file differs from the first in its line ends alone.
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  WriteFileText("pretty_crlf.xml", crlf);
  for (const char* file : {"pretty.xml", "pretty_crlf.xml"}) {
    AllKinds read;
    // strings and v no longer hold their defaults, so the checks below depend on what was loaded.
    read.strings.clear();
    read.v = Vector3();
    Load(file, read);
    EXPECT_EQ(read.strings, written.strings) << file;
    EXPECT_EQ(read.v, written.v) << file;
    EXPECT_EQ(read.s, written.s) << file;
    // The writer adds no layout of its own, so saving the object again must bring back the bytes
    // from before the reformatting.
    Save("pretty_back.xml", read);
    EXPECT_EQ(ReadFile("pretty_back.xml"), ReadFile("pretty_src.xml")) << file;
  }
}

TEST_F(Xml, LenientReading) {
  WriteFileText("lenient.xml", kHead +
                                   "<int name=\"a\"/>"           // self-closing: unchanged
                                   "<int name=\"b\"> 5</int>"    // leading blank: unchanged
                                   "<int name=\"c\">5abc</int>"  // text after the number: unchanged
                                   "<bool name=\"d\">True</bool>"
                                   "<vector name=\"v\"><real name=\"z\">9</real><real/><real name=\"x\">7</real></vector>"
                                   "<list name=\"l\" size=\"2\" type=\"string\"><string>p</string><string></string></list>"
                                   "</Stream>");
  XMLReader reader;
  reader.Open("lenient.xml");
  // The start values differ from the numbers in the document, so a kept value can be told from one
  // that was read.
  int32_t a = 1, b = 2, c = 3;
  bool d = false;
  Vector3 v(1, 1, 1);
  SizedList list;
  reader.Read("a", a);
  reader.Read("b", b);
  reader.Read("c", c);
  reader.Read("d", d);
  reader.Read("v", v);
  reader.Read("l", list);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_FALSE(d);
  // The names of the children are ignored: 9 goes to x although it is called z, the self-closing
  // second child leaves y at 1, and 7 goes to z although it is called x.
  EXPECT_EQ(v, Vector3(9, 1, 7));  // positional: the first child fills x
  // The empty string element counts as an entry, so the list reaches its stated size of 2.
  EXPECT_EQ(list, (SizedList{"p", ""}));
}

// One value element per case, read into a value that starts as `start`.
// A text that is there but is not the value keeps it and says so in one
// console line; an empty text, a leading blank and a self-closing element
// keep it silently.
template <class T>
struct ExtractCase {
  std::string text;  // the element's text; "/" for a self-closing element
  T want;
  // Must not be null, since CheckExtraction looks at its first character to choose between the two
  // kinds of check.
  const char* line;  // the console line, or "" for none
};

// Puts the element in front of a second one called after, reads both, and compares the value and
// the console with the case. Reading after as 9 shows that a refused value was still consumed to
// its end tag and did not leave the reader stuck in the middle of it.
template <class T>
void CheckExtraction(test::EngineHost& host, const char* element, T start,
                     const std::vector<ExtractCase<T>>& cases) {
  for (const auto& c : cases) {
    std::string body = c.text == "/"
                           ? std::string("<") + element + " name=\"Key\"/>"
                           : std::string("<") + element + " name=\"Key\">" + c.text + "</" + element + ">";
    XMLReader reader;
    // Reads from memory; the second argument is the name that the console lines begin with, and no
    // such file is needed.
    reader.OpenBuffer(kHead + body + "<int name=\"after\">9</int></Stream>", "Config/T.xml");
    // A copy taken before the reads, because the console keeps its lines from one case to the
    // next.
    const std::vector<std::string> before = host.core->GetConsole().GetLines();
    T value = start;
    int32_t after = 0;
    reader.Read("Key", value);
    reader.Read("after", after);
    const std::vector<std::string> lines = host.core->GetConsole().GetLines();
    // Adds the element and its text to the message of a failure below, which would otherwise not
    // tell the cases of the table apart.
    SCOPED_TRACE(std::string(element) + " '" + c.text + "'");
    EXPECT_EQ(value, c.want);
    EXPECT_EQ(after, 9);  // the reader goes on after the value
    if (*c.line) {
      // Guards the call to back() on an empty vector. On failure it leaves the whole function, so
      // the remaining cases are not run.
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), c.line);
      // Without this, a case that wrote nothing could pass on a line with the same text left by an
      // earlier case.
      EXPECT_NE(lines, before);
    } else {
      EXPECT_EQ(lines, before);
    }
  }
}

TEST_F(Xml, NumbersAndBoolsAreTheWholeText) {
  // Both ends of the int32_t range are accepted and the numbers one beyond them are refused, so
  // 2147483648 keeps 7 instead of wrapping to a negative number. Blanks after the number are
  // allowed. A blank before it also keeps 7, but without a console line.
  CheckExtraction<int32_t>(host, "int", 7,
                           {
                               {"5", 5, ""},
                               {"-17", -17, ""},
                               {"+3", 3, ""},
                               {"5 ", 5, ""},
                               {"5\n\t", 5, ""},
                               {"2147483647", 2147483647, ""},
                               {"-2147483648", INT32_MIN, ""},
                               {"/", 7, ""},
                               {"", 7, ""},
                               {" 5", 7, ""},
                               {"5abc", 7, "Config/T.xml: Key '5abc' is not a int; kept 7"},
                               {"1e999", 7, "Config/T.xml: Key '1e999' is not a int; kept 7"},
                               {"5.5", 7, "Config/T.xml: Key '5.5' is not a int; kept 7"},
                               {"0x10", 7, "Config/T.xml: Key '0x10' is not a int; kept 7"},
                               {"2147483648", 7, "Config/T.xml: Key '2147483648' is not a int; kept 7"},
                               {"-2147483649", 7, "Config/T.xml: Key '-2147483649' is not a int; kept 7"},
                               {"five", 7, "Config/T.xml: Key 'five' is not a int; kept 7"},
                               {"5 6", 7, "Config/T.xml: Key '5 6' is not a int; kept 7"},
                           });
  CheckExtraction<uint32_t>(
      host, "uint", 1024u,
      {
          {"0", 0u, ""},
          {"768", 768u, ""},
          {"4294967295", 4294967295u, ""},
          {"12 ", 12u, ""},
          {"-1", 1024u, "Config/T.xml: Key '-1' is not a uint; kept 1024"},
          {"-0", 1024u, "Config/T.xml: Key '-0' is not a uint; kept 1024"},
          {"4294967296", 1024u, "Config/T.xml: Key '4294967296' is not a uint; kept 1024"},
          {"1e999", 1024u, "Config/T.xml: Key '1e999' is not a uint; kept 1024"},
          {"5abc", 1024u, "Config/T.xml: Key '5abc' is not a uint; kept 1024"},
      });
  // The kept value is printed in the writer's form, so 1e6f shows up as 1e+006. 1e39 would fit in
  // a double but lies above the largest float, about 3.4e38, and is refused, whereas 1e-50 is too
  // small and is accepted as zero.
  CheckExtraction<float>(host, "real", 1e6f,
                         {
                             {"0.125", 0.125f, ""},
                             {"-2.5", -2.5f, ""},
                             {"1e+006", 1e6f, ""},
                             {"1e-005", 1e-5f, ""},
                             {"1E3", 1000.0f, ""},
                             {".5", 0.5f, ""},
                             {"5.", 5.0f, ""},
                             {"1.5 ", 1.5f, ""},
                             {"1e-50", 0.0f, ""},  // below the smallest float: zero
                             {" 1", 1e6f, ""},
                             {"1e999", 1e6f, "Config/T.xml: Key '1e999' is not a real; kept 1e+006"},
                             {"-1e999", 1e6f, "Config/T.xml: Key '-1e999' is not a real; kept 1e+006"},
                             {"1e39", 1e6f, "Config/T.xml: Key '1e39' is not a real; kept 1e+006"},
                             {"nan", 1e6f, "Config/T.xml: Key 'nan' is not a real; kept 1e+006"},
                             {"inf", 1e6f, "Config/T.xml: Key 'inf' is not a real; kept 1e+006"},
                             {"1.5x", 1e6f, "Config/T.xml: Key '1.5x' is not a real; kept 1e+006"},
                             {"1,5", 1e6f, "Config/T.xml: Key '1,5' is not a real; kept 1e+006"},
                         });
  // Starts from true, so the accepted false texts show a change, and a 0 taken as false would be
  // noticed.
  CheckExtraction<bool>(host, "bool", true,
                        {
                            {"false", false, ""},
                            {"true", true, ""},
                            {"false\n", false, ""},
                            {"/", true, ""},
                            {"", true, ""},
                            {"True", true, "Config/T.xml: Key 'True' is not a bool; kept true"},
                            {"0", true, "Config/T.xml: Key '0' is not a bool; kept true"},
                            {"falsely", true, "Config/T.xml: Key 'falsely' is not a bool; kept true"},
                        });
}

// The children of a vector, a quaternion, a colour and a rectangle are read
// one by one: a child that cannot be read keeps its part and is named within
// its value; the others are read. The "size" of a list is read as strictly.
// A long or broken text stays one console line.
TEST_F(Xml, FailedExtractionsNameTheirValue) {
  // Too large for an int and longer than the console shows: the line carries the first 64
  // characters followed by three dots.
  std::string longText(100, '7');
  WriteFileText("parts.xml",
                kHead +
                    "<vector name=\"Position\"><real name=\"x\">1</real><real name=\"y\">2y</real>"
                    "<real name=\"z\">3</real></vector>"
                    "<color name=\"Tint\"><real>0.5</real><real>0.5</real><real>-</real><real>1</real>"
                    "</color>"
                    "<rect name=\"Box\"><int>1</int><int>2</int><int>3</int><int>4.0</int></rect>"
                    "<list name=\"Names\" size=\"2x\" type=\"string\"></list>"
                    "<list name=\"More\" size=\" 1 \" type=\"string\"><string>a</string></list>"
                    "<list name=\"None\" type=\"string\"></list>"
                    "<int name=\"Long\">" +
                    longText +
                    "</int>"
                    "<int name=\"Broken\">5\nabc</int>"
                    "</Stream>");
  XMLReader reader;
  reader.Open("parts.xml");
  // The part whose text is bad starts with a value of its own, here 9 for y, then 0.25 for blue
  // and 8 for top, so the checks can see that it was kept.
  Vector3 position(0, 9, 0);
  Color tint{0, 0, 0.25f, 0};
  // The children in the file run in another order than these members: the first one, 1, ends up in
  // bottom, and the fourth, 4.0, is reported as top.
  Rect box{0, 8, 0, 0};  // left, top, right, bottom
  SizedList names{"old"}, more, none{"old"};
  int32_t longValue = 1, broken = 2;
  reader.Read("Position", position);
  reader.Read("Tint", tint);
  reader.Read("Box", box);
  reader.Read("Names", names);
  reader.Read("More", more);
  reader.Read("None", none);
  reader.Read("Long", longValue);
  reader.Read("Broken", broken);
  EXPECT_EQ(position, Vector3(1, 9, 3));
  EXPECT_EQ(tint.b, 0.25f);
  EXPECT_EQ(tint.a, 1.0f);
  EXPECT_EQ(box.bottom, 1);
  EXPECT_EQ(box.top, 8);
  // The old entry is gone although the size could not be read: the list is emptied first, and the
  // refused size counts as 0.
  EXPECT_TRUE(names.empty());
  // The blanks around the size do no harm here: the one string is read and no console line
  // appears, since want has nothing between Names and Long.
  EXPECT_EQ(more, SizedList{"a"});
  EXPECT_TRUE(none.empty());
  auto lines = host.core->GetConsole().GetLines();
  std::vector<std::string> want = {
      "parts.xml: Position.y '2y' is not a real; kept 9",
      "parts.xml: Tint.Blue '-' is not a real; kept 0.25",
      "parts.xml: Box.top '4.0' is not a int; kept 8",
      "parts.xml: Names.size '2x' is not a uint; kept 0",
      "parts.xml: Long '" + std::string(64, '7') + "...' is not a int; kept 1",
      "parts.xml: Broken '5 abc' is not a int; kept 2",
  };
  // Must hold before the next statement, which steps back want.size() entries from the end and
  // would otherwise start before the first line.
  ASSERT_GE(lines.size(), want.size());
  // Compares just the newest lines, so whatever the console held before these reads does not
  // matter.
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(want.size()), lines.end()), want);
}

TEST_F(Xml, WriterToMissingFolderWritesNothing) {
  XMLWriter writer;
  // Open does not create the folders of the path; it reports failure through its result, unlike
  // the reader, for which a missing file is fatal.
  EXPECT_FALSE(writer.Open("no/such/folder/file.xml"));
  EXPECT_FALSE(writer.IsOpen());
  // Write and Close on a writer that is not open have to do nothing, so a caller may ignore the
  // result of Open without a crash.
  writer.Write("x", 1);
  writer.Close();
}

TEST_F(Xml, SecondOpenFailsTheStream) {
  XMLWriter writer;
  writer.Open("first.xml");
  writer.Write("x", 1);
  // A second Open does more than fail: the writer gives up the first document as well. The later y
  // is dropped and Close adds no end tag, so first.xml ends right after x.
  EXPECT_FALSE(writer.Open("second.xml"));
  writer.Write("y", 2);
  writer.Close();
  EXPECT_EQ(ReadFile("first.xml"), kHead + "<int name=\"x\">1</int>");
  EXPECT_FALSE(std::filesystem::exists("second.xml"));
}

TEST_F(Xml, WriterWithoutCloseLeavesNoEndTag) {
  {
    // The inner block destroys the writer, which brings the text to disk before ReadFile looks at
    // it. The destructor does not add the end tag, so a file whose writer was never closed stays
    // recognizable as incomplete, and the reader reports such input as ended too early.
    XMLWriter writer;
    writer.Open("unclosed.xml");
    writer.Write("x", 1);
  }
  EXPECT_EQ(ReadFile("unclosed.xml"), kHead + "<int name=\"x\">1</int>");
}

// Bad input ends with a clear fatal message, quickly, without a huge
// allocation.
TEST_F(Xml, BadInputIsFatalAndQuick) {
  // In the truncated case x is read normally and the input stops inside y. The huge size fits a
  // uint, so it passes as a number; after the single string the reader wants another and meets the
  // end of the list, which gives the message list != string. The entries must therefore be stored
  // as they are read and not reserved from the stated size.
  struct Case {
    const char* name;
    std::string body;
    const char* message;
  } cases[] = {
      {"truncated", "<int name=\"x\">5</int><int name=\"y\">", "ended before"},
      {"wrong name", "<real name=\"x\">5</real>", "StartFileTag!=ExpectedTag real != int"},
      {"wrong end", "<int name=\"x\">5</real>", "EndFileTag!=ExpectedTag real != int"},
      {"huge size", "<list name=\"l\" size=\"4000000000\" type=\"string\"><string>a</string></list>",
       "StartFileTag!=ExpectedTag list != string"},
      {"empty tag", "<>", "ended before"},
  };
  for (const Case& c : cases) {
    WriteFileText("bad.xml", kHead + c.body);
    auto start = std::chrono::steady_clock::now();
    FatalError error = test::ExpectFatal([&] {
      // The reader lives inside the lambda, so the exception destroys it before the next case
      // writes bad.xml again.
      XMLReader reader;
      reader.Open("bad.xml");
      int32_t value = 0;
      // Converted to std::string so that the text is compared and not the addresses of two
      // literals.
      if (std::string(c.name) == "huge size") {
        SizedList list;
        reader.Read("l", list);
      } else {
        reader.Read("x", value);
        reader.Read("y", value);
      }
    });
    // Searches for a part of the message, since the text around it may differ from case to case.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.name << ": " << error.message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
  }
  FatalError missing = test::ExpectFatal([] {
    XMLReader reader;
    reader.Open("does_not_exist.xml");
  });
  EXPECT_EQ(missing.expression, "isvalid");
  EXPECT_EQ(missing.message, "does_not_exist.xml<- Error Opening XML File");
}

TEST_F(Xml, AttributesAfterAnEmptyOneAreStillRead) {
  // An empty name must not be taken for the end of the attributes: if size were lost behind it,
  // the list would not be known to hold one string.
  WriteFileText("attrs.xml", kHead +
                                 "<list name=\"\" size=\"1\" type=\"string\"><string>only</string></list>"
                                 "</Stream>");
  XMLReader reader;
  reader.Open("attrs.xml");
  SizedList list;
  reader.Read("", list);
  EXPECT_EQ(list, SizedList{"only"});
}
