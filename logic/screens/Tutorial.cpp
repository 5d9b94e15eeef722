/*
 * Runs the cycle of tutorial hints and stores it with the window's settings. Update adds frame
 * time to a phase clock, and when the phase has lasted long enough Advance picks the next phase,
 * its length and, where due, the next hint, which ShowHint copies into the text and icon widgets.
 * Loading and saving both end in Reset, which puts the index back to the front of the list.
 */
#include "logic/screens/Tutorial.h"

#include "logic/screens/ScreenFields.h"
#include "zaxel/CoreEngine.h"

void WriteValue(XMLWriter& writer, const char* name, const std::vector<TutorialScreen>& screens) {
  writer.BeginElement("list");
  writer.WriteAttribute("name", name);
  writer.WriteAttribute("size", static_cast<uint32_t>(screens.size()));
  writer.WriteAttribute("type", "serializable");
  for (const TutorialScreen& screen : screens) {
    writer.BeginElement("serializable");
    WriteFields(writer, const_cast<TutorialScreen&>(screen));
    writer.EndElement("serializable");
  }
  writer.EndElement("list");
}

// Every announced hint is read, item by item (a size the file does not
// hold ends in the reader's checks, not in an allocation); those past the
// limit are dropped.
void ReadValue(XMLReader& reader, const char*, std::vector<TutorialScreen>& screens) {
  if (!reader.BeginElement("list")) return;
  const uint32_t count = reader.ReadAttribute("size");
  // Filled aside and moved in at the end, so the old hints stay until the whole list has been
  // read.
  std::vector<TutorialScreen> read;
  for (uint32_t i = 0; i < count; ++i) {
    TutorialScreen screen;
    if (reader.BeginElement("serializable")) {
      ReadFields(reader, screen);
      reader.EndElement("serializable");
    }
    if (read.size() < kMaxTutorialScreens) read.push_back(std::move(screen));
  }
  reader.EndElement("list");
  screens = std::move(read);
}

Tutorial::Tutorial() {
  AddChild(&tutText);
  AddChild(&tutIcon);
}

template <class A>
void Tutorial::Fields(A& a) {
  a("tutText", tutText);
  a("tutIcon", tutIcon);
  a("tutScreens", tutScreens);
  a("tutSpeed", tutSpeed);
  a("fadeScreens", fadeScreens);
  a("fadeInDelay", fadeInDelay);
  a("fadeOutDelay", fadeOutDelay);
}

void Tutorial::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }

void Tutorial::ReadXML(XMLReader& reader) {
  ReadScreen(reader, *this);
  Reset();
}

bool Tutorial::Save() {
  bool written = ScreenWindow::Save();
  Reset();
  return written;
}

void Tutorial::ShowHint() {
  if (tutScreens.empty()) return;
  // Only an empty list is guarded against; mIndex must already fit, so a shortened list needs a
  // Reset first.
  const TutorialScreen& hint = tutScreens[mIndex];
  tutText.Text = hint.text;
  tutIcon.Icon = hint.iconIndex;
}

void Tutorial::Next() {
  mIndex = tutScreens.empty() ? 0 : (mIndex + 1) % tutScreens.size();
  ShowHint();
}

void Tutorial::Reset() {
  mIndex = 0;
  mPhaseDuration = 0.0f;
  mPhaseTime = 0.0f;
  if (tutScreens.empty()) return;
  if (fadeScreens) {
    mPhase = kFadingIn;
    mPhaseDuration = fadeInDelay;
  } else {
    // The first hint after a reset is not scaled.
    mPhase = kShowing;
    mPhaseDuration = tutScreens.front().dispDuration;
  }
  ShowHint();
}

void Tutorial::Update(float seconds) {
  Window::Update(seconds);
  if (tutScreens.empty()) return;
  CoreEngine* core = CoreEngine::Instance();
  mPhaseTime += core ? static_cast<float>(core->GetFrameTimer().GetFrameTime()) : 0.0f;
  // A phase of length 0 ends on its first update, and at most one phase ends per frame.
  if (mPhaseTime >= mPhaseDuration) Advance();
}

float Tutorial::ScaledDuration(size_t index) const { return tutSpeed * tutScreens[index].dispDuration; }

void Tutorial::Advance() {
  // Update has ruled out an empty list, so the remainder is defined. Without fading, with tutSpeed
  // 2 and hints of 3 and 4 seconds, the first shows for 3 seconds after a reset, the second for 8,
  // then the first again for 6.
  const size_t next = (mIndex + 1) % tutScreens.size();
  switch (mPhase) {
    case kShowing:
      if (fadeScreens) {
        mPhase = kFadingOut;
        mPhaseDuration = fadeOutDelay;
      } else {
        mPhaseDuration = ScaledDuration(next);
        Next();
      }
      break;
    case kFadingIn:
      // This phase is entered only by Reset, so the hint on show is already the right one and the
      // index stays.
      mPhase = kShowing;
      mPhaseDuration = ScaledDuration(mIndex);
      break;
    default:
      mPhase = kShowing;
      mPhaseDuration = ScaledDuration(next);
      Next();
      break;
  }
  // Time by which the phase overran is dropped, not carried over.
  mPhaseTime = 0.0f;
}
