// Feeds arbitrary bytes to the readers of the GUI's files: a screen layout
// with one widget of each kind and a list of icon cells, and a particle
// emitter file, whose emitter then runs a few updates. Any failure must be
// the reader's fatal assertion (thrown here), never a crash, hang or huge
// allocation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/ParticleEmitter.h"
#include "graphics/WidgetDisplays.h"
#include "graphics/WidgetLayout.h"
#include "graphics/Window.h"
#include "zaxel/Assert.h"
#include "zaxel/XMLLoader.h"

namespace {

struct Screen : Window {
  void ReadXML(XMLReader& reader) override {
    Window::ReadXML(reader);
    ReadSerializable(reader, "Button", button);
    ReadSerializable(reader, "Label", label);
    ReadSerializable(reader, "Label2", label2);
    ReadSerializable(reader, "Cell", cell);
    ReadSerializable(reader, "Bar", bar);
    ReadSerializable(reader, "Image", image);
    ReadSerializable(reader, "Toggle", toggle);
    ReadIconCellList(reader, "Cells", cells);
  }
  Button button;
  TextLabel label;
  TextLabel label2;
  IconCell cell;
  ProgressBar bar;
  Image image;
  Toggle toggle;
  std::vector<IconCell> cells;
};

template <class Body>
void Guarded(Body body) {
  try {
    body();
  } catch (const FatalError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (SetFatalHandler(&ThrowFatalError), true);
  (void)installed;
  std::string document(reinterpret_cast<const char*>(data), size);
  Guarded([&] {
    XMLReader reader;
    reader.OpenBuffer(document, "layout.xml");
    Screen screen;
    reader.Serialize(screen);
  });
  Guarded([&] {
    XMLReader reader;
    reader.OpenBuffer(document, "emitter.xml");
    ParticleEmitter emitter;
    if (reader.BeginElement("serializable")) {
      emitter.Read(reader);
      reader.EndElement("serializable");
    }
    emitter.Prepare();
    for (int frame = 0; frame < 4; ++frame) {
      emitter.Emit(1.0f, Vector3(), Vector3(), 1.0f);
      emitter.Update(0.25f, Vector3());
    }
  });
  ParticlePool::FreeAll();
  return 0;
}
