/*
 * Fills, empties and converts a network message between its fields and the packed wire form, with
 * Serialize and Parse walking the header in the same order.
 */
#include "Network/NetMessage.h"

void NetMessage::Reset() {
  mAddress = MakeSocketAddress(0u, 0);
  mSource = MakeSocketAddress(0u, 0);
  mSize = 0;
  mId = 0;
  mReliable = 0;
  mAck = -1;
  mTime = 0;
  mSeq = -1;
  mSystem = 1;
  mPayload.Clear();
  mSenderPort = 0;
  mFromPeer = false;
  mFirstSent = 0;
}

void NetMessage::ClearPayload() {
  mPayload.Clear();
  mSize = 0;
}

bool NetMessage::AppendBytes(const void* bytes, uint32_t count) {
  if (!mPayload.AppendBytes(bytes, count)) return false;
  // Grows only after a successful append, so a refused one leaves the size matching the payload.
  mSize += count;
  return true;
}

bool NetMessage::AppendBuffer(const NetBuffer& buffer) {
  return AppendBytes(buffer.Data(), buffer.Length());
}

bool NetMessage::Serialize(NetBuffer& out) const {
  if (mSize > mPayload.Length()) return false;
  out.Clear();
  return out.AppendI32(mAck) && out.AppendBytes(&mReliable, 1) && out.AppendBytes(&mSystem, 1) &&
         out.AppendI32(mId) && out.AppendU32(mSize) && out.AppendI32(mSeq) &&
         out.AppendU32(mTime) && out.AppendBytes(mPayload.Data(), mSize);
}

bool NetMessage::Parse(NetBuffer& in) {
  // The payload is left unread at the buffer's position; mSize is still only the sender's claim.
  return in.ReadI32(mAck) && in.ReadByte(mReliable) && in.ReadByte(mSystem) && in.ReadI32(mId) &&
         in.ReadU32(mSize) && in.ReadI32(mSeq) && in.ReadU32(mTime);
}
