/*
 * Binds a UDP socket to the given address and joins the datagrams that reach it into one string,
 * with nothing between them.
 */
#include "screens/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackPeer::LoopbackPeer(const std::string& address, int port) : mSocket(socket(AF_INET, SOCK_DGRAM, 0)) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<uint16_t>(port));
  mBound = mSocket >= 0 && inet_pton(AF_INET, address.c_str(), &local.sin_addr) == 1 &&
           bind(mSocket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
}

LoopbackPeer::~LoopbackPeer() {
  if (mSocket >= 0) close(mSocket);
}

std::string LoopbackPeer::Received(int milliseconds) {
  std::string all;
  pollfd wait{mSocket, POLLIN, 0};
  // The wait starts afresh after each datagram, so steady traffic prolongs it; an unbound peer
  // returns an empty string at once.
  while (mBound && poll(&wait, 1, milliseconds) > 0) {
    char buffer[2048];
    const ssize_t size = recv(mSocket, buffer, sizeof(buffer), 0);
    if (size > 0) all.append(buffer, static_cast<size_t>(size));
  }
  return all;
}
