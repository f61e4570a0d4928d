#pragma once
#include <glib.h>

#include <functional>

namespace mv::host::gtk {

// Hands jobs to the thread that runs a main context: each one runs there, later, in the order
// posted, never inline on the posting thread (not even on the main thread itself, and whether
// or not anyone holds the context at the time). A job not run when the context goes is
// dropped there, on the context's thread.
class MainQueue {
 public:
  // The calling thread's default context: make the queue on the thread that runs it.
  MainQueue();
  ~MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // Safe from any thread.
  void post(std::function<void()> job) const;

 private:
  GMainContext* context_;
};

}  // namespace mv::host::gtk
