#pragma once
// Scoped locks over the network's named mutexes. Lock order: "Adding Recv
// Message" first, then "AcceptMutex" or "NetMessageSendMutex", never the
// reverse. Each may be taken again by the thread that holds it.

#include <atomic>

#include "platform/win32/Win32.h"

// The port tables, received lists, lost connections, peers and round trips.
constexpr const char kRecvMutexName[] = "Adding Recv Message";
// Accepting a connection and the pending accepts.
constexpr const char kAcceptMutexName[] = "AcceptMutex";
// Every send queue, and the sending itself.
constexpr const char kSendMutexName[] = "NetMessageSendMutex";

class NamedMutexLock {
 public:
  // Opens the mutex by name and waits for it without time-out.
  explicit NamedMutexLock(const char* name);
  ~NamedMutexLock();
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

 private:
  win32::HANDLE mMutex;
};

// The lock a socket thread takes: it waits only while the stop flag stays
// down, so that a thread asked to stop never waits on a thread that holds
// the mutex while it stops it.
class StoppableLock {
 public:
  StoppableLock(const char* name, const std::atomic<bool>& stopRequested);
  ~StoppableLock();
  StoppableLock(const StoppableLock&) = delete;
  StoppableLock& operator=(const StoppableLock&) = delete;

  // False when the stop came first; the mutex is then not held.
  explicit operator bool() const { return mHeld; }

 private:
  win32::HANDLE mMutex;
  bool mHeld = false;
};
