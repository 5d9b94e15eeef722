/*
 * Plays sets of held keys into a text stream and checks the text and how often the probe's
 * UpdateText was called. Play turns the difference between frames into key events and runs one
 * engine frame for each set. The stream takes keys only between BeginInput and EndInput, so a test
 * begins the input before it plays what should be typed.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "IOTestSupport.h"
#include "platform/dinput/DInput.h"

namespace iotest {
namespace {

constexpr int32_t kA = 30, kB = 48, kC = 46, kQ = 16, kZ = 44, kOne = 2, kSpace = 57;
constexpr int32_t kBack = 14, kReturn = 28, kLShift = 42, kRShift = 54, kComma = 51, kUp = 200;

using Frame = std::set<int32_t>;  // the keys down in one frame

struct TypingCase {
  const char* name;
  std::string before;  // text already typed when the frames start
  std::vector<Frame> frames;
  std::string text;
  int updates;  // "UpdateText" calls during the frames
};

class TextStreamTest : public IOTest {
 protected:
  // Holds exactly the keys of each frame, one update per frame.
  void Play(const std::vector<Frame>& frames) {
    Frame held;
    for (const Frame& frame : frames) {
      // A key in two successive sets goes up and down again before the single read, and still
      // counts as held: four frames of A type one "a".
      for (int32_t code : held) dinput::FeedKey(code, false);
      for (int32_t code : frame) dinput::FeedKey(code, true);
      held = frame;
      RunFrame();
    }
    // Ends with all keys up and a frame that reads them so, which lets the next Play start with a
    // fresh press.
    for (int32_t code : held) dinput::FeedKey(code, false);
    RunFrame();
  }

  IOProbe* MakeTypist() { return MakeProbe(ControlFile{}); }

  int Updates() const {
    int count = 0;
    for (const std::string& call : IOProbe::Calls()) count += call == "owner:UpdateText";
    return count;
  }
};

TEST_F(TextStreamTest, TypesWhatTheKeysSay) {
  // In the rollover case, B joins while A is down and types nothing yet; it types once A is up,
  // giving "ab" and 2 updates. Holding Back for ten frames turns "ab" into "a" but reports 10
  // updates.
  const TypingCase cases[] = {
      {"letters with a frame without keys between", "", {{kA}, {}, {kB}, {}, {kC}}, "abc", 3},
      {"a held key types once", "", {{kA}, {kA}, {kA}, {kA}}, "a", 1},
      {"the same letter again needs a frame without keys", "", {{kA}, {kA}, {}, {kA}}, "aa", 2},
      {"rollover types the second key once the first is up", "", {{kA}, {kA, kB}, {kB}}, "ab", 2},
      {"shift with a letter", "", {{kLShift, kQ}}, "Q", 1},
      {"left shift does not hide letters above its code", "", {{kLShift, kZ}}, "Z", 1},
      {"right shift does not hide the blank", "", {{kRShift, kSpace}}, " ", 1},
      {"shift leaves digits", "", {{kRShift, kOne}}, "1", 1},
      {"shift held between two presses", "", {{kLShift, kA}, {kLShift}, {kLShift, kA}}, "AA", 2},
      {"keys without a character type nothing", "", {{kReturn}, {kComma}, {kUp}}, "", 0},
      {"Back on an empty text still reports", "", {{kBack}}, "", 1},
      {"Back held removes one character and reports every frame",
       "ab",
       {{kBack}, {kBack}, {kBack}, {kBack}, {kBack}, {kBack}, {kBack}, {kBack}, {kBack}, {kBack}},
       "a",
       10},
      {"Back once per press", "abc", {{kBack}, {}, {kBack}}, "a", 2},
  };
  StartHost();
  IOProbe* probe = MakeTypist();
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one probe, so each relies on BeginInput to start with an empty text.
    probe->mText.BeginInput();
    std::vector<Frame> typeBefore;
    // One frame per letter with no empty frame between, so the text must not repeat a letter in a
    // row: "aa" would type a single "a". Anything but a and b is typed as c.
    for (char letter : c.before)
      typeBefore.push_back({letter == 'a' ? kA : letter == 'b' ? kB : kC});
    Play(typeBefore);
    // Leaves out the updates that typing the earlier text caused.
    IOProbe::Calls().clear();
    Play(c.frames);
    EXPECT_EQ(probe->mText.GetText(), c.text);
    EXPECT_EQ(Updates(), c.updates);
  }
}

TEST_F(TextStreamTest, InactiveStreamTakesNoKeys) {
  StartHost();
  IOProbe* probe = MakeTypist();
  EXPECT_FALSE(probe->mText.IsInputActive());
  Play({{kA}, {kBack}});
  EXPECT_TRUE(IOProbe::Calls().empty());
  EXPECT_FALSE(IOZaxel::Instance()->IsTextInputActive());
  EXPECT_FALSE(probe->mText.UpdateText());

  probe->mText.BeginInput();
  Play({{kA}});
  probe->mText.EndInput();
  Play({{kB}});
  EXPECT_EQ(probe->mText.GetText(), "a");  // the text stays after the end
}

TEST_F(TextStreamTest, LineStartedWhileReturnIsHeldStartsEmpty) {
  StartHost();
  IOProbe* probe = MakeTypist();
  // Return is down before the input begins. Two more frames with it held must neither end the line
  // nor add to it.
  dinput::FeedKey(kReturn, true);
  RunFrame();
  probe->mText.BeginInput();
  RunFrame();
  RunFrame();
  EXPECT_TRUE(IOZaxel::Instance()->IsTextInputActive());
  EXPECT_EQ(probe->mText.GetText(), "");
}

}  // namespace
}  // namespace iotest
