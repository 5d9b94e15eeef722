/*
 * Runs the FMOD library for the engine: start-up from a config file, volumes, one listener, 3D
 * players, timed loops, music and shutdown. Start reads the config before opening the library, and
 * Update then does the work of a frame, ending with FMOD's own update. The end of a music stream
 * arrives on another thread, which only raises an atomic flag that Update consumes. Players,
 * listener and media player are held as plain pointers, so they have to unregister before they are
 * destroyed.
 */
#include "audio/AudioZaxel.h"

#include <algorithm>

#include "audio/Floats3.h"
#include "audio/Listener.h"
#include "audio/MediaPlayer.h"
#include "audio/SoundPlayer.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZException.h"

namespace {

AudioZaxel* gInstance = nullptr;
// Set by the streaming thread at the natural end of a music stream.
std::atomic<bool> gStreamEnded{false};

const char kConfigFile[] = "Config/AudioConfig.xml";
const char kErrorSource[] = "Audio";
constexpr float kRequiredVersion = 3.73f;
constexpr int kMixRate = 44100;
constexpr int kChannelCount = 32;
constexpr int kMaxVolume = 255;

// Brings a volume into FMOD's range: 300 becomes 255 and -5 becomes 0.
int ClampVolume(int volume) { return std::clamp(volume, 0, kMaxVolume); }

// Gives the origin when there is no listener, no owner or no positional cog, so callers need no
// checks.
Vector3 PositionOf(const Listener* listener) {
  Cog* owner = listener ? listener->GetOwner() : nullptr;
  PositionalCog* positional = owner ? owner->GetPositional() : nullptr;
  return positional ? positional->Position : Vector3();
}

}  // namespace

void AudioConfig::WriteXML(XMLWriter& writer) {
  writer.Write("OutputType", OutputType);
  writer.Write("DriverNum", DriverNum);
  writer.Write("MixerType", MixerType);
  writer.Write("SoundVolume", SoundVolume);
  writer.Write("MusicVolume", MusicVolume);
  writer.Write("UnitDistance", UnitDistance);
  writer.Write("RollOff", RollOff);
  writer.Write("MinVolumeDist", MinVolumeDist);
}

void AudioConfig::ReadXML(XMLReader& reader) {
  reader.Read("OutputType", OutputType);
  reader.Read("DriverNum", DriverNum);
  reader.Read("MixerType", MixerType);
  reader.Read("SoundVolume", SoundVolume);
  reader.Read("MusicVolume", MusicVolume);
  reader.Read("UnitDistance", UnitDistance);
  reader.Read("RollOff", RollOff);
  reader.Read("MinVolumeDist", MinVolumeDist);
}

AudioZaxel::AudioZaxel() = default;

AudioZaxel::~AudioZaxel() {
  // Handles are freed while the library is still open, since they belong to it.
  FreeAll();
  FSOUND_Close();
  if (gInstance == this) gInstance = nullptr;
}

AudioZaxel* AudioZaxel::Instance() { return gInstance; }

Zaxel* CreateAudioZaxel() {
  gInstance = new AudioZaxel();
  return gInstance;
}

void AudioZaxel::RegisterTypes() {
  // The creators are registered by address, so they are static to outlive this call.
  static ComponentCreatorOf<Listener> sListener;
  static ComponentCreatorOf<MediaPlayer> sMediaPlayer;
  static ComponentCreatorOf<SoundPlayer2D> sSoundPlayer2D;
  static ComponentCreatorOf<SoundPlayer3D> sSoundPlayer3D;
  CompControl& components = CoreEngine::Instance()->GetCompControl();
  components.RegisterComp(Listener::kCompID, &sListener);
  components.RegisterComp(MediaPlayer::kCompID, &sMediaPlayer);
  components.RegisterComp(SoundPlayer2D::kCompID, &sSoundPlayer2D);
  components.RegisterComp(SoundPlayer3D::kCompID, &sSoundPlayer3D);
}

void AudioZaxel::Start() {
  // Drops an end signalled before this start, which would otherwise skip a song in the first
  // update.
  gStreamEnded = false;
  ReadConfig();
  InitFMOD();
  // A reserved channel is not picked for FSOUND_FREE, so effects cannot take the music's channel.
  // The library must be initialised first.
  FSOUND_SetReserved(kMusicChannel, true);
  FSOUND_Update();
}

void AudioZaxel::ReadConfig() {
  XMLReader reader;
  reader.Open(kConfigFile);
  reader.Serialize(mConfig);
  reader.Close();
}

