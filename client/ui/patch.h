#pragma once
// The DOM changes of one frame, encoded as integers with one string table, so that a backend
// (the page's small JS interpreter, or the in-memory document of the tests) applies a whole
// frame in a single call.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Words of each operation follow the code; "s" is an index into the frame's string table,
// "a" an atom id, "n" a DOM node id (0 is the container the client renders into).
enum class Op : int32_t {
  DefineAtom = 1,   // a s         the atom's name, sent once per backend
  Listen,           // a           start delegating this event type from the container
  CreateElement,    // n a
  CreateSvgElement, // n a
  CreateText,       // n s
  SetAttr,          // n a s
  RemoveAttr,       // n a
  SetClass,         // n s
  SetStyle,         // n s         the whole inline style
  SetText,          // n s         text of a text node, or the whole content of an element
  SetValue,         // n s         the value property
  SetChecked,       // n 0|1
  Append,           // parent child
  InsertBefore,     // parent child before
  Remove,           // n           detach from its parent
  Clear,            // n           drop every child
  Release,          // n           forget the id
  Invoke,           // n a         call a method without arguments (focus, select, …)
  ScrollToEnd,      // n
  DefineShape,      // t n         keep a copy of n's subtree as template t
  CloneShape,       // t k n…      copy template t; its k tracked nodes, in document order, get
                    //             the ids n… (negated: an element whose content is a text)
  Empty,            // n           drop every child, and nothing comes in its place this frame
};

class PatchBuffer {
 public:
  void op(Op code) { words_.push_back(static_cast<int32_t>(code)); }
  void word(int32_t w) { words_.push_back(w); }
  // Adds a string to the table and returns its index.
  int32_t str(std::string_view s);

  bool empty() const { return words_.empty(); }
  void clear();

  const std::vector<int32_t>& words() const { return words_; }
  // All strings of the frame, back to back, in UTF-8.
  const std::string& arena() const { return arena_; }
  // For each string: its start and length in UTF-16 code units within the decoded arena
  // (what the page's interpreter slices), then its start and length in bytes.
  const std::vector<uint32_t>& spans() const { return spans_; }
  std::string_view string(int32_t index) const {
    return std::string_view(arena_).substr(spans_[index * 4 + 2], spans_[index * 4 + 3]);
  }

 private:
  std::vector<int32_t> words_;
  std::string arena_;
  std::vector<uint32_t> spans_;
  uint32_t utf16Length_ = 0;
};

// Where the runtime's patches go.
class DomBackend {
 public:
  virtual ~DomBackend() = default;
  virtual void apply(const PatchBuffer& patch) = 0;
};

}  // namespace ui
