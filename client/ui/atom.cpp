#include "ui/atom.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

namespace ui {

namespace {
struct Table {
  std::deque<std::string> names{""};  // id 0 is "no atom"; a deque keeps references stable
  std::unordered_map<std::string_view, uint32_t> ids;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

Atom Atom::of(std::string_view name) {
  // Most names are literals asked for again and again (a tag, an event type, per node built):
  // a small cache by the text's address answers them without hashing. The text is compared as
  // well, so a reused address with other content only misses.
  struct Recent {
    const char* data = nullptr;
    const std::string* known = nullptr;
    uint32_t id = 0;
  };
  static Recent recent[64];
  const auto address = reinterpret_cast<uintptr_t>(name.data());
  Recent& r = recent[(address ^ (address >> 6)) & 63];
  if (r.known && r.data == name.data() && r.known->size() == name.size() &&
      std::char_traits<char>::compare(r.known->data(), name.data(), name.size()) == 0)
    return Atom(r.id);
  auto& t = table();
  if (auto it = t.ids.find(name); it != t.ids.end()) {
    r = {name.data(), &t.names[it->second], it->second};
    return Atom(it->second);
  }
  auto id = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(t.names.back(), id);
  return Atom(id);
}

const std::string& Atom::name() const { return nameOf(id_); }
uint32_t Atom::count() { return static_cast<uint32_t>(table().names.size() - 1); }
const std::string& Atom::nameOf(uint32_t id) { return table().names.at(id); }

}  // namespace ui
