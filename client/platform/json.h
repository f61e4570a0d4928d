#pragma once
// The client's JSON value: what the service's messages and the client's requests are made of.
// A value is null, a boolean, a whole number (signed or unsigned, as it was read or given), a
// floating number, a text, a list or an object whose members are kept ordered by name (so a
// value's text is the same however it was built). Reading a value of the wrong kind through
// get() throws; value() and the readers of core/json_read.h never do. Text from outside is read
// with parse() below, which bounds the nesting.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace mv::json {

class Value;

struct Member;

class Value {
 public:
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::vector<Member>;  // ordered by key, keys unique

  // Walks a list's items or an object's members' values; key() names the member.
  template <bool Const>
  class Iter {
    using V = std::conditional_t<Const, const Value, Value>;
    using M = std::conditional_t<Const, const Member, Member>;

   public:
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using reference = V&;
    using pointer = V*;
    using iterator_category = std::forward_iterator_tag;

    Iter() = default;
    Iter(V* item, M* member) : item_(item), member_(member) {}
    operator Iter<true>() const
      requires(!Const)
    {
      return {item_, member_};
    }
    V& operator*() const;
    V* operator->() const { return &**this; }
    Iter& operator++() {
      if (member_)
        ++member_;
      else
        ++item_;
      return *this;
    }
    Iter operator++(int) {
      Iter was = *this;
      ++*this;
      return was;
    }
    bool operator==(const Iter&) const = default;
    const std::string& key() const;
    V& value() const { return **this; }

