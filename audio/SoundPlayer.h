#pragma once
// Sound players: components that map nicknames to sound definitions, load
// their files through the audio module when they get their owner (or a new
// definition), play and stop by nickname and release their files when they
// go. SoundPlayer2D plays everything in 2D; SoundPlayer3D plays its 3D
// definitions at its owner and keeps them moving with it.

#include <cstdint>
#include <map>
#include <string>

#include "audio/SoundDef.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

class SoundPlayer : public Component {
 public:
  ~SoundPlayer() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // Both player types report this name.
  const char* GetTypeName() const override { return "Sound Player 2D"; }

  // Does nothing for a nickname the player lacks.
  virtual void Play(const std::string& nickname) = 0;
  void Stop(const std::string& nickname);

  const SoundDef* FindSound(const std::string& nickname) const;
  size_t SoundCount() const { return mSounds.size(); }
  template <class Visit>
  void ForEachSound(Visit visit) {
    for (auto& [nickname, entry] : mSounds) visit(entry.sound);
  }

 protected:
  explicit SoundPlayer(uint32_t compId) : mCompID(compId) {}
  // Inserts and loads a definition whose nickname is new; false otherwise.
  bool AddDefinition(const SoundDef& sound);
  SoundDef* FindPlayable(const std::string& nickname);
  void LoadAll();
  void ReleaseAll();

 private:
  struct Entry {
    SoundDef sound;
    bool loaded = false;  // holds a reference in the module's sound table
  };
  void Load(Entry& entry);
  void Release(Entry& entry);
  void Insert(const SoundDef& sound);

  uint32_t mCompID;
  std::map<std::string, Entry> mSounds;
};

class SoundPlayer2D : public SoundPlayer {
 public:
  static constexpr uint32_t kCompID = 20;
  SoundPlayer2D() : SoundPlayer(kCompID) {}

  void SetOwner(Cog* owner) override;
  void Play(const std::string& nickname) override;
  void AddSound(const std::string& nickname, const std::string& file, int32_t priority, int32_t channel,
                bool looping, float loopDuration, bool stream);
};

class SoundPlayer3D : public SoundPlayer {
 public:
  static constexpr uint32_t kCompID = 21;
  SoundPlayer3D() : SoundPlayer(kCompID) {}
  ~SoundPlayer3D() override;

  void SetOwner(Cog* owner) override;
  // 3D definitions at the owner's position and velocity, the others in 2D.
  void Play(const std::string& nickname) override;
  void AddSound(const std::string& nickname, const std::string& file, int32_t priority, int32_t channel,
                bool looping, float loopDuration, bool stream, bool is3D, float minDistance);
  // The owner's Position and Velocity; zero for an owner without a place.
  void GetOwnerMotion(Vector3* position, Vector3* velocity) const;
};
