#pragma once
// Fatal assertions: pause the game clock, show the error box with the
// expression, its place and a message, then end the process with code 1.

#include <exception>
#include <string>

[[noreturn]] void Assert(const char* expression, const char* file, int line, const char* message);
[[noreturn]] void Assert(const char* expression, const char* file, int line,
                         const std::string& message);

// Checks a condition and fails with the expression text and this source line.
#define ZAXEL_ASSERT(condition, message)                      \
  do {                                                        \
    if (!(condition)) Assert(#condition, __FILE__, __LINE__, message); \
  } while (0)

// What a fatal assertion reports.
struct FatalError : std::exception {
  FatalError() = default;
  FatalError(std::string expression_, std::string location_, std::string message_)
      : expression(std::move(expression_)), location(std::move(location_)), message(std::move(message_)) {}
  const char* what() const noexcept override { return message.c_str(); }

  std::string expression;
  std::string location;
  std::string message;
};

// Replaces what happens after the report. The default ends the process with
// code 1. Tests and fuzz targets install a handler that throws FatalError so
// that the failure can be examined; a handler that returns still exits.
using FatalHandler = void (*)(const FatalError& error);
FatalHandler SetFatalHandler(FatalHandler handler);
void ThrowFatalError(const FatalError& error);