// Output, driver and mixer have to be chosen before FSOUND_Init. A library that is too old or a
// driver that cannot be set throws, but a failed FSOUND_Init is only printed and the program goes
// on without sound.
void AudioZaxel::InitFMOD() {
  Console& console = GetConsole();
  if (FSOUND_GetVersion() < kRequiredVersion) {
    throw ZException("Error: You are using the wrong DLL version!", kErrorSource);
  }
  FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
  for (int driver = 0; driver < FSOUND_GetNumDrivers(); ++driver) {
    const char* name = FSOUND_GetDriverName(driver);
    console << "Driver ";
    console << (name ? name : "");
  }
  if (mConfig.DriverNum >= FSOUND_GetNumDrivers()) console << "No available Sound Driver";
  unsigned caps = 0;
  FSOUND_GetDriverCaps(mConfig.DriverNum, &caps);
  if (!(caps & FSOUND_CAPS_HARDWARE)) {
    console << "No 3D Sound support, 3D sounds disabled (Commented Out)";
  }
  if (!FSOUND_SetDriver(mConfig.DriverNum)) {
    throw ZException("Error :  Setting Audio Driver ", kErrorSource);
  }
  FSOUND_SetMixer(FSOUND_MIXER_AUTODETECT);
  if (!FSOUND_Init(kMixRate, kChannelCount, 0)) console << "Error Initializing FMOD, Sound Disabled.";
  ApplyVolumesAnd3D();
}

void AudioZaxel::ApplyVolumesAnd3D() {
  mConfig.SoundVolume = ClampVolume(mConfig.SoundVolume);
  FSOUND_SetSFXMasterVolume(mConfig.SoundVolume);
  FSOUND_SetVolumeAbsolute(kMusicChannel, mConfig.MusicVolume);
  mConfig.MusicVolume = ClampVolume(mConfig.MusicVolume);
  // Set after the clamp, so this is the music volume that remains.
  FSOUND_SetVolumeAbsolute(kMusicChannel, mConfig.MusicVolume);
  FSOUND_3D_SetDistanceFactor(mConfig.UnitDistance);
  FSOUND_3D_SetRolloffFactor(mConfig.RollOff);
  FSOUND_3D_SetMinMaxDistance(FSOUND_ALL, mConfig.MinVolumeDist, kMaxSoundDistance);
}

void AudioZaxel::ShutDown() {
  mPlayers.clear();
  // The loops' channels close with the library.
  mTimedLoops.clear();
  FreeAll();
  FSOUND_Close();
}

void AudioZaxel::Reset() {
  // Channels are stopped first, so none still plays a sample that FreeAll releases.
  FSOUND_StopSound(FSOUND_ALL);
  FreeAll();
}

// Keeps the library open and the sounds loaded. Volumes and 3D factors apply at once, but a
// changed DriverNum waits for the next Start.
void AudioZaxel::Reload() {
  FSOUND_StopSound(FSOUND_ALL);
  ReadConfig();
  ApplyVolumesAnd3D();
}

void AudioZaxel::SetSoundVolume(int volume) {
  mConfig.SoundVolume = ClampVolume(volume);
  FSOUND_SetSFXMasterVolume(mConfig.SoundVolume);
  // An absolute volume is not scaled by the effects master volume; setting it again afterwards
  // keeps the music at its own level.
  FSOUND_SetVolumeAbsolute(kMusicChannel, mConfig.MusicVolume);
}

void AudioZaxel::SetMusicVolume(int volume) {
  mConfig.MusicVolume = ClampVolume(volume);
  FSOUND_SetVolumeAbsolute(kMusicChannel, mConfig.MusicVolume);
}

void AudioZaxel::Update() {
  UpdateListener();
  for (SoundPlayer3D* player : mPlayers) Update3DSounds(*player);
  CoreEngine* core = CoreEngine::Instance();
  float frameTime = core ? static_cast<float>(core->GetFrameTimer().GetFrameTime()) : 0.0f;
  UpdateTimedLoops(frameTime);
  HandleStreamEnd();
  // Comes last because FMOD applies the 3D positions set above in its update.
  FSOUND_Update();
}

void AudioZaxel::Update3DSounds(SoundPlayer3D& player) {
  Vector3 position, velocity;
  // The owner's motion is read once and shared by the sounds of this player.
  player.GetOwnerMotion(&position, &velocity);
  const Floats3 where(position), motion(velocity);
  player.ForEachSound([&](SoundDef& sound) {
    if (!IsPlaying(sound)) return;
    if (!FSOUND_3D_SetAttributes(sound.PlayingChannel, where.value, motion.value)) {
      GetConsole() << "ERROR: Updating 3D Sound Position";
    }
  });
}

