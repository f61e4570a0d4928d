#include "main_queue.h"

#include <cstdio>

namespace mv::host::gtk {

MainQueue::MainQueue() : context_(g_main_context_ref_thread_default()) {}

MainQueue::~MainQueue() { g_main_context_unref(context_); }

void MainQueue::post(std::function<void()> job) const {
  // An idle source is always dispatched by the context's own loop; sources of one priority run
  // in the order they were attached. The job is freed when the source is destroyed, which
  // happens on the context's thread once it has run.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer p) -> gboolean {
        try {
          (*static_cast<std::function<void()>*>(p))();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "marvolt: a main-thread job failed: %s\n", e.what());
        }
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  g_source_attach(source, context_);
  g_source_unref(source);
}

}  // namespace mv::host::gtk
