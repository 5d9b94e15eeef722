/*
 * Starts a host around the input module, feeds it device events or injected failures, runs frames
 * and compares what comes out. Fed events take effect in the next RunFrame, where the module reads
 * its devices and runs the bindings of the probe's control map. Results are read in two places:
 * the module's own getters, and the calls the probe cog logged. StartHost has to come before IO()
 * or MakeProbe, and a test that counts calls in stages clears the log between them.
 */
#include <gtest/gtest.h>

#include "IOTestSupport.h"
#include "platform/dinput/DInput.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZException.h"

namespace iotest {
namespace {

using Calls = std::vector<std::string>;
using dinput::DeviceKind;
using dinput::Step;

// The code the key name table holds for "F", the key these tests bind to Fire and Jump.
constexpr int32_t kF = 33;

class IOZaxelTest : public IOTest {
 protected:
  // Fetched anew on each call, so it still refers to the running module in tests that start
  // several hosts.
  IOZaxel& IO() { return *IOZaxel::Instance(); }
};

TEST_F(IOZaxelTest, EveryFailingStepOfStartIsReported) {
  struct Case {
    Step step;
    DeviceKind kind;
    const char* message;
  };
  const Case cases[] = {
      {Step::Create, DeviceKind::Keyboard, "Failed to Create Direct Input"},
      {Step::CreateDevice, DeviceKind::Keyboard, "Failed to Create Keyboard"},
      {Step::SetDataFormat, DeviceKind::Keyboard, "Failed to Set Keyboard Data Format"},
      {Step::CreateDevice, DeviceKind::Mouse, "Failed to Create Mouse"},
      {Step::SetDataFormat, DeviceKind::Mouse, "Failed to Set Mouse Format"},
      {Step::SetCooperativeLevel, DeviceKind::Keyboard, "Failed to Set Keyboard Cooperative Level"},
      {Step::SetCooperativeLevel, DeviceKind::Mouse, "Failed to Set Mouse Cooperative Level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Injected before StartHost because the devices are opened during the start. The line after
    // StartHost is reached only if nothing was thrown.
    dinput::InjectFailure(c.step, c.kind, dinput::DIERR_OTHERERROR);
    try {
      StartHost();
      ADD_FAILURE() << "Start did not fail";
    } catch (const ZException& error) {
      EXPECT_STREQ(error.GetMessage(), c.message);
      EXPECT_STREQ(error.GetSource(), "IO Zaxel");
    }
    host.reset();  // shuts down what was opened
    // Without this the next case would still fail at this case's step and report the wrong
    // message.
    dinput::ClearInjectedFailures();
  }
}

TEST_F(IOZaxelTest, ExclusiveBackgroundKeyboardIsRefused) {
  try {
    // Nothing is injected here: the configured combination itself is refused, and shows up with
    // the same message as an injected SetCooperativeLevel failure.
    StartHost(IOConfigText(true, false, false, true, 0));
    ADD_FAILURE() << "Start did not fail";
  } catch (const ZException& error) {
    EXPECT_STREQ(error.GetMessage(), "Failed to Set Keyboard Cooperative Level");
  }
}

TEST_F(IOZaxelTest, RegistersControlMapAndTextStream) {
  StartHost();
  const auto& comps = host->core->GetCompControl().GetCompMap();
  // These are component ids, not key codes. The asserts stop the test before at() could throw on a
  // missing id.
  ASSERT_EQ(comps.count(30), 1u);
  ASSERT_EQ(comps.count(31), 1u);
  // Create hands over a new component, and the unique_ptr deletes it when the test ends.
  std::unique_ptr<Component> map(comps.at(30)->Create());
  std::unique_ptr<Component> text(comps.at(31)->Create());
  EXPECT_STREQ(map->GetTypeName(), "Control Map");
  EXPECT_STREQ(text->GetTypeName(), "Text Stream");
  EXPECT_STREQ(IO().GetName(), "Contorls Peripheral Input and Output");
  EXPECT_STREQ(IO().GetTypeName(), "IO Zaxel");
}

TEST_F(IOZaxelTest, MapsSeeThisFramesInputAndTheLastFramesPrimaryButton) {
  StartHost();
  ControlFile file;
  file.buttons = {{"Click", "Mouse1"}};
  IOProbe* probe = MakeProbe(file);
  probe->mText.BeginInput();  // mouse bindings act while typing

  dinput::FeedMouseButton(0, true);
  dinput::FeedMouseMotion(7, 0);
  RunFrame();
  ASSERT_EQ(IOProbe::ClickViews().size(), 1u);
  // The view holds what the module reported while the Click handler ran; the IO() calls further
  // down ask after the frame has ended. The motion is already 7 in the view, so the devices were
  // read before the maps ran.
  const ClickView& view = IOProbe::ClickViews()[0];
  EXPECT_FALSE(view.primaryDown);     // set after the maps ran
  EXPECT_TRUE(view.textInputActive);  // the streams ran first
  EXPECT_EQ(view.deltaX, 7);
  EXPECT_TRUE(IO().IsPrimaryButtonDown());
  EXPECT_TRUE(IO().PrimaryButtonDown());
}

TEST_F(IOZaxelTest, MouseMovementAndDeltasOfTheLastUpdate) {
  StartHost();
  // Motion events between two reads add up: 3 + 2 gives 5 for X, and 0 - 1 gives -1 for Y.
  dinput::FeedMouseMotion(3, 0);
  dinput::FeedMouseMotion(2, -1);
  RunFrame();
  EXPECT_TRUE(IO().IsMouseMoved());
  EXPECT_TRUE(IO().MouseMoved());
  EXPECT_EQ(IO().GetMouseDeltaX(), 5);
  EXPECT_EQ(IO().GetMouseDeltaY(), -1);

  // This frame has no motion, so the deltas must fall back to 0 instead of keeping 5 and -1.
  dinput::FeedMouseWheel(120);
  RunFrame();
  EXPECT_FALSE(IO().IsMouseMoved());  // the wheel alone is no movement
  EXPECT_EQ(IO().GetMouseDeltaX(), 0);
  EXPECT_EQ(IO().GetMouseDeltaY(), 0);
}

TEST_F(IOZaxelTest, PrimaryInputChoosesTheButton) {
  struct Case {
    int32_t primaryInput;
    int32_t pressed;
    bool down;
  };
  // Only an exact match of setting and button counts. A setting outside the buttons matches none:
  // 7 is not brought down to 3, nor -1 up to 0.
  const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, true},  {1, 0, false},
                        {3, 3, true}, {7, 3, false}, {-1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "PrimaryInput " << c.primaryInput << ", button " << c.pressed);
    // The setting is part of the configuration text given to the host, so each case needs a host
    // of its own.
    StartHost(IOConfigText(true, false, true, false, c.primaryInput));
    dinput::FeedMouseButton(c.pressed, true);
    RunFrame();
    EXPECT_EQ(IO().IsPrimaryButtonDown(), c.down);
    // Drops the button fed above, so that the next case starts with only its own button pressed.
    dinput::ResetInputState();
    host.reset();
  }
}

TEST_F(IOZaxelTest, InputComesBackAfterTheFocusReturns) {
  StartHost();
  ControlFile file;
  file.keys = {{"Fire", "F"}};
  MakeProbe(file);
  dinput::FeedKey(kF, true);
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Fire"}));

  // Cleared so that the final comparison proves exactly one further Fire, and none from F being
  // held when the focus went.
  IOProbe::Calls().clear();
  dinput::FeedFocus(nullptr, false);
  RunFrame();  // the read fails
  RunFrame();  // and acquiring fails while the window is away
  dinput::FeedFocus(nullptr, true);
  RunFrame();  // acquires both devices again
  RunFrame();  // reads them: F is up now
  // The test never released F itself. Since the frame before read it as up, feeding it down again
  // is a new press and fires once more.
  dinput::FeedKey(kF, true);
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Fire"}));
}

// A quick click or tap can go down and up between two reads: it still reads
// as down in the next frame and up in the one after, so it counts once.
TEST_F(IOZaxelTest, APressAndItsReleaseInOneFrameStillCountOnce) {
  StartHost();
  ControlFile file;
  // The trailing flags make Jump and Left fire on the release, while Fire and Click fire on the
  // press. The expected lists also fix the order: key bindings run before button bindings.
  file.keys = {{"Fire", "F"}, {"Jump", "F", false, true}};
  file.buttons = {{"Click", "Mouse1"}, {"Left", "Mouse1", false, true}};
  MakeProbe(file);
  dinput::FeedKey(kF, true);
  dinput::FeedKey(kF, false);
  dinput::FeedMouseButton(0, true);
  dinput::FeedMouseButton(0, false);
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Fire", "owner:Click"}));
  EXPECT_TRUE(IO().IsPrimaryButtonDown());
  IOProbe::Calls().clear();
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Jump", "owner:Left"}));
  EXPECT_FALSE(IO().IsPrimaryButtonDown());
  IOProbe::Calls().clear();
  // A third frame shows that the release is not reported twice.
  RunFrame();
  EXPECT_TRUE(IOProbe::Calls().empty());
  // A press the focus took away is not kept for the return.
  dinput::FeedMouseButton(0, true);
  dinput::FeedMouseButton(0, false);
  dinput::FeedFocus(nullptr, false);
  dinput::FeedFocus(nullptr, true);
  RunFrame();  // the read reports the lost input
  RunFrame();  // acquires again
  // The first frame that reads the devices after they were acquired again, and so the first in
  // which a kept press could show.
  RunFrame();
  EXPECT_TRUE(IOProbe::Calls().empty());
}

TEST_F(IOZaxelTest, FailedReadLeavesTheFrameUndoneAndTriesAgain) {
  StartHost();
  ControlFile file;
  file.keys = {{"Fire", "F"}};
  MakeProbe(file);
  // Only the mouse read fails, yet the key must not fire either: a frame counts only when both
  // devices were read.
  dinput::InjectFailure(Step::GetDeviceState, DeviceKind::Mouse, dinput::DIERR_INPUTLOST);
  dinput::FeedKey(kF, true);
  dinput::FeedMouseMotion(4, 4);
  RunFrame();
  RunFrame();
  EXPECT_TRUE(IOProbe::Calls().empty());
  EXPECT_FALSE(IO().IsMouseMoved());

  dinput::ClearInjectedFailures();
  // F is still held, so the first complete read sees it as a new press and fires once.
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"owner:Fire"}));
}

TEST_F(IOZaxelTest, RestartOpensTheDevicesAgain) {
  StartHost();
  ControlFile file;
  file.keys = {{"Fire", "F"}};
  MakeProbe(file);
  host->core->Restart();  // every cog goes, the module stops and starts
  // The tag separates this probe's calls from those of the first one, which went with the restart.
  MakeProbe(file, "again");
  dinput::FeedKey(kF, true);
  RunFrame();
  EXPECT_EQ(IOProbe::Calls(), (Calls{"again:Fire"}));
}

}  // namespace
}  // namespace iotest
