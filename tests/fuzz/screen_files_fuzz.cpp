// Feeds arbitrary bytes to the readers of the game's screen files: as the
// layout of each kind of screen (the rows of a fixed number of cells, the
// tutorial's hints and timings among them) and as the tool-tip table. Any
// failure must be the reader's fatal assertion (thrown here), never a
// crash, hang or huge allocation; what was read must then work.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "logic/screens/HudScreens.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/SetupScreens.h"
#include "logic/screens/ToolTips.h"
#include "logic/screens/Tutorial.h"
#include "zaxel/Assert.h"
#include "zaxel/XMLLoader.h"

namespace {

template <class Body>
void Guarded(Body body) {
  try {
    body();
  } catch (const FatalError&) {
  }
}

template <class S, class After>
void ReadAs(const std::string& document, After after) {
  Guarded([&] {
    XMLReader reader;
    reader.OpenBuffer(document, "screen.xml");
    auto screen = std::make_unique<S>();
    reader.Serialize(*screen);
    after(*screen);
  });
}

void Nothing(ScreenWindow&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (SetFatalHandler(&ThrowFatalError), true);
  (void)installed;
  const std::string document(reinterpret_cast<const char*>(data), size);
  ReadAs<Tutorial>(document, [](Tutorial& tutorial) {
    // Whatever the times, the clock walks the hints without leaving them.
    for (int frame = 0; frame < 16; ++frame) {
      tutorial.Update(0.0f);
      tutorial.Next();
    }
  });
  ReadAs<MusicPlayer>(document, [](MusicPlayer& player) {
    player.Slide(true);
    player.Snap();
    player.UpdateText(1234);
  });
  ReadAs<CommandGrid>(document, Nothing);
  ReadAs<ResInfo>(document, Nothing);
  ReadAs<PlayersScreen>(document, Nothing);
  ReadAs<Options>(document, Nothing);
  ReadAs<PromptWindow>(document, [](PromptWindow& prompt) { prompt.Setup("message", "", "OK", 1); });
  Guarded([&] {
    XMLReader reader;
    reader.OpenBuffer(document, "ToolTips.xml");
    ToolTipTable table;
    ReadToolTips(reader, table);
  });
  return 0;
}
