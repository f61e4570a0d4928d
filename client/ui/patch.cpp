#include "ui/patch.h"

namespace ui {

namespace {
// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is malformed.
size_t sequenceLength(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n == 2 && c < 0xC2) return 0;  // overlong
  if (n == 3) {
    auto c1 = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0;  // overlong, surrogate
  }
  if (n == 4) {
    auto c1 = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return 0;
  }
  return n;
}
}  // namespace

int32_t PatchBuffer::str(std::string_view s) {
  const auto start = static_cast<uint32_t>(arena_.size());
  uint32_t units = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = sequenceLength(s, i);
    if (n == 0) {
      // Malformed bytes become U+FFFD here, as the page's decoder would make them, so that
      // both sides agree on every string's length.
      arena_.append("\xEF\xBF\xBD");
      ++units;
      ++i;
      continue;
    }
    arena_.append(s.data() + i, n);
    units += n == 4 ? 2 : 1;
    i += n;
  }
  auto index = static_cast<int32_t>(spans_.size() / 4);
  spans_.push_back(utf16Length_);
  spans_.push_back(units);
  spans_.push_back(start);
  spans_.push_back(static_cast<uint32_t>(arena_.size()) - start);
  utf16Length_ += units;
  return index;
}

void PatchBuffer::clear() {
  words_.clear();
  arena_.clear();
  spans_.clear();
  utf16Length_ = 0;
}

}  // namespace ui
