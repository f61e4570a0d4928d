/*
 * Gets the page's date text and frees its C buffer; null gives an empty string.
 */
#include "platform/local_time.h"

#include <cstdlib>

extern "C" char* mv_page_local_date_time(double ms);

namespace mv {

std::string localDateTime(int64_t ms) {
  char* text = mv_page_local_date_time(double(ms));
  if (!text) return {};
  std::string out(text);
  std::free(text);
  return out;
}

}  // namespace mv
