#include "platform/local_time.h"

#include <cstdio>

namespace mv {

// The browser build takes the page's own writing (platform/browser/local_time.cpp).
#ifndef __EMSCRIPTEN__
std::string localDateTime(int64_t ms) {
  int64_t minutes = (ms >= 0 ? ms : ms - 59999) / 60000;
  int64_t days = (minutes >= 0 ? minutes : minutes - 1439) / 1440, m = minutes - days * 1440;
  // The civil date of a day count (Howard Hinnant's civil_from_days).
  int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097, doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365, doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153, d = doy - (153 * mp + 2) / 5 + 1, mo = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (mo <= 2 ? 1 : 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld", (long long)y, (long long)mo, (long long)d,
                (long long)(m / 60), (long long)(m % 60));
  return buf;
}
#endif

}  // namespace mv
