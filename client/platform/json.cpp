/*
 * Builds, edits, compares, writes and reads JSON values, each a kind tag with a union. Strings,
 * lists and objects sit on the heap under a single owning Value, and copying a Value copies them
 * whole. An object's members stay sorted by key, so lookups search by halves and written output
 * follows key order, not insertion order; new members go in through memberOf() to keep that.
 * Parser fills Values with the same helper and reports bad text by returning false, which the
 * entry points at the end turn into an empty optional, a null or an exception.
 */
#include "platform/json.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "platform/number_text.h"

namespace mv::json {

namespace {

// Const lookups return a reference even when nothing is found; this static null gives them one
// that stays valid.
const Value& nullValue() {
  static const Value null;
  return null;
}

// The member's place in an ordered object: where it is, or where it would go.
Value::Object::iterator placeOf(Value::Object& members, std::string_view key) {
  if (!members.empty() && members.back().key < key) return members.end();  // the usual, ordered case
  return std::lower_bound(members.begin(), members.end(), key,
                          [](const Member& m, std::string_view k) { return m.key < k; });
}

// Returns the member's value, first inserting a null at its sorted place: with "a" and "c"
// present, "b" goes between them. A later insertion or removal in the same object may move the
// members and invalidate the reference.
Value& memberOf(Value::Object& members, std::string_view key) {
  auto it = placeOf(members, key);
  if (it == members.end() || it->key != key) it = members.insert(it, Member{std::string(key), Value()});
  return it->value;
}

bool isPair(const Value& v) { return v.is_array() && v.size() == 2 && v[0].is_string(); }

}  // namespace

Value::Value(std::string s) : kind_(Kind::String) { u_.s = new std::string(std::move(s)); }
Value::Value(Array items) : kind_(Kind::Array) { u_.a = new Array(std::move(items)); }

// Becomes an object when every item is a [name, value] pair, otherwise a list. A list of pairs
// such as [["a","b"]] is therefore taken for {"a":"b"}; array() keeps it a list. No items gives an
// empty list.
Value::Value(std::initializer_list<Value> items) {
  if (items.size() != 0 && std::all_of(items.begin(), items.end(), isPair)) {
    *this = object();
    // For a repeated name the last value wins.
    for (const Value& pair : items) memberOf(*u_.o, *pair[0].u_.s) = pair[1];
  } else {
    *this = Value(Array(items));
  }
}

// Copying the union is enough for numbers and booleans. The heap kinds replace the copied pointer
// with their own clone, or two Values would delete the same memory.
Value::Value(const Value& other) : kind_(other.kind_), u_(other.u_) {
  switch (kind_) {
    case Kind::String: u_.s = new std::string(*other.u_.s); break;
    case Kind::Array: u_.a = new Array(*other.u_.a); break;
    case Kind::Object: u_.o = new Object(*other.u_.o); break;
    default: break;
  }
}

void Value::release() noexcept {
  switch (kind_) {
    case Kind::String: delete u_.s; break;
    case Kind::Array: delete u_.a; break;
    case Kind::Object: delete u_.o; break;
    default: break;
  }
  // With the kind reset, a second release() deletes nothing.
  kind_ = Kind::Null;
}

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

Value Value::object() {
  Value v;
  v.kind_ = Kind::Object;
  v.u_.o = new Object();
  return v;
}

// Unlike the list constructor, this never falls back to a list: an item that is no pair throws,
// and no items gives an empty object.
Value Value::object(std::initializer_list<Value> pairs) {
  Value v = object();
  for (const Value& pair : pairs) {
    if (!isPair(pair)) throw std::domain_error("JSON object member is not a [name, value] pair");
    memberOf(*v.u_.o, *pair[0].u_.s) = pair[1];
  }
  return v;
}

void Value::kindError() const { throw std::domain_error("JSON value of another kind"); }

// No conversion is tried; on false, out keeps what it held.
bool Value::getTo(bool& out) const {
  if (kind_ != Kind::Boolean) return false;
  out = u_.b;
  return true;
}

bool Value::getTo(std::string& out) const {
  if (kind_ != Kind::String) return false;
  out = *u_.s;
  return true;
}

// A null becomes a list on its first push; any other kind that is not a list throws.
void Value::push_back(Value item) {
  if (is_null()) *this = array();
  if (!is_array()) kindError();
  u_.a->push_back(std::move(item));
}

Value& Value::operator[](std::size_t index) {
  if (is_null()) *this = array();
  if (!is_array()) kindError();
  // Writing past the end fills the gap with nulls: index 4 on a list of 2 makes it 5 long.
  if (index >= u_.a->size()) u_.a->resize(index + 1);
  return (*u_.a)[index];
}

// The const form never grows the list; a bad index or another kind reads as null.
const Value& Value::operator[](std::size_t index) const {
  return is_array() && index < u_.a->size() ? (*u_.a)[index] : nullValue();
}

Value& Value::back() {
  if (is_array() && !u_.a->empty()) return u_.a->back();
  // Members are sorted, so this is the value with the greatest key, not the one added last.
  if (is_object() && !u_.o->empty()) return u_.o->back().value;
  throw std::out_of_range("JSON value has no last item");
}

Value& Value::operator[](std::string_view key) {
  if (is_null()) *this = object();
  if (!is_object()) kindError();
  return memberOf(*u_.o, key);
}

// A missing member and a value that is no object both read as null, so reads can be chained
// without checks.
const Value& Value::operator[](std::string_view key) const {
  const Value* v = lookup(key);
  return v ? *v : nullValue();
}

const Value* Value::lookup(std::string_view key) const {
  if (!is_object()) return nullptr;
  // The member list is reached through a pointer, so placeOf() can take it from a const method;
  // nothing is inserted here.
  auto it = placeOf(*u_.o, key);
  return it != u_.o->end() && it->key == key ? &it->value : nullptr;
}

const Value& Value::at(std::string_view key) const {
  const Value* v = lookup(key);
  if (!v) throw std::out_of_range("JSON object has no member " + std::string(key));
  return *v;
}

const Value& Value::at(std::size_t index) const {
  if (!is_array() || index >= u_.a->size()) throw std::out_of_range("JSON list has no such item");
  return (*u_.a)[index];
}

Value::iterator Value::find(std::string_view key) {
  if (!is_object()) return end();
  auto it = placeOf(*u_.o, key);
  // An iterator carries a list item or an object member, and the other pointer is null.
  return it != u_.o->end() && it->key == key ? iterator(nullptr, &*it) : end();
}

// The cast holds because the other find() only reads.
Value::const_iterator Value::find(std::string_view key) const { return const_cast<Value*>(this)->find(key); }

// Returns how many members went, 0 or 1; a value that is no object counts as having none.
std::size_t Value::erase(std::string_view key) {
  if (!is_object()) return 0;
  auto it = placeOf(*u_.o, key);
  if (it == u_.o->end() || it->key != key) return 0;
  u_.o->erase(it);
  return 1;
}

void Value::erase(std::size_t index) {
  if (!is_array() || index >= u_.a->size()) throw std::out_of_range("JSON list has no such item");
  u_.a->erase(u_.a->begin() + std::ptrdiff_t(index));
}

// Merges one level deep: a nested object under the same name is replaced whole, not merged. A null
// target starts as an empty object.
void Value::update(const Value& other) {
  if (is_null()) *this = object();
  if (!is_object() || !other.is_object()) kindError();
  for (const Member& m : *other.u_.o) memberOf(*u_.o, m.key) = m.value;
}

// Strings, numbers, booleans and null count as size 0.
std::size_t Value::size() const noexcept {
  return is_array() ? u_.a->size() : is_object() ? u_.o->size() : 0;
}

Value::iterator Value::begin() {
  if (is_array()) return iterator(u_.a->data(), nullptr);
  if (is_object()) return iterator(nullptr, u_.o->data());
  return iterator();
}

Value::iterator Value::end() {
  if (is_array()) return iterator(u_.a->data() + u_.a->size(), nullptr);
  if (is_object()) return iterator(nullptr, u_.o->data() + u_.o->size());
  return iterator();
}

bool operator==(const Value& a, const Value& b) {
  using K = Value::Kind;
  if (a.is_number() && b.is_number()) {
    // One floating-point side makes both compare as doubles, so 1 equals 1.0.
    if (a.kind_ == K::Float || b.kind_ == K::Float) return a.get<double>() == b.get<double>();
    // Whole numbers: a negative one equals no unsigned one.
    if (a.kind_ != b.kind_ && ((a.kind_ == K::Integer && a.u_.i < 0) || (b.kind_ == K::Integer && b.u_.i < 0)))
      return false;
    // Past the sign check, equal 64 bits mean equal numbers, even with one side signed and the
    // other unsigned.
    return a.u_.u == b.u_.u;
  }
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case K::Null: return true;
    case K::Boolean: return a.u_.b == b.u_.b;
    case K::String: return *a.u_.s == *b.u_.s;
    case K::Array: return *a.u_.a == *b.u_.a;
    case K::Object:
      // Both sides are sorted by key, so a pairwise walk is enough and insertion order does not
      // matter.
      return std::equal(a.u_.o->begin(), a.u_.o->end(), b.u_.o->begin(), b.u_.o->end(),
                        [](const Member& x, const Member& y) { return x.key == y.key && x.value == y.value; });
    default: return false;
  }
}

