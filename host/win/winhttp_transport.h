#pragma once
#include "updater.h"

namespace mv::host::win {

// Blocking HTTP(S) over WinHTTP for the updater's worker thread, with the rules of the Linux
// transport: non-200 answers, a redirect hop that breaks the update address rule (checked
// before it is followed), a transfer that outlives its watch, and network failures are errors.
class WinHttpTransport : public Transport {
 public:
  explicit WinHttpTransport(bool allowLoopbackHttp) : allowLoopbackHttp_(allowLoopbackHttp) {}
  void fetch(const std::string& url, TransferWatch& watch,
             const std::function<void(std::optional<std::uint64_t>)>& onStart,
             const std::function<void(std::string_view)>& onChunk) override;

  // An address for `location` as sent by a redirect from `base`.
  static std::string resolve(const std::string& base, const std::string& location);

 private:
  bool allowLoopbackHttp_;
};

}  // namespace mv::host::win
