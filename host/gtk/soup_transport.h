#pragma once
#include "updater.h"

namespace mv::host::gtk {

// Blocking HTTP(S) over libsoup 3 for the updater's worker thread. Non-200 answers, a final
// address (after redirects) that breaks the update address rule, and network failures are
// errors.
class SoupTransport : public Transport {
 public:
  explicit SoupTransport(bool allowLoopbackHttp) : allowLoopbackHttp_(allowLoopbackHttp) {}
  void fetch(const std::string& url, const std::function<void(std::optional<std::uint64_t>)>& onStart,
             const std::function<void(std::string_view)>& onChunk) override;

 private:
  bool allowLoopbackHttp_;
};

}  // namespace mv::host::gtk
