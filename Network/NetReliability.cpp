// Reliable delivery and ping: per peer, reliable messages are numbered,
// acknowledged by the mAck of every message going back, resent when
// unconfirmed and delivered exactly once and in order; unreliable ones only
// when newer than everything seen from that peer.

#include <algorithm>

#include "Network/NamedMutexLock.h"
#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "zaxel/Console.h"

namespace {

int32_t Next(int32_t number) { return static_cast<int32_t>(static_cast<uint32_t>(number) + 1u); }

void RaiseNewestTime(PeerRecord& record, uint32_t time) {
  record.newestTime = std::max(record.newestTime, static_cast<int32_t>(time));
}

}  // namespace

PeerRecord* NetworkZaxel::AddPeer(const SocketAddress& address) {
  NamedMutexLock lock(kRecvMutexName);
  return &mPeers[AddressKey(address)];
}

void NetworkZaxel::RemovePeer(const SocketAddress& address) {
  NamedMutexLock lock(kRecvMutexName);
  mPeers.erase(AddressKey(address));
}

void NetworkZaxel::SetPacketLoss(uint8_t on, float rate) {
  NamedMutexLock lock(kRecvMutexName);
  mLossOn = on;
  mLossRate = rate;
}

bool NetworkZaxel::SendThroughPort(const NetMessage& message, bool atFront) {
  auto found = mUDPPorts.find(PortOf(message.mAddress));
  if (found == mUDPPorts.end()) return false;
  HostSocket& sending = *found->second.sending;
  if (atFront) {
    sending.EnqueueFront(message);
  } else {
    sending.Enqueue(message);
  }
  sending.SendPending();
  return true;
}

bool NetworkZaxel::SendUDP(NetMessage& message) {
  NamedMutexLock lock(kRecvMutexName);
  if (message.mSize > NetMessage::kMaxPayload) return false;
  if (!mUDPPorts.count(PortOf(message.mAddress))) return false;
  PeerRecord* record = nullptr;
  if (message.mReliable) {
    auto found = mPeers.find(AddressKey(message.mAddress));
    if (found == mPeers.end()) return false;
    record = &found->second;
    message.mAck = record->lastInOrder;
    record->lastSent = Next(record->lastSent);
    message.mSeq = record->lastSent;
  }
  message.mTime = SampleNow();
  message.mFirstSent = mRunningMs;
  message.mSystem = 0;
  if (record) record->unconfirmed.push_back(message);
  if (mLossOn && mRandomDraw() < mLossRate) return true;  // resent like a lost one
  SendThroughPort(message, false);
  return true;
}

void NetworkZaxel::SetDeliveredInOrder(const SocketAddress& address, int32_t seq) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mPeers.find(AddressKey(address));
  if (found == mPeers.end() || seq <= found->second.lastInOrder) return;
  found->second.lastInOrder = seq;
}

size_t NetworkZaxel::HeldCount(uint32_t address) const {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mPeers.find(address);
  return found == mPeers.end() ? 0 : found->second.outOfOrder.size();
}

// An acknowledgement above what was sent to the peer is ignored: it would
// drop messages that have not arrived from the resend list.
void NetworkZaxel::TakeAcknowledgement(PeerRecord& record, int32_t ack, bool raiseOnly) {
  if (ack < -1 || ack > record.lastSent) return;
  if (!raiseOnly || ack > record.peerAck) record.peerAck = ack;
}

void NetworkZaxel::AddRecvMessage(NetMessage& message, bool fromTCP) {
  NamedMutexLock lock(kRecvMutexName);
  if (message.mSystem != 0) {
    if (message.mId == kNetPingAnswer) {
      OnPingAnswer(message);
    } else if (message.mId == kNetPing) {
      AnswerPing(message);
    }
    return;
  }
  auto found = mPeers.find(AddressKey(message.mSource));
  message.mFromPeer = found != mPeers.end();
  if (found == mPeers.end()) {
    DispatchToPort(message, fromTCP);
    return;
  }
  PeerRecord& record = found->second;
  TakeAcknowledgement(record, message.mAck, true);
  if (!message.mReliable) {
    if (static_cast<int32_t>(message.mTime) <= record.newestTime) return;
    record.newestTime = static_cast<int32_t>(message.mTime);
    DispatchToPort(message, fromTCP);
    return;
  }
  DeliverReliable(record, message);
}

void NetworkZaxel::DeliverReliable(PeerRecord& record, NetMessage& message) {
  int64_t expected = static_cast<int64_t>(record.lastInOrder) + 1;
  if (message.mSeq < expected) return;  // a duplicate
  if (message.mSeq > expected) {
    HoldOutOfOrder(record, message);
    return;
  }
  // A message its port has no room for is not taken: unacknowledged, it
  // comes again with the sender's next resend.
  if (!PortHasRoom(message)) return;
  DispatchToPort(message, false);
  record.lastInOrder = message.mSeq;
  RaiseNewestTime(record, message.mTime);
  while (!record.outOfOrder.empty()) {
    NetMessage& front = record.outOfOrder.front();
    if (front.mSeq == Next(record.lastInOrder) && record.lastInOrder != INT32_MAX) {
      if (!PortHasRoom(front)) break;
      DispatchToPort(front, false);
      record.lastInOrder = front.mSeq;
      RaiseNewestTime(record, front.mTime);
    } else if (front.mSeq > record.lastInOrder) {
      break;
    }
    record.outOfOrder.erase(record.outOfOrder.begin());
  }
}

