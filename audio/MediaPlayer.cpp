/*
 * Plays the songs of one folder through a single stream definition, mStream, whose file name
 * changes from song to song. SetOwner claims the audio module's slot and fills the song list; the
 * playback calls then depend on mActive. A song change releases the old stream, moves mCurrentSong
 * and ends in StartCurrentSong, which selects, loads and plays. The release has to come first,
 * because selecting overwrites the file name that identifies the old stream.
 */
#include "audio/MediaPlayer.h"

#include "audio/AudioZaxel.h"
#include "platform/win32/Win32.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"
#include "zaxel/ZaxelMath.h"

namespace {

constexpr int32_t kStreamPriority = 255;
const char kSongPattern[] = "*.mp3";
const char kNoSongs[] = "No MP3s in Music Folder!";

}  // namespace

MediaPlayer::MediaPlayer() {
  mStream.DefaultChannel = kMusicChannel;
  mStream.IsStream = true;
  mStream.DefaultPriority = kStreamPriority;
}

MediaPlayer::~MediaPlayer() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (mActive && audio) {
    audio->ReleaseSound(mStream);
    audio->UnregisterMediaPlayer(this);
  }
  mSongs.clear();
}

template <class A>
void MediaPlayer::Fields(A& a) {
  a("FolderName", mFolderName);
  a("AutoAdvance", mAutoAdvance);
  // The stored starting number is the live index, so a player written during its third song starts
  // there when read back. It may be out of range for the folder found later; SelectSong wraps it.
  a("StartingSongNumber", mCurrentSong);
  a("UseCallback", mUseCallback);
}

void MediaPlayer::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void MediaPlayer::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void MediaPlayer::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void MediaPlayer::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void MediaPlayer::SetOwner(Cog* owner) {
  mOwner = owner;
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!audio) return;
  mActive = audio->RegisterMediaPlayer(this);
  if (!mActive) {
    // The slot belongs to another player: this one stays silent.
    GetConsole() << "Multiple Media Players attempted to be Created";
    return;
  }
  ScanFolder();
  // A player without songs gives the slot back at once and ignores later playback calls.
  if (mSongs.empty()) {
    mActive = false;
    audio->UnregisterMediaPlayer(this);
  }
}

void MediaPlayer::ScanFolder() {
  mSongs.clear();
  win32::WIN32_FIND_DATAA found;
  // The pattern is appended directly, so the folder name must end with its own separator. Songs
  // keep the order in which the search returns them.
  win32::HANDLE search = win32::FindFirstFileA((mFolderName + kSongPattern).c_str(), &found);
  // The search also fails this way when the folder exists but no file matches the pattern.
  if (search == reinterpret_cast<win32::HANDLE>(win32::INVALID_HANDLE_VALUE)) {
    GetConsole() << "Invalid Music Folder";
    return;
  }
  do {
    mSongs.emplace_back(found.cFileName);
  } while (win32::FindNextFileA(search, &found));
  // FindNextFileA returns zero both at the end and on an error, and the last error tells them
  // apart. It has to be read before FindClose, which may change it.
  if (win32::GetLastError() != win32::ERROR_NO_MORE_FILES) {
    GetConsole() << "Error Reading from Music Folder";
  }
  win32::FindClose(search);
}

// Works on the caller's index, so the wrapped value is kept. With 5 songs, stepping on from 4
// gives 5, which becomes 0; stepping back from 0 gives -1, whose remainder is -1, and adding 5
// makes it 4. If no songs are found, the index and the file name stay as they were.
void MediaPlayer::SelectSong(int32_t& index) {
  if (!mActive) return;
  if (mSongs.empty()) ScanFolder();
  if (mSongs.empty()) return;
  const int32_t count = static_cast<int32_t>(mSongs.size());
  index %= count;
  if (index < 0) index += count;
  mStream.SoundFilename = mFolderName + mSongs[static_cast<size_t>(index)];
}

// Callers check for the audio module first, since it is used here without a test.
void MediaPlayer::StartCurrentSong() {
  AudioZaxel* audio = AudioZaxel::Instance();
  SelectSong(mCurrentSong);
  audio->LoadMusic(mStream);
  // A song that did not open has said so; playing it would only fail again.
  if (audio->GetSample(mStream)) audio->Play(mStream);
}

void MediaPlayer::Play() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  if (mPaused) {
    // Pause stopped the stream but kept its reference, so no second load is needed here.
    audio->Play(mStream);
    mPaused = false;
    return;
  }
  StartCurrentSong();
}

void MediaPlayer::Pause() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  audio->StopSound(mStream);
  mPaused = true;
}

void MediaPlayer::Stop() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  // Unlike Pause, this gives up the stream's reference. The song index stays, so the next Play
  // loads the same song again.
  audio->ReleaseSound(mStream);
  mPaused = false;
}

void MediaPlayer::NextSong() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  if (mRandomOrder) {
    RandomSong();
    return;
  }
  audio->ReleaseSound(mStream);
  ++mCurrentSong;
  StartCurrentSong();
}

void MediaPlayer::PrevSong() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  if (mRandomOrder) {
    RandomSong();
    return;
  }
  audio->ReleaseSound(mStream);
  --mCurrentSong;
  StartCurrentSong();
}

void MediaPlayer::RandomSong() {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  // The song playing now goes first, or its stream would stay open for good.
  audio->ReleaseSound(mStream);
  // SelectSong wraps the result, so an index equal to the song count would become 0.
  mCurrentSong = RandomInt(0, static_cast<int>(mSongs.size()));
  StartCurrentSong();
}

void MediaPlayer::ChangeFolder(const std::string& folder) {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return;
  mFolderName = folder;
  // mCurrentSong is kept and wrapped to the new list at the next selection. Until then mStream
  // still names the old folder's file, so the next song change releases the right stream.
  ScanFolder();
  if (mSongs.empty()) {
    mActive = false;
    audio->UnregisterMediaPlayer(this);
  }
}

int MediaPlayer::GetSongLength() const {
  AudioZaxel* audio = AudioZaxel::Instance();
  return mActive && audio ? audio->GetSoundLength(mStream) : 0;
}

int MediaPlayer::GetSongTime() const {
  AudioZaxel* audio = AudioZaxel::Instance();
  return mActive && audio ? audio->GetSoundTime(mStream) : 0;
}

std::string MediaPlayer::GetSongName() const {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!mActive || !audio) return kNoSongs;
  // Before the first song plays (or after Stop) no stream is open, and the
  // module would name none: the player still has a song to offer, the one
  // Play would start.
  if (!audio->GetSample(mStream) && !mSongs.empty()) {
    const int32_t count = static_cast<int32_t>(mSongs.size());
    // The same wrapping as in SelectSong, done on a copy because a query must not move the current
    // song: with 5 songs, -1 gives (-1 + 5) % 5 = 4.
    const int32_t index = ((mCurrentSong % count) + count) % count;
    return mSongs[static_cast<size_t>(index)];
  }
  return audio->GetSoundName(mStream);
}
