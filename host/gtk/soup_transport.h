#pragma once
#include "updater.h"

namespace mv::host::gtk {

// Blocking HTTP(S) over libsoup 3 for the updater's worker thread. Non-200 answers, a redirect
// hop that breaks the update address rule (checked before it is followed), a transfer that
// outlives its watch, and network failures are errors.
class SoupTransport : public Transport {
 public:
  explicit SoupTransport(bool allowLoopbackHttp) : allowLoopbackHttp_(allowLoopbackHttp) {}
  void fetch(const std::string& url, TransferWatch& watch,
             const std::function<void(std::optional<std::uint64_t>)>& onStart,
             const std::function<void(std::string_view)>& onChunk) override;

 private:
  bool allowLoopbackHttp_;
};

}  // namespace mv::host::gtk
