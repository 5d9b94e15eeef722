#pragma once
// The tutorial window: a cycle of hints during a single-player match, one
// text with one icon at a time, each for its own time, with optional waits
// before the first hint and after each hint. Its clock runs every frame,
// shown or hidden; a reset starts it again from the first hint.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/WidgetControls.h"
#include "graphics/WidgetDisplays.h"
#include "logic/screens/ScreenWindow.h"

struct TutorialScreen {
  int32_t iconIndex = 0;
  std::string text;
  // Seconds, before tutSpeed scales it.
  float dispDuration = 0.0f;

  template <class A>
  void Fields(A& a) {
    a("dispDuration", dispDuration);
    a("iconIndex", iconIndex);
    a("text", text);
  }
};

// More hints than this in a file are read and dropped.
constexpr size_t kMaxTutorialScreens = 1024;

// "list" (name, size, type "serializable") of "serializable" hints.
void WriteValue(XMLWriter& writer, const char* name, const std::vector<TutorialScreen>& screens);
void ReadValue(XMLReader& reader, const char* name, std::vector<TutorialScreen>& screens);

class Tutorial : public ScreenWindow {
 public:
  enum Phase : int32_t { kShowing = 0, kFadingIn = 1, kFadingOut = 2 };

  Tutorial();
  Tutorial(const Tutorial&) = delete;
  Tutorial& operator=(const Tutorial&) = delete;
  void WriteXML(XMLWriter& writer) override;
  // Then Reset.
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);
  // Then Reset.
  bool Save() override;

  // The children, then the clock on the engine's frame time (0 while the
  // game is paused), also while hidden.
  void Update(float seconds) override;
  void Reset();
  void ShowHint();
  void Next();

  int32_t GetPhase() const { return mPhase; }
  size_t GetIndex() const { return mIndex; }
  float GetPhaseDuration() const { return mPhaseDuration; }

  TextLabel tutText;
  IconCell tutIcon;
  std::vector<TutorialScreen> tutScreens;
  float tutSpeed = 1.0f;
  bool fadeScreens = false;
  float fadeInDelay = 0.0f;
  float fadeOutDelay = 0.0f;

 private:
  void Advance();
  float ScaledDuration(size_t index) const;

  size_t mIndex = 0;
  float mPhaseDuration = 1.0f;
  float mPhaseTime = 0.0f;
  int32_t mPhase = kShowing;
};
