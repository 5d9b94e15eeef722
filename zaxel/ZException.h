/*
 * Carries a message and a source as owned strings and hands them out as C pointers, which stay
 * valid only while the exception lives; what() returns the same text as GetMessage.
 */
#pragma once
// The engine exception: raised when a module cannot start.

#include <exception>
#include <string>

namespace ZAXEL {

class ZException : public std::exception {
 public:
  ZException(std::string message, std::string source)
      : mMessage(std::move(message)), mSource(std::move(source)) {}
  ~ZException() override = default;

  const char* GetMessage() const { return mMessage.c_str(); }
  const char* GetSource() const { return mSource.c_str(); }
  const char* what() const noexcept override { return mMessage.c_str(); }

 private:
  std::string mMessage;
  std::string mSource;
};

}  // namespace ZAXEL

using ZAXEL::ZException;