// ---- writing ----

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when none starts there (overlong forms,
// surrogates and code points past U+10FFFF included).
size_t utf8Length(std::string_view s, size_t i) {
  // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the end
  // fails without further bounds checks.
  auto at = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : 0; };
  uint8_t c = at(i);
  auto tail = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte sequences begin at C2.
  if (c >= 0xC2 && c <= 0xDF) return tail(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    uint8_t c1 = at(i + 1);
    // E0 with a second byte below A0 would be overlong; ED with one above 9F would encode a
    // surrogate, U+D800 to U+DFFF.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;
    return tail(i + 1) && tail(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    uint8_t c1 = at(i + 1);
    // F0 90 begins at U+10000 and F4 8F ends at U+10FFFF, the bounds of four-byte sequences.
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
    return tail(i + 1) && tail(i + 2) && tail(i + 3) ? 4 : 0;
  }
  return 0;
}

// Writes the quoted, escaped form. Malformed UTF-8 is replaced here, so the output is valid UTF-8,
// whereas the parser refuses such input.
void writeText(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c >= 0x80) {
      size_t n = utf8Length(s, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for the byte that starts no character
        // Only one byte is skipped, so a good character after it survives: C3 followed by "A"
        // gives U+FFFD and then "A".
        ++i;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

}  // namespace

void Value::dumpTo(std::string& out) const {
  switch (kind_) {
    case Kind::Null: out += "null"; break;
    case Kind::Boolean: out += u_.b ? "true" : "false"; break;
    case Kind::Integer: out += std::to_string(u_.i); break;
    case Kind::Unsigned: out += std::to_string(u_.u); break;
    // JSON has no spelling for infinity or NaN, so they are written as null.
    case Kind::Float: out += std::isfinite(u_.d) ? numberText(u_.d) : "null"; break;
    case Kind::String: writeText(out, *u_.s); break;
    case Kind::Array: {
      out += '[';
      for (size_t i = 0; i < u_.a->size(); ++i) {
        if (i) out += ',';
        (*u_.a)[i].dumpTo(out);
      }
      out += ']';
      break;
    }
    case Kind::Object: {
      out += '{';
      for (size_t i = 0; i < u_.o->size(); ++i) {
        if (i) out += ',';
        writeText(out, (*u_.o)[i].key);
        out += ':';
        (*u_.o)[i].value.dumpTo(out);
      }
      out += '}';
      break;
    }
  }
}

std::string Value::dump() const {
  std::string out;
  dumpTo(out);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Value& value) { return out << value.dump(); }

// ---- reading ----

// A recursive reader over the whole text; the depth bound keeps its recursion (and every later
// walk over what it read) within the stack.
class Parser {
 public:
  Parser(std::string_view text, int maxDepth) : s_(text), maxDepth_(maxDepth) {}

  bool document(Value& out) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;  // a byte order mark is no content
    // Only white space may follow the value: "1 2" is refused.
    return value(out, 0) && (skipSpace(), i_ == s_.size());
  }

 private:
  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  // White space before c is consumed even when c is not there.
  bool take(char c) {
    skipSpace();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Matches at the exact position, with no white space skipped, and consumes nothing on failure;
  // number() and string() use it inside a token.
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  // depth counts the lists and objects around this value. With a bound of 1, [1] is read and [[1]]
  // is refused.
  bool value(Value& out, int depth) {
    skipSpace();
    if (i_ >= s_.size()) return false;
    switch (s_[i_]) {
      case '{': return object(out, depth + 1);
      case '[': return list(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = Value(std::move(text));
        return true;
      }
      // Nothing checks the character after the word; in "truex" the x fails at the next separator
      // or at the end of the document. The comma expression assigns and then yields true.
      case 't': return word("true") && (out = true, true);
      case 'f': return word("false") && (out = false, true);
      case 'n': return word("null") && (out = nullptr, true);
      default: return number(out);
    }
  }

  bool object(Value& out, int depth) {
    if (depth > maxDepth_) return false;
    ++i_;
    out = Value::object();
    // Only here may the object close without a member. After a comma a name is required, so
    // {"a":1,} fails.
    if (take('}')) return true;
    do {
      std::string key;
      skipSpace();
      if (!string(key) || !take(':')) return false;
      Value item;
      if (!value(item, depth)) return false;
      memberOf(*out.u_.o, key) = std::move(item);  // a repeated name keeps its last value
    } while (take(','));
    return take('}');
  }

  bool list(Value& out, int depth) {
    if (depth > maxDepth_) return false;
    ++i_;
    out = Value::array();
    if (take(']')) return true;
    do {
      // The item is parsed directly in its slot; nested reading never touches this list, so the
      // reference stays good.
      if (!value(out.u_.a->emplace_back(), depth)) return false;
    } while (take(','));
    return take(']');
  }

  bool hex4(uint32_t& out) {
    // i_ never passes the end, so the subtraction cannot wrap.
    if (s_.size() - i_ < 4) return false;
    out = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      out = out * 16 + uint32_t(d);
    }
    return true;
  }

  // Splits the code point into six-bit groups behind a length prefix: U+20AC becomes E2 82 AC.
  static void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  // Appends the decoded text to out and ends past the closing quote. On false, out may hold a
  // partial text, which the callers drop.
  bool string(std::string& out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      unsigned char c = s_[i_];
      if (c == '"') {
        ++i_;
        return true;
      }
      // Raw control characters, line breaks included, must be written as escapes.
      if (c < 0x20) return false;
      if (c >= 0x80) {
        size_t n = utf8Length(s_, i_);
        if (n == 0) return false;
        out.append(s_.substr(i_, n));
        i_ += n;
        continue;
      }
      ++i_;
      if (c != '\\') {
        out += char(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      switch (s_[i_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a second half alone
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  bool digits() {
    size_t from = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > from;
  }

  bool number(Value& out) {
    size_t from = i_;
    bool negative = word("-");
    // A leading zero stands alone: "012" reads 0 and leaves "12", which the caller then refuses.
    if (i_ < s_.size() && s_[i_] == '0')
      ++i_;
    else if (!digits())
      return false;
    bool whole = true;
    if (word(".")) {
      whole = false;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      whole = false;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    std::string_view text = s_.substr(from, i_ - from);
    if (whole) {
      // Whole numbers stay exact while they fit 64 bits: unsigned, or signed when negative.
      uint64_t magnitude = 0;
      bool fits = true;
      for (char c : text.substr(negative ? 1 : 0)) {
        uint64_t d = uint64_t(c - '0');
        // Tests before multiplying whether magnitude * 10 + d would pass UINT64_MAX. For
        // 18446744073709551616 the last step compares 1844674407370955161 with a limit of
        // 1844674407370955160, so it does not fit.
        if (magnitude > (UINT64_MAX - d) / 10) {
          fits = false;
          break;
        }
        magnitude = magnitude * 10 + d;
      }
      if (fits && !negative) {
        out = magnitude;
        return true;
      }
      // The negative range reaches one further than the positive, so -9223372036854775808 still
      // stays whole.
      if (fits && magnitude <= uint64_t(INT64_MAX) + 1) {
        // Negating in unsigned arithmetic avoids signed overflow: for 5 the wrapped 2^64 - 5
        // converts to -5.
        out = int64_t(0 - magnitude);
        return true;
      }
    }
    // Fractions, exponents and whole numbers too large for 64 bits become doubles and may lose
    // digits.
    out = numberValue(text);
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  int maxDepth_;
};

std::optional<Value> parse(std::string_view text, int maxDepth) {
  Value out;
  Parser parser(text, maxDepth);
  // A failed read may leave out half filled, so it is discarded.
  if (!parser.document(out)) return std::nullopt;
  return out;
}

// The result does not tell bad text from the valid text "null"; use parse() where that matters.
Value parseOrNull(std::string_view text) {
  auto parsed = parse(text);
  return parsed ? std::move(*parsed) : Value();
}

Value Value::parse(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) throw std::invalid_argument("not a JSON text");
  return std::move(*parsed);
}

// Builds the whole value and drops it, so a check costs as much as a parse.
bool Value::accept(std::string_view text) { return json::parse(text).has_value(); }

}  // namespace mv::json
