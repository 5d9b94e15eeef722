#pragma once
// A worker thread that can be asked to stop. Stop waits at most the stop
// time-out; a thread that has not ended by then is let go (not killed). The
// thread's body therefore uses only what it holds itself, shared with its
// owner, never the owner's own memory.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// What a thread and its owner share.
struct ThreadControl {
  // 0 not running, 1 started but not yet running, 2 running.
  std::atomic<int> state{0};
  // The loop keeps going while set; cleared to end it.
  std::atomic<bool> running{false};
  // Set by Stop: the thread hands nothing more to its owner.
  std::atomic<bool> stopRequested{false};
};

class Thread {
 public:
  static constexpr float kDefaultStopTimeout = 4.0f;

  Thread();
  // Stops the thread.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // "Thread ID " followed by the id.
  virtual std::string GetName() const;

  bool Start();
  // Clears the running flag, waits for the thread to end (at most the stop
  // time-out) and lets it go if it does not.
  void Stop();
  // Clears the running flag and waits for the state to return to 0 within
  // the stop time-out; true when it did.
  bool WaitForStop();
  // Clears the running flag without waiting.
  void RequestStop();

  bool IsRunning() const { return mControl->running.load(); }
  int GetState() const { return mControl->state.load(); }
  uint32_t GetID() const { return mId; }
  void SetStopTimeout(float seconds) { mStopTimeout = seconds; }

 protected:
  // The loop the new thread runs; it must keep what it uses alive itself.
  virtual std::function<void(ThreadControl&)> MakeBody() = 0;
  // Called when Stop let a thread go: the owner must not share anything
  // further with it.
  virtual void OnAbandoned() {}
  ThreadControl& Control() { return *mControl; }

 private:
  float mStopTimeout = kDefaultStopTimeout;
  std::shared_ptr<ThreadControl> mControl;
  std::thread mHandle;
  uint32_t mId = 0;
};
