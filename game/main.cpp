// The program entry: the shell, then the engine.

#include "platform/win32/Win32.h"
#include "zaxel/Platform.h"

int main() {
  const int status = RunEngine(CreatePlatform());
  DestroyPlatform();
  // The way out a fatal error takes, too: nothing started is left running.
  win32::ExitProcess(status);
}
