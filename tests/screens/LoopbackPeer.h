#pragma once
// A test peer: a plain POSIX UDP socket on one loopback address (the
// platform's sockets would bind the test address instead), for what a game
// machine sends its peers.

#include <string>

class LoopbackPeer {
 public:
  LoopbackPeer(const std::string& address, int port);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  bool IsBound() const { return mBound; }
  // Every datagram that arrives until none has for that long.
  std::string Received(int milliseconds);

 private:
  int mSocket = -1;
  bool mBound = false;
};
