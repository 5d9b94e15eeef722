/*
 * Builds the menu, options, credits, prompt and tool-tip windows and ties each to its XML layout.
 * A constructor hands the addresses of the member widgets to AddChild, so the screen object itself
 * stays their owner. WriteXML and ReadXML go through WriteScreen and ReadScreen, which handle the
 * Window part first and then run the screen's Fields list, so one list serves both directions. A
 * new widget therefore needs a place in both the constructor and Fields. PromptWindow alone
 * carries extra state: Setup may rename a button at run time, and its WriteXML and ReadXML allow
 * for that.
 */
#include "logic/screens/MenuScreens.h"

#include "graphics/GuiSystem.h"
#include "logic/screens/ScreenFields.h"

// ---- MainMenu ----

MainMenu::MainMenu() {
  // The list type is spelled out because the members are of different widget classes, and a bare
  // brace list could not settle on one pointer type.
  for (Widget* child :
       std::initializer_list<Widget*>{&SingleButton, &MultiButton, &TutorialButton, &ExitButton, &Front}) {
    AddChild(child);
  }
}

// The body can stay out of the header because WriteXML and ReadXML below instantiate it here; a
// use from another source file would not find it.
template <class A>
void MainMenu::Fields(A& a) {
  a("SingleButton", SingleButton);
  a("MultiButton", MultiButton);
  a("TutorialButton", TutorialButton);
  a("ExitButton", ExitButton);
  a("Front", Front);
}

void MainMenu::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void MainMenu::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- InGameMenu ----

InGameMenu::InGameMenu() {
  // Inside this class MainMenu and Options name the button members, not the screen classes of the
  // same names.
  for (Widget* child : std::initializer_list<Widget*>{&ResumeGame, &Options, &MainMenu, &ExitToWindows}) {
    AddChild(child);
  }
}

template <class A>
void InGameMenu::Fields(A& a) {
  a("ResumeGame", ResumeGame);
  a("MainMenu", MainMenu);
  a("ExitToWindows", ExitToWindows);
  a("Options", Options);
}

void InGameMenu::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void InGameMenu::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- Options ----

Options::Options() {
  // Cancel and Apply come before the resolution and detail widgets here but after them in Fields;
  // the two orders are independent.
  for (Widget* child : std::initializer_list<Widget*>{
           &VSync,        &FullScreen,     &Shadows,    &Special, &ToolTips, &Tutorial,       &SoundVolume,
           &MusicVolume,  &Sound,          &Music,      &Cancel,  &Apply,    &TextResolution, &Resolution,
           &ResolutionUp, &ResolutionDown, &TextDetail, &Detail,  &DetailUp, &DetailDown,     &ShowCredits}) {
    AddChild(child);
  }
}

template <class A>
void Options::Fields(A& a) {
  a("VSync", VSync);
  a("FullScreen", FullScreen);
  a("Shadows", Shadows);
  a("Special", Special);
  a("ToolTips", ToolTips);
  a("Tutorial", Tutorial);
  a("SoundVolume", SoundVolume);
  a("MusicVolume", MusicVolume);
  a("Sound", Sound);
  a("Music", Music);
  a("TextResolution", TextResolution);
  a("Resolution", Resolution);
  a("ResolutionUp", ResolutionUp);
  a("ResolutionDown", ResolutionDown);
  a("TextDetail", TextDetail);
  a("Detail", Detail);
  a("DetailUp", DetailUp);
  a("DetailDown", DetailDown);
  a("Cancel", Cancel);
  a("Apply", Apply);
  a("ShowCredits", ShowCredits);
}

void Options::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void Options::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- Credits ----

Credits::Credits() {
  for (Widget* child : std::initializer_list<Widget*>{&Quorvane, &TheTeam, &MemberA, &MemberB, &MemberC,
                                                      &MemberD, &ThanksFL, &TheseGuysAreAwesome}) {
    AddChild(child);
  }
}

template <class A>
void Credits::Fields(A& a) {
  a("Quorvane", Quorvane);
  a("TheTeam", TheTeam);
  a("MemberA", MemberA);
  a("MemberB", MemberB);
  a("MemberC", MemberC);
  a("MemberD", MemberD);
  a("ThanksFL", ThanksFL);
  a("TheseGuysAreAwesome", TheseGuysAreAwesome);
}

void Credits::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void Credits::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- PromptWindow ----

PromptWindow::PromptWindow() {
  for (Widget* child : std::initializer_list<Widget*>{&Progress, &Message, &Yes, &No}) AddChild(child);
}

template <class A>
void PromptWindow::Fields(A& a) {
  a("Message", Message);
  a("Yes", Yes);
  a("No", No);
  a("Progress", Progress);
}

// The layout keeps No's own name, whichever the prompt shows now.
void PromptWindow::WriteXML(XMLWriter& writer) {
  const std::string shown = No.Name;
  // An empty mNoName means that Setup has stored no name since the last read, so there is nothing
  // to put back.
  if (!mNoName.empty()) No.Name = mNoName;
  WriteScreen(writer, *this);
  No.Name = shown;
}

void PromptWindow::ReadXML(XMLReader& reader) {
  ReadScreen(reader, *this);
  // The read has just given No the file's name, so the remembered one is stale; the next Setup
  // stores the fresh one.
  mNoName.clear();
}

void PromptWindow::Setup(const std::string& message, const std::string& yesText, const std::string& noText,
                         int32_t promptNumber) {
  Progress.Hide();
  Progress.Alignment = GuiSystem::kTopLeft;
  Message.Text = message;
  // Stored only while empty: on a later call No may already go by PromptOK, and storing that would
  // lose the layout's name.
  if (mNoName.empty()) mNoName = No.Name;
  if (!yesText.empty()) {
    Yes.Show();
    // Both branches set a fixed place rather than shift the button, so repeated calls do not make
    // it drift.
    No.Position.Y = kNoWithYesY;
    No.Name = mNoName;
  } else {
    Yes.Hide();
    No.Position.Y = kNoAloneY;
    No.Name = kAloneName;
  }
  Yes.SetCommandNumber(promptNumber);
  No.SetCommandNumber(promptNumber);
  Yes.Text = yesText;
  No.Text = noText;
}

// ---- ToolWin ----

ToolWin::ToolWin() {
  for (Widget* child : std::initializer_list<Widget*>{&CommandName, &Key, &Req, &Des, &ShowInfo}) {
    AddChild(child);
  }
}

template <class A>
void ToolWin::Fields(A& a) {
  a("CommandName", CommandName);
  a("Key", Key);
  a("Req", Req);
  a("Des", Des);
  a("ShowInfo", ShowInfo);
}

void ToolWin::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void ToolWin::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }
