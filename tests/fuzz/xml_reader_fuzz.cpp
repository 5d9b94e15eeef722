// Feeds arbitrary bytes to the XML stream reader: the typed readers in a
// fixed order, then a walk over the remaining tags. Any failure must be the
// reader's fatal assertion (thrown here), never a crash, hang or huge
// allocation.

#include <cstddef>
#include <cstdint>
#include <string>

#include "zaxel/Assert.h"
#include "zaxel/XMLLoader.h"

namespace {

struct Everything : Serializable {
  int32_t i = 0;
  uint32_t u = 0;
  bool b = false;
  float r = 0;
  std::string s;
  Vector3 v;
  Quaternion q;
  Color c;
  Rect rect;
  StringList strings;
  SizedList sized;
  Vector3List vectors;

  void WriteXML(XMLWriter&) override {}
  void ReadXML(XMLReader& reader) override {
    reader.Read("i", i);
    reader.Read("u", u);
    reader.Read("b", b);
    reader.Read("r", r);
    reader.Read("s", s);
    reader.Read("v", v);
    reader.Read("q", q);
    reader.Read("c", c);
    reader.Read("rect", rect);
    reader.Read("strings", strings);
    reader.Read("sized", sized);
    reader.Read("vectors", vectors);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (SetFatalHandler(&ThrowFatalError), true);
  (void)installed;
  std::string document(reinterpret_cast<const char*>(data), size);
  try {
    XMLReader reader;
    reader.OpenBuffer(document, "fuzz.xml");
    Everything values;
    reader.Serialize(values);
  } catch (const FatalError&) {
  }
  try {
    XMLReader reader;
    reader.OpenBuffer(document, "fuzz.xml");
    for (;;) {
      reader.BeginElement(nullptr);
      if (reader.ElementName() == "Stream" && reader.IsEmptyElement()) break;
      std::string text;
      reader.ReadText(text);
      reader.ReadAttribute("size");
    }
  } catch (const FatalError&) {
  }
  return 0;
}