void AudioZaxel::UpdateTimedLoops(float frameTime) {
  for (auto loop = mTimedLoops.begin(); loop != mTimedLoops.end();) {
    // A duration of 1.0 with frames of 0.4 leaves 0.6, then 0.2, then -0.2, so the loop stops in
    // the third frame.
    loop->LoopDuration -= frameTime;
    if (loop->LoopDuration > 0.0f) {
      ++loop;
      continue;
    }
    // The channel may have passed to another sound since, and that one must not be cut off.
    if (IsPlaying(*loop)) FSOUND_StopSound(loop->PlayingChannel);
    loop = mTimedLoops.erase(loop);
  }
}

void AudioZaxel::HandleStreamEnd() {
  // The exchange reads and clears in one step, so an end signalled in between is not lost. It runs
  // before the player test, so the flag is cleared even when no player is registered.
  if (!gStreamEnded.exchange(false) || !mMediaPlayer) return;
  MediaPlayer* player = mMediaPlayer;
  if (player->AutoAdvances()) player->NextSong();
  if (player->UsesCallback()) {
    if (Cog* owner = player->GetOwner()) owner->CallFunction("MediaPlayerCallback");
  }
}

// Called by FMOD outside the game's update, so it touches nothing but the atomic flag;
// HandleStreamEnd does the rest.
signed char AudioZaxel::StreamEndCallback(FSOUND_STREAM*, void*, int, void*) {
  gStreamEnded = true;
  return 0;
}

void AudioZaxel::RegisterPlayer(SoundPlayer3D* player) { mPlayers.push_back(player); }

void AudioZaxel::UnregisterPlayer(SoundPlayer3D* player) {
  mPlayers.erase(std::remove(mPlayers.begin(), mPlayers.end(), player), mPlayers.end());
}

// The first listener keeps the role until ClearListener is called for it. Setting it again
// succeeds, while another one, or null, is refused.
bool AudioZaxel::SetListener(Listener* listener) {
  if (listener == mListener) return true;
  if (mListener) {
    // The listener in use stays, but no longer reads as active.
    mListener->SetActive(false);
    return false;
  }
  if (!listener) return true;
  listener->SetActive(true);
  mListener = listener;
  // Starts the motion at the listener's own place, so the first velocity is not measured from the
  // origin.
  mListenerPrevious = PositionOf(listener);
  return true;
}

void AudioZaxel::ClearListener(Listener* listener) {
  if (mListener == listener) mListener = nullptr;
}

void AudioZaxel::UpdateListener() {
  if (!mListener) return;
  Vector3 current = PositionOf(mListener);
  double elapsed = mListenerClock.UpdateElapsed();
  Vector3 velocity;
  // Velocity is the distance moved over the time taken: 3 units in 0.5 gives 6. Without elapsed
  // time it stays zero, which avoids a division by zero.
  if (elapsed > 0.0) velocity = (current - mListenerPrevious) / static_cast<float>(elapsed);
  const Floats3 position(mListenerPrevious), motion(velocity);
  // The ear always faces +z with +y up.
  FSOUND_3D_Listener_SetAttributes(position.value, motion.value, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  mListenerClock.Reset();
  mListenerPrevious = current;
}

void AudioZaxel::UseListenerClock(CounterSource counter) { mListenerClock = Timer(counter); }

// The first player to register holds the place until it unregisters; the result tells a caller
// whether it is the one.
bool AudioZaxel::RegisterMediaPlayer(MediaPlayer* player) {
  if (!mMediaPlayer) mMediaPlayer = player;
  return mMediaPlayer == player;
}

void AudioZaxel::UnregisterMediaPlayer(MediaPlayer* player) {
  if (mMediaPlayer == player) mMediaPlayer = nullptr;
}

void AudioZaxel::LoadMusic(const SoundDef& sound) {
  LoadSound(sound);
  if (!mMediaPlayer || !mMediaPlayer->UsesCallback()) return;
  auto entry = mSoundTable.find(sound.SoundFilename);
  if (entry != mSoundTable.end() && entry->second.stream) {
    mSongsFailedInARow = 0;
    FSOUND_Stream_SetEndCallback(entry->second.stream, &AudioZaxel::StreamEndCallback, nullptr);
    return;
  }
  // A song that does not open ends as it starts: the next update moves on
  // as at any song's end, until each song of the folder has failed in turn.
  // Without sound no song opens, and there is nothing to move on to.
  if (FSOUND_GetError() == FMOD_ERR_UNINITIALIZED) return;
  // With three songs that all fail, the first two failures raise the flag and the third does not,
  // which ends the chain. A song that opens sets the count back to zero.
  if (++mSongsFailedInARow < mMediaPlayer->GetSongs().size()) gStreamEnded = true;
}
