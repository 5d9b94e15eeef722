// The Network Controller's handling of received game messages. Everything
// here comes from another machine: lengths are checked, texts must end
// within the payload, and each message is taken only from the sender and
// in the role it belongs to. Game messages are taken from peers only, and
// a client's calls and update requests only within its call budget.

#include <algorithm>
#include <vector>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

void NetController::RecvCallback() {
  for (auto message = mUDP.Begin(); message != mUDP.End(); ++message) {
    HandleMessage(*message);
    mPingNow = true;
    // A called function may have reset the controller, which releases the list.
    if (!mUDP.HasReceived()) return;
  }
  mUDP.ReleaseReceived();
}

void NetController::HandleMessage(NetMessage& message) {
  if (message.mId == kNetConnectionInfo) {
    HandleConnectionInfo(message);
    return;
  }
  if (!mUDP.FindPeerByAddress(AddressKey(message.mSource))) return;
  if (!message.mFromPeer) {
    // It came before its sender was a peer (with the connection information
    // that made it one), so it skipped the reliability checks: it is filed
    // again through the new record, which takes it once and in order.
    NetworkZaxel* network = NetworkZaxel::Instance();
    if (network && message.mReliable) network->AddRecvMessage(message, false);
    return;
  }
  const bool call = message.mId == kNetFunctionCall || message.mId == kNetUpdateRequest;
  if (call && mServer && !TakeCallBudget(AddressKey(message.mSource))) return;
  switch (message.mId) {
    case kNetFunctionCall:
      HandleFunctionCall(message);
      break;
    case kNetUpdateRequest:
      HandleUpdateRequest(message);
      break;
    case kNetObjectUpdate:
      HandleObjectUpdate(message);
      break;
    default:
      break;
  }
}

bool NetController::IsFromServer(const NetMessage& message) const {
  const auto& peers = mUDP.GetPeers();
  auto server = peers.find(static_cast<uint32_t>(mServerID));
  return server != peers.end() && AddressKey(server->second) == AddressKey(message.mSource);
}

void NetController::HandleFunctionCall(NetMessage& message) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  CoreEngine* core = CoreEngine::Instance();
  if (!network || !core) return;
  if (!mServer && !IsFromServer(message)) return;
  NetBuffer& payload = message.mPayload;
  std::string channel;
  std::string function;
  uint32_t count = 0;
  uint32_t size = 0;
  if (!payload.ReadString(channel) || !payload.ReadString(function) || !payload.ReadU32(count) ||
      !payload.ReadU32(size)) {
    return;
  }
  if (size > ParamPool::kBlockSize || size > payload.Remaining()) return;
  NetDirection travelled = mServer ? NetDirection::kToServer : NetDirection::kToClients;
  if (!network->GetNetFunctions().IsAllowed(channel, function, travelled)) {
    GetConsole() << "Network call refused: " + channel + " " + function;
    return;
  }
  uint8_t bytes[ParamPool::kBlockSize];
  payload.ReadBytes(bytes, size);
  Param block = Param::FromNetwork(bytes, count, size);
  uint32_t sender = 0;
  mUDP.FindPeerByAddress(AddressKey(message.mSource), &sender);
  // The check and the handler may ask who sent the call; calls can nest.
  const int32_t outer = mCallSender;
  mCallSender = static_cast<int32_t>(sender);
  if (network->GetNetFunctions().Check(channel, function, block)) {
    core->CallFunction(channel, function, block);
  }
  mCallSender = outer;
}

// Only a client takes it, once, from the server its TCP connect reached.
void NetController::HandleConnectionInfo(NetMessage& message) {
  if (mServer || mConnected || !mHasServerAddress) return;
  if (AddressKey(message.mSource) != mServerAddress) return;
  uint32_t ownId = 0;
  uint32_t serverId = 0;
  if (!message.mPayload.ReadU32(ownId) || !message.mPayload.ReadU32(serverId)) return;
  mConnected = true;
  mOwnID = static_cast<int32_t>(ownId);
  mServerID = static_cast<int32_t>(serverId);
  mUDP.AddPeer(serverId, message.mSource);
  // This message is the server's first to us: the numbering goes on from it.
  if (NetworkZaxel* network = NetworkZaxel::Instance(); network && message.mReliable) {
    network->SetDeliveredInOrder(message.mSource, message.mSeq);
  }
  mTCP.SetConnection(serverId, message.mSource);
  Param block(ownId, serverId);
  if (CoreEngine* core = CoreEngine::Instance())
    core->CallFunction("Game", "GotConnectionInfo", block);
}

// Answered by the server, and only for objects it knows.
void NetController::HandleUpdateRequest(NetMessage& message) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  uint32_t id = 0;
  if (!mServer || !network || !message.mPayload.ReadU32(id)) return;
  if (!network->HasNetUpdate(id)) return;
  SendNetUpdateReply(network->GetNetUpdate(id), id);
}

// Taken by a client from its server only.
void NetController::HandleObjectUpdate(NetMessage& message) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  uint32_t id = 0;
  if (mServer || !network || !IsFromServer(message) || !message.mPayload.ReadU32(id)) return;
  NetBuffer update = message.mPayload.Rest();
  network->ApplyNetUpdate(update, id);
}

bool NetController::TakeCallBudget(uint32_t address) {
  CallBudget& budget = mCallBudgets[address];
  if (budget.tokens >= 1.0f) {
    budget.tokens -= 1.0f;
    return true;
  }
  ++budget.dropped;
  return false;
}

void NetController::UpdateCallBudgets(float dt) {
  // One budget for each machine that is a peer; the others' go.
  for (auto budget = mCallBudgets.begin(); budget != mCallBudgets.end();) {
    budget = mUDP.FindPeerByAddress(budget->first) ? std::next(budget) : mCallBudgets.erase(budget);
  }
  for (const auto& [id, peer] : mUDP.GetPeers()) mCallBudgets.try_emplace(AddressKey(peer));
  NetworkZaxel* network = NetworkZaxel::Instance();
  for (auto& [address, budget] : mCallBudgets) {
    const float held = network ? static_cast<float>(network->HeldCount(address)) : 0.0f;
    budget.tokens = std::min(kCallCapacity + held, budget.tokens + kCallRefillPerSecond * dt);
  }
  mCallWindowCountdown -= dt;
  if (mCallWindowCountdown > 0.0f) return;
  mCallWindowCountdown = kCallWindow;
  std::vector<uint32_t> removed;
  for (auto& [address, budget] : mCallBudgets) {
    if (budget.dropped == 0) {
      budget.windowsWithDrops = 0;
      continue;
    }
    GetConsole() << "Peer " + AddressText(address) +
                        " sent too many calls: " + std::to_string(budget.dropped) + " dropped";
    budget.dropped = 0;
    if (++budget.windowsWithDrops >= kCallWindowsToRemove) removed.push_back(address);
  }
  for (uint32_t address : removed) {
    GetConsole() << "Peer " + AddressText(address) + " removed: too many calls";
    mCallBudgets.erase(address);
    OnPeerLost(address);
  }
}