   private:
    V* item_ = nullptr;
    M* member_ = nullptr;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  Value() noexcept {}
  Value(std::nullptr_t) noexcept {}
  Value(bool b) noexcept : kind_(Kind::Boolean) { u_.b = b; }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T n) noexcept {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Integer;
      u_.i = n;
    } else {
      kind_ = Kind::Unsigned;
      u_.u = n;
    }
  }
  template <std::floating_point T>
  Value(T d) noexcept : kind_(Kind::Float) {
    u_.d = double(d);
  }
  Value(const char* s) : Value(std::string(s)) {}
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(std::string s);
  template <class T>
  Value(const std::vector<T>& items) : Value(Array()) {
    u_.a->reserve(items.size());
    for (const T& item : items) u_.a->emplace_back(item);
  }
  Value(Array items);
  // {{"name", v}, ...} is an object when every item is a pair led by a text, else a list.
  Value(std::initializer_list<Value> items);
  Value(const Value& other);
  Value(Value&& other) noexcept : kind_(other.kind_), u_(other.u_) { other.kind_ = Kind::Null; }
  Value& operator=(Value other) noexcept {
    swap(other);
    return *this;
  }
  ~Value() { release(); }
  void swap(Value& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(u_, other.u_);
  }

  static Value array() { return Value(Array()); }
  static Value array(std::initializer_list<Value> items);
  static Value object();
  static Value object(std::initializer_list<Value> pairs);

  // The value of a JSON text; throws std::invalid_argument when it is none.
  static Value parse(std::string_view text);
  static bool accept(std::string_view text);

  bool is_null() const noexcept { return kind_ == Kind::Null; }
  bool is_boolean() const noexcept { return kind_ == Kind::Boolean; }
  bool is_number() const noexcept { return kind_ >= Kind::Integer && kind_ <= Kind::Float; }
  bool is_number_integer() const noexcept { return kind_ == Kind::Integer || kind_ == Kind::Unsigned; }
  bool is_number_unsigned() const noexcept { return kind_ == Kind::Unsigned; }
  bool is_number_float() const noexcept { return kind_ == Kind::Float; }
  bool is_string() const noexcept { return kind_ == Kind::String; }
  bool is_array() const noexcept { return kind_ == Kind::Array; }
  bool is_object() const noexcept { return kind_ == Kind::Object; }

  // The value as T (bool, a number type, std::string, a std::vector of those, or Value); throws
  // std::domain_error when it is of another kind. Numbers convert among themselves.
  template <class T>
  T get() const {
    T out{};
    if (!getTo(out)) kindError();
    return out;
  }
  // The member's value as T, or fallback when there is no such member or it is of another kind.
  template <class T>
  T value(std::string_view key, const T& fallback) const {
    T out{};
    const Value* v = lookup(key);
    return v && v->getTo(out) ? out : fallback;
  }
  std::string value(std::string_view key, const char* fallback) const { return value(key, std::string(fallback)); }

  // Lists: null becomes a list on the first push or write at an index.
  void push_back(Value item);
  template <class... A>
  Value& emplace_back(A&&... args) {
    push_back(Value(std::forward<A>(args)...));
    return back();
  }
  Value& operator[](std::size_t index);
  const Value& operator[](std::size_t index) const;  // null past the end
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  Value& operator[](I index) {
    return (*this)[std::size_t(index)];
  }
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  const Value& operator[](I index) const {
    return (*this)[std::size_t(index)];
  }
  Value& front() { return *begin(); }
  Value& back();
  const Value& front() const { return *begin(); }
  const Value& back() const { return const_cast<Value*>(this)->back(); }

  // Objects: null becomes an object on the first write of a member.
  Value& operator[](std::string_view key);
  Value& operator[](const char* key) { return (*this)[std::string_view(key)]; }
  Value& operator[](const std::string& key) { return (*this)[std::string_view(key)]; }
  const Value& operator[](std::string_view key) const;  // null when absent
  const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
  // The member or item; throws std::out_of_range when there is none.
  const Value& at(std::string_view key) const;
  Value& at(std::string_view key) { return const_cast<Value&>(std::as_const(*this).at(key)); }
  const Value& at(std::size_t index) const;
  Value& at(std::size_t index) { return const_cast<Value&>(std::as_const(*this).at(index)); }
  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const { return lookup(key) != nullptr; }
  std::size_t erase(std::string_view key);
  void erase(std::size_t index);
  // Sets each of other's members here.
  void update(const Value& other);

  // Items of a list, members of an object; nothing for other kinds.
  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }
  iterator begin();
  iterator end();
  const_iterator begin() const { return const_cast<Value*>(this)->begin(); }
  const_iterator end() const { return const_cast<Value*>(this)->end(); }

  // Compact JSON text; text that is not UTF-8 is written with U+FFFD in its place, so any value
  // can be sent.
  std::string dump() const;
  void dumpTo(std::string& out) const;

  friend bool operator==(const Value& a, const Value& b);

  // Holders filled only when the value is of the matching kind; nothing throws.
  bool getTo(bool& out) const;
  bool getTo(std::string& out) const;
  bool getTo(Value& out) const {
    out = *this;
    return true;
  }
  template <class T>
    requires std::is_arithmetic_v<T> && (!std::same_as<T, bool>)
  bool getTo(T& out) const {
    switch (kind_) {
      case Kind::Integer: out = T(u_.i); return true;
      case Kind::Unsigned: out = T(u_.u); return true;
      case Kind::Float: out = T(u_.d); return true;
      default: return false;
    }
  }
  template <class T>
  bool getTo(std::vector<T>& out) const {
    if (kind_ != Kind::Array) return false;
    out.clear();
    out.reserve(u_.a->size());
    for (const Value& item : *u_.a)
      if (!item.getTo(out.emplace_back())) return false;
    return true;
  }

 private:
  friend class Parser;
  const Value* lookup(std::string_view key) const;
  [[noreturn]] void kindError() const;
  void release() noexcept;

  Kind kind_ = Kind::Null;
  union {
    bool b;
    int64_t i;
    uint64_t u;
    double d;
    std::string* s;
    Array* a;
    Object* o;
  } u_{};
};

struct Member {
  std::string key;
  Value value;
};

template <bool Const>
inline auto Value::Iter<Const>::operator*() const -> V& {
  return member_ ? member_->value : *item_;
}
template <bool Const>
inline const std::string& Value::Iter<Const>::key() const {
  return member_->key;
}

// The value's text, for test failure messages.
std::ostream& operator<<(std::ostream& out, const Value& value);

// Deeper than any message of the protocol nests; a deeper text is refused as malformed, so no
// later walk over what was read (copy, dump, compare) can run out of stack.
inline constexpr int kMaxDepth = 64;

// The value of text, or nothing when it is not JSON or nests deeper than maxDepth.
std::optional<Value> parse(std::string_view text, int maxDepth = kMaxDepth);

// Parses text, giving null for anything that is not JSON or nests too deep.
Value parseOrNull(std::string_view text);

}  // namespace mv::json

namespace mv {
using Json = json::Value;
}
