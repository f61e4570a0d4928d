#include "ui/atom.h"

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
  auto& t = table();
  if (auto it = t.ids.find(name); it != t.ids.end()) return Atom(it->second);
  auto id = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(t.names.back(), id);
  return Atom(id);
}

const std::string& Atom::name() const { return nameOf(id_); }
uint32_t Atom::count() { return static_cast<uint32_t>(table().names.size() - 1); }
const std::string& Atom::nameOf(uint32_t id) { return table().names.at(id); }

}  // namespace ui
