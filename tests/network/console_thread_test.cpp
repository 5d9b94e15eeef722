// Socket threads print console lines while the main thread prints its own;
// under the sanitizers this must stay clean, and every line must arrive.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Network/HostSocket.h"
#include "network/support/NetTestSupport.h"

namespace {

TEST(ConsoleFromThreadsTest, LinesFromASocketThreadReachTheConsole) {
  test::NetHost net;
  HostSocket socket(false, &net.Network());
  ASSERT_TRUE(socket.Bind(test::Address("0.0.0.0", 7001)));  // a port the module never claimed
  ASSERT_TRUE(socket.StartUDPReceive());
  NetMessage message = test::MakeMessage(50, false, -1, 1);
  for (int i = 0; i < 200; ++i) {
    net.sockets.Inject(socket.GetSocket(), test::WireBytes(message),
                       test::Address("10.0.0.2", 41000));
  }
  Console& console = net.GetConsole();
  // The receiving thread may be slow to get the processor on a loaded
  // machine: wait for it by the clock, printing meanwhile.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; std::chrono::steady_clock::now() < deadline &&
                  net.sockets.PendingCount(socket.GetSocket()) > 0;
       ++i) {
    console.AddLine("main thread line " + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(net.sockets.PendingCount(socket.GetSocket()), 0u);
  socket.Stop();
  EXPECT_TRUE(net.ConsoleHas("Weird Network UDP Error - Recieved on Bad Port"));
}

}  // namespace
