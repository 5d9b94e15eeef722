#include "audio/Listener.h"

#include "audio/AudioZaxel.h"
#include "zaxel/BinaryStream.h"

Listener::~Listener() {
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->ClearListener(this);
}

void Listener::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("IsActive", mIsActive);
}

void Listener::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("IsActive", mIsActive);
}

void Listener::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(static_cast<uint8_t>(mIsActive));
}

void Listener::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  uint8_t active = 0;
  stream.Read(active);
  mIsActive = active != 0;
}

void Listener::SetOwner(Cog* owner) {
  mOwner = owner;
  if (mIsActive) Activate();
}

const char* Listener::GetTypeName() const { return mIsActive ? "Listener 1" : "Listener 0"; }

void Listener::Activate() {
  AudioZaxel* audio = AudioZaxel::Instance();
  mIsActive = audio && audio->SetListener(this);
}
