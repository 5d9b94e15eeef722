#pragma once
// One unit of network traffic: the 22-byte wire header, the payload, and
// (in memory only) where the message goes and where it came from.
//
// Wire header, packed, little-endian:
//   0 mAck (i32)  4 mReliable (u8)  5 mSystem (u8)  6 mId (i32)
//   10 mSize (u32)  14 mSeq (i32)  18 mTime (u32)  22 payload (mSize bytes)

#include <cstdint>

#include "Network/NetAddress.h"
#include "Network/NetBuffer.h"

// Message ids; the system ids are negative.
enum NetMessageId : int32_t {
  kNetPing = -10,
  kNetPingAnswer = -11,
  kNetFunctionCall = 50,
  kNetUpdateRequest = 75,
  kNetObjectUpdate = 85,
  kNetAdvert = 150,
  kNetConnectionInfo = 250,
};

class NetMessage {
 public:
  static constexpr uint32_t kHeaderSize = 22;
  static constexpr uint32_t kMaxPayload = 490;
  // The receive buffer of a socket: one whole message.
  static constexpr uint32_t kMaxMessageSize = kHeaderSize + kMaxPayload;

  NetMessage() { Reset(); }

  // Both addresses IPv4 with address 0, sizes and ids 0, mAck and mSeq -1,
  // mSystem 1, payload empty.
  void Reset();
  void ClearPayload();
  bool AppendBytes(const void* bytes, uint32_t count);
  bool AppendBuffer(const NetBuffer& buffer);
  // Header and payload into an empty buffer; fails when mSize exceeds the
  // payload's length.
  bool Serialize(NetBuffer& out) const;
  // Reads the header fields from the buffer's read position; fails at the
  // first field that would pass its length.
  bool Parse(NetBuffer& in);

  SocketAddress mAddress;
  SocketAddress mSource;
  uint32_t mSize = 0;
  int32_t mId = 0;
  uint8_t mReliable = 0;
  int32_t mAck = -1;
  uint32_t mTime = 0;
  int32_t mSeq = -1;
  uint8_t mSystem = 1;
  NetBuffer mPayload;
  // On a received message: the port it was really sent from (network byte
  // order), before mSource takes the local port.
  uint16_t mSenderPort = 0;
  // On a received message: its sender had a peer record when it arrived, so
  // it went through the reliability checks.
  bool mFromPeer = false;
  // On a sent reliable message: when it was first sent (a resend stamps
  // mTime anew), in the network module's running milliseconds.
  uint32_t mFirstSent = 0;
};
