// The menu controller's operations on the game set-up screen: the player
// rows, the option texts, the map picture and the chat.

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "Network/UDPSocketComp.h"
#include "logic/LogicZaxel.h"
#include "logic/screens/MenuController.h"
#include "logic/screens/SetupScreens.h"
#include "zaxel/Console.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr int32_t kColourMarkerBase = 48;
// What a line may carry over the network: a 20-byte text field.
constexpr size_t kChatLineLength = 19;

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }

std::string Number(float value) { return FormatReal(value); }

// A line from another machine is cut to what a parameter's text field
// holds, and control characters (line feeds among them) become spaces so
// that one line stays one line.
std::string CleanChatLine(std::string line) {
  if (line.size() > kChatLineLength) line.resize(kChatLineLength);
  for (char& c : line) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7f) c = ' ';
  }
  return line;
}

}  // namespace

void MenuController::SetPlayerSlot(int32_t slot, const std::string& name, int32_t queenIcon,
                                   const Color& colour) {
  Record("SetPlayerSlot " + std::to_string(slot) + " " + name + "|" + std::to_string(queenIcon) + " " +
         Number(colour.r) + " " + Number(colour.g) + " " + Number(colour.b) + " " + Number(colour.a));
  if (!mGameSetupWindow) return;
  if (slot < 0 || slot >= static_cast<int32_t>(PlayersScreen::kRows)) {
    GetConsole().AddLine("SetPlayerSlot: no row " + std::to_string(slot));
    return;
  }
  PlayerSlot& row = mGameSetupWindow->mPlayers.Row(static_cast<size_t>(slot));
  row.PlayerName.Text = name;
  row.TeamColor.TexColor = colour;
  row.TeamColor.SetIcon(kColourMarkerBase + slot);
  row.StartQueen.Icon = queenIcon;
}

void MenuController::SetConfigText(int32_t option, const std::string& text) {
  Record("SetConfigText " + std::to_string(option) + " " + text);
  if (!mGameSetupWindow) return;
  GameOptions& game = mGameSetupWindow->mGameOptions;
  MapOptions& map = mGameSetupWindow->mMapOptions;
  TextLabel* labels[] = {&map.MapName,    &map.MapTile,   &game.GameType,
                         &game.GameSpeed, &game.GameTime, &game.StartRes};
  if (option < 0 || option >= static_cast<int32_t>(std::size(labels))) return;
  labels[option]->Text = text;
}

void MenuController::SetMinimapImage(const std::string& file) {
  Record("SetMinimapImage " + file);
  if (!mGameSetupWindow) return;
  Image& map = mGameSetupWindow->mMinimap.Map;
  map.texture.Load(file);
  map.TextureRect.right = static_cast<int32_t>(map.texture.GetWidth());
  map.TextureRect.bottom = static_cast<int32_t>(map.texture.GetHeight());
}

void MenuController::SetChatInput(const std::string& text) {
  Record("SetChatInput " + text);
  if (!mGameSetupWindow) return;
  if (mCurrentWindow == mGameSetupWindow->Name && mGameSetupWindow->mChat.visible) {
    mGameSetupWindow->mChat.EnterLine.Text = text;
  }
}

void MenuController::ClearChatInput() {
  Record("ClearChatInput");
  if (mGameSetupWindow && Logic().mInMenu) mGameSetupWindow->mChat.EnterLine.Text.clear();
}

void MenuController::NetText(std::string text) {
  Record("NetText " + text);
  if (!mGameSetupWindow) return;
  if (mCurrentWindow != mGameSetupWindow->Name || !mGameSetupWindow->mChat.visible) return;
  const std::string line = CleanChatLine(std::move(text));
  mGameSetupWindow->mChat.AddLine(line);
  // The console keeps the chat too, so a run's log shows what was said.
  GetConsole().AddLine("Chat: " + line);
  if (Logic().mServer) RelayChat(line);
}

// To every peer but the one whose line it is: its sender shows it already.
void MenuController::RelayChat(const std::string& line) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  NetController* net = network ? network->FindNetController() : nullptr;
  if (!net) return;
  const int32_t sender = net->GetCallSender();
  Param block(line);
  for (const auto& [peer, address] : net->GetUDP().GetPeers()) {
    if (static_cast<int32_t>(peer) != sender)
      net->SendFunctionTo("Menu", "NetText", block, static_cast<int32_t>(peer));
  }
}
