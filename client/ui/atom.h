#pragma once
// Atoms: small integers standing for the names the DOM sees again and again (tags, attribute
// names, event types). Process-wide and append-only, so every backend can learn them lazily.
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

class Atom {
 public:
  constexpr Atom() = default;
  static Atom of(std::string_view name);
  // The atom with this id; ids come from an earlier Atom::id().
  static Atom byId(uint32_t id) { return id <= count() ? Atom(id) : Atom(); }
  uint32_t id() const { return id_; }
  const std::string& name() const;
  bool valid() const { return id_ != 0; }
  bool operator==(const Atom&) const = default;
  // Number of atoms defined so far; ids run from 1 to count().
  static uint32_t count();
  static const std::string& nameOf(uint32_t id);

 private:
  explicit constexpr Atom(uint32_t id) : id_(id) {}
  uint32_t id_ = 0;
};

}  // namespace ui