// Ascending numbers, one copy of each, and no further ahead than the window.
void NetworkZaxel::HoldOutOfOrder(PeerRecord& record, const NetMessage& message) {
  if (static_cast<int64_t>(message.mSeq) - record.lastInOrder > kOutOfOrderWindow) return;
  auto position =
      std::lower_bound(record.outOfOrder.begin(), record.outOfOrder.end(), message.mSeq,
                       [](const NetMessage& held, int32_t seq) { return held.mSeq < seq; });
  if (position != record.outOfOrder.end() && position->mSeq == message.mSeq) return;
  record.outOfOrder.insert(position, message);
}

bool NetworkZaxel::PortHasRoom(const NetMessage& message) const {
  auto found = mUDPPorts.find(PortOf(message.mSource));
  return found == mUDPPorts.end() || found->second.received.size() < kMaxQueuedPerPort;
}

// A peer that has crashed, been cut off or will not answer would have its
// unconfirmed list grow for as long as the game sends to it. The age is
// that of the first send (resends restamp mTime), on the running clock.
void NetworkZaxel::DropSilentPeers() {
  uint32_t now = mRunningMs;
  std::vector<uint32_t> silent;
  for (const auto& [address, record] : mPeers) {
    if (record.unconfirmed.empty()) continue;
    if (record.unconfirmed.size() > kMaxUnconfirmed ||
        now - record.unconfirmed.front().mFirstSent > kUnconfirmedAgeLimitMs) {
      silent.push_back(address);
    }
  }
  for (uint32_t address : silent) {
    GetConsole() << "Peer " + AddressText(address) + " stopped acknowledging";
    mPeers.erase(address);
    if (mNetCont) mNetCont->OnPeerLost(address);
  }
}

void NetworkZaxel::Resend(const SocketAddress& address, int maximum) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mPeers.find(AddressKey(address));
  if (found == mPeers.end()) return;
  PeerRecord& record = found->second;
  int resent = 0;
  for (NetMessage& entry : record.unconfirmed) {
    if (resent >= maximum) break;
    if (entry.mSeq <= record.peerAck) continue;
    entry.mAck = record.lastInOrder;
    uint32_t now = SampleNow();
    if (now - entry.mTime > kResendAgeMs) {
      entry.mTime = now;
      SendThroughPort(entry, false);
      ++resent;
    }
  }
}

void NetworkZaxel::SendPing(const SocketAddress& address) {
  NamedMutexLock lock(kRecvMutexName);
  NetMessage ping;
  ping.mTime = Now();
  ping.mAddress = address;
  ping.mId = kNetPing;
  ping.mSystem = 1;
  ping.mReliable = 0;
  auto found = mPeers.find(AddressKey(address));
  ping.mAck = found == mPeers.end() ? -1 : found->second.lastInOrder;
  SendThroughPort(ping, true);
}

// On the receiving thread.
void NetworkZaxel::AnswerPing(const NetMessage& ping) {
  NamedMutexLock lock(kRecvMutexName);
  NetMessage answer;
  answer.mTime = ping.mTime;
  answer.mAddress = ping.mSource;
  answer.mId = kNetPingAnswer;
  answer.mSystem = 1;
  answer.mReliable = 0;
  auto found = mPeers.find(AddressKey(ping.mSource));
  if (found != mPeers.end()) {
    answer.mAck = found->second.lastInOrder;
    TakeAcknowledgement(found->second, ping.mAck, false);
  }
  SendThroughPort(answer, true);
}

// Round trips are kept for peers only, so the table stays as small as the
// peer table.
void NetworkZaxel::OnPingAnswer(const NetMessage& answer) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mPeers.find(AddressKey(answer.mSource));
  if (found == mPeers.end()) return;
  TakeAcknowledgement(found->second, answer.mAck, false);
  mRoundTrips[AddressKey(answer.mSource)] = Now() - answer.mTime;
}

bool NetworkZaxel::IsOwnDatagram(const NetMessage& message) const {
  NamedMutexLock lock(kRecvMutexName);
  uint32_t sender = AddressKey(message.mSource);
  for (const auto& [port, entry] : mUDPPorts) {
    SocketAddress local = entry.sending->GetLocalAddress();
    if (local.sin_port == 0 || local.sin_port != message.mSenderPort) continue;
    uint32_t localAddress = AddressKey(local);
    if (localAddress == sender ||
        (localAddress == winsock::INADDR_ANY && winsock::IsLocalAddress(sender))) {
      return true;
    }
  }
  return false;
}
