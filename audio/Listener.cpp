/*
 * Offers its owner as the ear of 3D sound and withdraws the offer on destruction. The streamed
 * flag works first as a request and then as a result: when read as true it makes SetOwner call
 * Activate, which overwrites it with the audio module's answer.
 */
#include "audio/Listener.h"

#include "audio/AudioZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

Listener::~Listener() {
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->ClearListener(this);
}

template <class A>
void Listener::Fields(A& a) {
  a("IsActive", mIsActive);
}

void Listener::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void Listener::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Listener::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void Listener::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void Listener::SetOwner(Cog* owner) {
  mOwner = owner;
  if (mIsActive) Activate();
}

const char* Listener::GetTypeName() const { return mIsActive ? "Listener 1" : "Listener 0"; }

void Listener::Activate() {
  AudioZaxel* audio = AudioZaxel::Instance();
  // Without an audio module the flag drops to false.
  mIsActive = audio && audio->SetListener(this);
}
