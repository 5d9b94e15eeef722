// The program entry: the shell, then the engine.

#include "zaxel/Platform.h"

int main() {
  RunEngine(CreatePlatform());
  DestroyPlatform();
  return 0;
}
