#pragma once
// A moment (ms since the epoch) as the system writes a local date and time. The browser build
// asks the page ("12/15/2026, 11:55:10 PM" in an American English one); the native build, which
// runs the tests, writes the UTC date and time as "YYYY-MM-DD HH:MM" on every machine.
#include <cstdint>
#include <string>

namespace mv {

std::string localDateTime(int64_t ms);

}  // namespace mv
