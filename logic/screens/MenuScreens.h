#pragma once
// The front-end screens and the small windows over them: the main menu,
// the in-game menu, the options, the credits, the prompt and the tool-tip
// window. Each holds its widgets by value, lists them once in file order
// (Fields) and adds them to its children in drawing order.

#include <string>

#include "graphics/WidgetControls.h"
#include "graphics/WidgetDisplays.h"
#include "logic/screens/ScreenWindow.h"

class MainMenu : public ScreenWindow {
 public:
  MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  Button SingleButton;
  Button MultiButton;
  Button TutorialButton;
  Button ExitButton;
  Image Front;
};

class InGameMenu : public ScreenWindow {
 public:
  InGameMenu();
  InGameMenu(const InGameMenu&) = delete;
  InGameMenu& operator=(const InGameMenu&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  Button ResumeGame;
  Button MainMenu;
  Button ExitToWindows;
  Button Options;
};

// Of these controls the game reads only the ToolTips and Tutorial boxes
// (on "Apply"); the rest show the settings the game runs with.
class Options : public ScreenWindow {
 public:
  Options();
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  Toggle VSync;
  Toggle FullScreen;
  Toggle Shadows;
  Toggle Special;
  Toggle ToolTips;
  Toggle Tutorial;
  ProgressBar SoundVolume;
  ProgressBar MusicVolume;
  Image Sound;
  Image Music;
  TextLabel TextResolution;
  TextLabel Resolution;
  IconCell ResolutionUp;
  IconCell ResolutionDown;
  TextLabel TextDetail;
  TextLabel Detail;
  IconCell DetailUp;
  IconCell DetailDown;
  Button Cancel;
  Button Apply;
  Button ShowCredits;
};

class Credits : public ScreenWindow {
 public:
  Credits();
  Credits(const Credits&) = delete;
  Credits& operator=(const Credits&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  Image Quorvane;
  TextLabel TheTeam;
  TextLabel MemberA;
  TextLabel MemberB;
  TextLabel MemberC;
  TextLabel MemberD;
  TextLabel ThanksFL;
  Button TheseGuysAreAwesome;
};

// The main prompt (GUI/MainPrompt.xml) and the set-up's own prompt
// (GUI/GameConfigPrompt.xml).
class PromptWindow : public ScreenWindow {
 public:
  static constexpr float kNoWithYesY = 0.0703125f;
  static constexpr float kNoAloneY = 0.045f;
  // The name "No" goes by while it stands alone: the tool tips are keyed by
  // widget name, and a lone button answers OK rather than No.
  static constexpr const char* kAloneName = "PromptOK";

  PromptWindow();
  PromptWindow(const PromptWindow&) = delete;
  PromptWindow& operator=(const PromptWindow&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  // Fills the prompt: the message, the two answers (no "Yes" when its text
  // is empty, and "No" moves up to where "Yes" was) and the number both
  // buttons send with their commands; the progress bar is hidden.
  void Setup(const std::string& message, const std::string& yesText, const std::string& noText,
             int32_t promptNumber);

  TextLabel Message;
  Button Yes;
  Button No;
  ProgressBar Progress;

 private:
  // No's name in the layout file, kept while it goes by kAloneName.
  std::string mNoName;
};

class ToolWin : public ScreenWindow {
 public:
  ToolWin();
  ToolWin(const ToolWin&) = delete;
  ToolWin& operator=(const ToolWin&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  TextLabel CommandName;
  TextLabel Key;
  TextLabel Req;
  TextLabel Des;
  IconCell ShowInfo;
};
