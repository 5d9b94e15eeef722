#pragma once
// ScreenWindow: a window of the game's screens with its layout file under
// GUI/. Load reads the file into the window (a missing or broken file ends
// the program through the reader's checks, as the game cannot run without
// its screens); Save writes it back in the same form.

#include <string>

#include "graphics/Window.h"

class ScreenWindow : public Window {
 public:
  // Remembers the file for Save.
  void Load(const std::string& file);
  // False, with a console line naming the file, when it cannot be written.
  virtual bool Save();
  // The layout editor's "guisave".
  void SaveLayout() override { Save(); }
  const std::string& GetFile() const { return mFile; }
  void SetFile(const std::string& file) { mFile = file; }
  // A window that only groups what it shows (the queen list, the music
  // player) covers its visible children, not its whole rectangle.
  void HitTest(bool& covered, int32_t x, int32_t y) override;

 protected:
  bool mCoversChildrenOnly = false;

 private:
  std::string mFile;
};

// A container's place: the whole screen, its children placed from its
// top-left corner.
void PlaceOverTheScreen(Window& container);

// Writes the screen to the file; false, with a console line naming the
// file, when it cannot be written.
bool WriteScreenFile(const std::string& file, Serializable& screen);
