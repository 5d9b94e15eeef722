// The listener: one at a time, handing its owner's motion to the library.

#include <AL/al.h>

#include "AudioTestSupport.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"

namespace audiotest {
namespace {

// Checks how a listener passes its owner's motion to OpenAL, and which listener the audio module
// follows. The tests place an EarCog, run frames and read back what the library holds. gTicks is a
// clock moved by hand: once FakeCounter is installed, AdvanceSeconds decides how much time lies
// between two updates, which makes the velocities predictable.
int64_t gTicks = 0;
int64_t FakeCounter() { return gTicks; }
void AdvanceSeconds(double seconds) { gTicks += static_cast<int64_t>(seconds * CounterFrequency()); }

// What OpenAL holds, back in left-handed coordinates.
Vector3 LibraryListener(ALenum what) {
  float v[3] = {};
  alGetListenerfv(what, v);
  // OpenAL's space is right-handed, so z changes sign: a stored (0, 0, -1) reads as (0, 0, 1),
  // straight ahead.
  return Vector3(v[0], v[1], -v[2]);
}

void ExpectVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
  EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

TEST_F(AudioTest, TheListenerHandsOnItsOwnersLastPositionAndVelocity) {
  StartEngine();
  Audio().UseListenerClock(&FakeCounter);
  auto* ear = Create<EarCog>();
  ear->Position = Vector3(1, 2, 3);
  ear->Setup(0);
  ear->mListener.Activate();
  EXPECT_TRUE(ear->mListener.IsActive());
  EXPECT_STREQ(ear->mListener.GetTypeName(), "Listener 1");

  AdvanceSeconds(0.5);
  host->RunFrames(1);
  ExpectVector(LibraryListener(AL_POSITION), Vector3(1, 2, 3));
  ExpectVector(LibraryListener(AL_VELOCITY), Vector3(0, 0, 0));

  // 10 units in 0.5 s give a velocity of 20, which arrives at once, while the new position follows
  // a frame later.
  ear->Position = Vector3(11, 2, 3);
  AdvanceSeconds(0.5);
  host->RunFrames(1);
  ExpectVector(LibraryListener(AL_POSITION), Vector3(1, 2, 3));  // one update behind
  ExpectVector(LibraryListener(AL_VELOCITY), Vector3(20, 0, 0));

  AdvanceSeconds(0.5);
  host->RunFrames(1);
  ExpectVector(LibraryListener(AL_POSITION), Vector3(11, 2, 3));
  // OpenAL returns the facing vector first and the up vector after it.
  float orientation[6] = {};
  alGetListenerfv(AL_ORIENTATION, orientation);
  ExpectVector(Vector3(orientation[0], orientation[1], -orientation[2]), Vector3(0, 0, 1));
  ExpectVector(Vector3(orientation[3], orientation[4], -orientation[5]), Vector3(0, 1, 0));
}

TEST_F(AudioTest, ASecondListenerCannotTakeOverAndAGoneOneIsNoLongerFollowed) {
  StartEngine();
  auto* first = Create<EarCog>();
  auto* second = Create<EarCog>();
  first->Setup(0);
  second->Setup(0);
  first->mListener.Activate();
  first->mListener.Activate();
  EXPECT_TRUE(first->mListener.IsActive());
  second->mListener.Activate();
  EXPECT_FALSE(second->mListener.IsActive());
  // The refused attempt leaves both listeners reporting inactive, yet the module still holds the
  // first, so IsActive does not tell which one is followed.
  EXPECT_FALSE(first->mListener.IsActive());
  EXPECT_STREQ(second->mListener.GetTypeName(), "Listener 0");
  EXPECT_EQ(Audio().GetListener(), &first->mListener);

  host->core->GetCogControl().DestroyCog(first);
  host->RunFrames(1);
  EXPECT_EQ(Audio().GetListener(), nullptr);
  // A position that no owner here has: a listener still being followed would overwrite it on the
  // next frame.
  const float sentinel[3] = {7, 7, 7}, still[3] = {0, 0, 0};
  FSOUND_3D_Listener_SetAttributes(sentinel, still, 0, 0, 1, 0, 1, 0);
  host->RunFrames(2);
  ExpectVector(LibraryListener(AL_POSITION), Vector3(7, 7, 7));
}

TEST_F(AudioTest, AListenerReadAsActiveActivatesWithItsOwner) {
  StartEngine();
  auto* ear = Create<EarCog>();
  ReadComponentXML(ear->mListener, "<bool name=\"IsActive\">true</bool>");
  // Written before Setup, so the binary copy carries the flag exactly as it was read from XML.
  BinaryStream out;
  ear->mListener.WriteBinary(out);
  ear->Setup(0);
  EXPECT_EQ(Audio().GetListener(), &ear->mListener);

  BinaryStream in(out.Data());
  Listener copy;
  copy.ReadBinary(in);
  EXPECT_TRUE(copy.IsActive());
}

}  // namespace
}  // namespace audiotest
