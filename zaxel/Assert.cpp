/*
 * Builds one FatalError from the failed check and hands it on in a fixed order: the core's console
 * if there is a core, then one of the installed handler, the platform's error box or stderr. The
 * process ends after that, so a handler can keep it running only by not returning, as
 * ThrowFatalError does.
 */
#include "zaxel/Assert.h"

#include <cstdio>

#include "platform/win32/Win32.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"

namespace {

FatalHandler gFatalHandler = nullptr;

}  // namespace

// Returns the old handler so that a caller can put it back; null restores the default report.
FatalHandler SetFatalHandler(FatalHandler handler) {
  FatalHandler previous = gFatalHandler;
  gFatalHandler = handler;
  return previous;
}

void ThrowFatalError(const FatalError& error) { throw error; }

void Assert(const char* expression, const char* file, int line, const std::string& message) {
  FatalError error{expression ? expression : "", std::string(file ? file : "") + " Line Number " +
                                                     std::to_string(line),
                   message};
  CoreEngine* core = CoreEngine::Instance();
  if (core) {
    core->GetFrameTimer().SetPaused(true);
    core->GetConsole().AddLine("Assertion: " + error.expression + " at " + error.location + ": " +
                               error.message);
  }
  if (gFatalHandler) {
    gFatalHandler(error);
  } else if (core && core->GetPlatform()) {
    core->GetPlatform()->ShowFatalError(error.expression, error.location, error.message);
  } else {
    // No core or no shell yet (static initialisation, or after shutdown).
    std::fprintf(stderr, "ZAXEL Error\n  Expression: %s\n  Location: %s\n  Error Message: %s\n",
                 error.expression.c_str(), error.location.c_str(), error.message.c_str());
    std::fflush(stderr);
  }
  // Stops the threads the layer and the modules started before the statics go.
  win32::ExitProcess(1);
}

void Assert(const char* expression, const char* file, int line, const char* message) {
  Assert(expression, file, line, std::string(message ? message : ""));
}
