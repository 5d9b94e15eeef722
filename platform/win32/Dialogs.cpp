/*
 * Shows messages and errors in SDL dialogs, or writes them to stderr when there is no video or the
 * environment asks for it. DialogsToStderr makes that choice afresh on each call, and both dialog
 * functions consult it first. When SDL fails to show a box, its text goes to stderr instead of
 * being lost.
 */
#include "platform/win32/Win32.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32 {

bool DialogsToStderr() {
  const char* mode = std::getenv("ZAXEL_DIALOGS");
  if (mode && std::strcmp(mode, "stderr") == 0) return true;
  return !HasVideo();
}

// Returns IDOK on every path. Of type, only MB_ICONEXCLAMATION is looked at, to choose the icon.
int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned type) {
  if (DialogsToStderr()) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return IDOK;
  }
  Uint32 flags = (type & MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  if (SDL_ShowSimpleMessageBox(flags, caption, text, owner) != 0) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  }
  return IDOK;
}

// Answers ID_EXIT without asking when the text goes to stderr.
int ShowErrorDialog(HWND owner, const std::string& expression, const std::string& location,
                    const std::string& message) {
  std::string body = "Error Information\n  Expression: " + expression + "\n  Location: " + location +
                     "\n\nError Message\n  " + message + "\n";
  if (DialogsToStderr()) {
    std::fprintf(stderr, "ZAXEL Error\n%s", body.c_str());
    std::fflush(stderr);
    return ID_EXIT;
  }
  // Return and Escape both choose Exit, so Debug has to be picked on purpose.
  const SDL_MessageBoxButtonData buttons[] = {
      {0, ID_DEBUG, "Debug"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ID_EXIT,
       "Exit"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_ERROR;
  data.window = owner;
  data.title = "ZAXEL Error";
  data.message = body.c_str();
  data.numbuttons = 2;
  data.buttons = buttons;
  int pressed = ID_EXIT;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "ZAXEL Error\n%s", body.c_str());
    return ID_EXIT;
  }
  return pressed;
}

}  // namespace win32
