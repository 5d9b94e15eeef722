// The game's network data: the controller's stream and the advert file.

#include <gtest/gtest.h>
#include <unistd.h>

#include "Network/NetAdvertise.h"
#include "Network/NetController.h"
#include "network/support/NetTestSupport.h"
#include "zaxel/CoreEngine.h"

namespace {

// Runs in the data folder, as the game runs in its staged copy.
class InDataFolder {
 public:
  // getcwd allocates the buffer itself when given null, so it is copied and then freed. If it
  // fails, "." stands in, and the destructor then stays where it is.
  InDataFolder() {
    char* current = getcwd(nullptr, 0);
    mPrevious = current ? current : ".";
    free(current);
    EXPECT_EQ(chdir(QV_DATA_DIR), 0);
  }
  // Tests share one process, so the folder must be put back for those that follow.
  ~InDataFolder() { EXPECT_EQ(chdir(mPrevious.c_str()), 0); }

 private:
  std::string mPrevious;
};

TEST(NetworkDataTest, TheControllersStreamMakesAControllerThatServesAndSearches) {
  test::NetHost net;
  InDataFolder folder;
  // The path is relative, so it is found only while `folder` is alive.
  net.host.core->GetStreamLoader().Load("Data/NetController.xml");
  NetController* controller = net.Network().FindNetController();
  ASSERT_NE(controller, nullptr);
  NetAdvertise* advertiser = controller->GetAdvertiser();
  ASSERT_NE(advertiser, nullptr);
  EXPECT_EQ(controller->GetUDP().GetReceiveCallback(), "RecvCallback");
  EXPECT_TRUE(controller->GetUDP().HoldsPort());
  EXPECT_TRUE(controller->GetTCP().HoldsPort());
  EXPECT_TRUE(advertiser->GetSocket().HoldsPort());
  // Loading the stream claims the advertiser's port but does not start it listening; StartSearch
  // does that below.
  EXPECT_FALSE(advertiser->GetSocket().IsReceiving());
  EXPECT_EQ(advertiser->GetSocket().GetReceiveCallback(), "RecvCallback");

  controller->StartServer(1);
  EXPECT_NE(net.sockets.FindBound(controller->GetTCP().GetPort(), true), winsock::INVALID_SOCKET);
  EXPECT_TRUE(controller->GetUDP().IsReceiving());
  // The search starts on a controller that is already serving.
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  EXPECT_TRUE(advertiser->GetSocket().IsReceiving());
}

}  // namespace
