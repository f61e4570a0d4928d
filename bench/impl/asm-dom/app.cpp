// The benchmark app on asm-dom: the whole page is a keyed virtual tree, re-rendered and
// patched after every action.
#include "asm-dom.hpp"

#include <emscripten.h>
#include <emscripten/val.h>

#include <random>
#include <string>
#include <vector>

using namespace asmdom;
using std::string;

namespace {

// Each label joins one word from this list, one from colours and one from nouns, drawn by pick().
const char* const adjectives[] = {"pretty", "large", "big", "small", "tall", "short", "long",
    "handsome", "plain", "quaint", "clean", "elegant", "easy", "angry", "crazy", "helpful",
    "mushy", "odd", "unsightly", "adorable", "important", "inexpensive", "cheap", "expensive",
    "fancy"};
// "brown" stands in the list twice, so it is drawn about twice as often as the other colours.
const char* const colours[] = {"red", "yellow", "blue", "green", "pink", "brown", "purple",
    "brown", "white", "black", "orange"};
const char* const nouns[] = {"table", "chair", "house", "bbq", "desk", "car", "pony", "cookie",
    "sandwich", "burger", "pizza", "mouse", "keyboard"};

// N is deduced from the array itself, so the modulus follows the length of the list. With the 25
// adjectives, a draw of 27 gives index 2, "big".
template <size_t N>
const char* pick(const char* const (&words)[N], std::minstd_rand& rng) {
  return words[rng() % N];
}

struct Row {
  int id;
  string label;
};

// The added 1 keeps the seed above zero: a random value of 0 gives seed 1, and 0.5 gives
// 1073741824.
std::minstd_rand rng(static_cast<unsigned>(emscripten_random() * 2147483646.0) + 1);
std::vector<Row> rows;
// The id of the selected row, not its index. Ids start at 1, so 0 means that no row is selected.
int selected = 0;
// Not reset when the rows are cleared, so a new row never takes the key of an earlier one.
int nextId = 1;
// The tree last given to patch(), against which the next one is compared.
VNode* current = nullptr;

void render();

// Adds rows without drawing them; the calling handler renders once at the end. A run followed by
// an add gives ids 1 to 1000 and then 1001 to 2000.
void append(int count) {
  rows.reserve(rows.size() + count);
  for (int i = 0; i < count; ++i) {
    string label = pick(adjectives, rng);
    label += ' ';
    label += pick(colours, rng);
    label += ' ';
    label += pick(nouns, rng);
    rows.push_back({nextId++, std::move(label)});
  }
}

bool run(emscripten::val) { rows.clear(); append(1000); selected = 0; render(); return false; }
bool runLots(emscripten::val) { rows.clear(); append(10000); selected = 0; render(); return false; }
bool add(emscripten::val) { append(1000); render(); return false; }
bool clear(emscripten::val) { rows.clear(); selected = 0; render(); return false; }

bool update(emscripten::val) {
  // Touches indexes 0, 10, 20 and so on, which is 100 labels out of 1,000. The suffix piles up
  // with each press.
  for (size_t i = 0; i < rows.size(); i += 10) rows[i].label += " !!!";
  render();
  return false;
}

bool swapRows(emscripten::val) {
  // Index 998 exists only from 999 rows up. With fewer rows the order stays and the page is still
  // rendered.
  if (rows.size() > 998) std::swap(rows[1], rows[998]);
  render();
  return false;
}

void select(int id) { selected = id; render(); }

void remove(int id) {
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    // Ids are unique, so the search can stop at the first match. It has to stop there, because
    // erase() invalidates the iterator.
    if (it->id == id) { rows.erase(it); break; }
  }
  render();
}

// The handler is a plain function pointer, which fits the free functions above.
VNode* button(const string& id, const string& text, bool (*onClick)(emscripten::val)) {
  return h("div", Data(Attrs{{"class", "col-sm-6"}}),
      h("button", Data(Attrs{{"type", "button"}, {"class", "btn"}, {"id", id}},
                       Callbacks{{"onclick", onClick}}),
        text));
}

VNode* row(const Row& r) {
  // The click handlers capture this copy of the id, not the Row, whose place in the vector changes
  // when rows are removed or the storage grows.
  const int id = r.id;
  // The key ties a table row to its id, so patch() can match rows that have moved.
  Attrs attrs{{"key", std::to_string(id)}};
  if (id == selected) attrs.emplace("class", "danger");
  return h("tr", Data(attrs), Children{
      h("td", Data(Attrs{{"class", "col-md-1"}}), std::to_string(id)),
      h("td", Data(Attrs{{"class", "col-md-4"}}),
        h("a", Data(Callbacks{{"onclick", [id](emscripten::val) { select(id); return false; }}}),
          r.label)),
      h("td", Data(Attrs{{"class", "col-md-1"}}),
        h("a", Data(Callbacks{{"onclick", [id](emscripten::val) { remove(id); return false; }}}),
          h("span", Data(Attrs{{"class", "glyphicon glyphicon-remove"}, {"aria-hidden", "true"}})))),
      h("td", Data(Attrs{{"class", "col-md-6"}})),
  });
}

// Builds the whole tree from rows and selected and changes neither, so handlers must finish their
// changes before they render.
VNode* view() {
  Children body;
  body.reserve(rows.size());
  for (const Row& r : rows) body.push_back(row(r));
  return h("div", Data(Attrs{{"id", "main"}}),
    h("div", Data(Attrs{{"class", "container"}}), Children{
      h("div", Data(Attrs{{"class", "jumbotron"}}),
        h("div", Data(Attrs{{"class", "row"}}), Children{
          h("div", Data(Attrs{{"class", "col-md-6"}}), h("h1", string("asm-dom"))),
          h("div", Data(Attrs{{"class", "col-md-6"}}),
            h("div", Data(Attrs{{"class", "row"}}), Children{
              button("run", "Create 1,000 rows", run),
              button("runlots", "Create 10,000 rows", runLots),
              button("add", "Append 1,000 rows", add),
              button("update", "Update every 10th row", update),
              button("clear", "Clear", clear),
              button("swaprows", "Swap Rows", swapRows),
            })),
        })),
      h("table", Data(Attrs{{"class", "table table-hover table-striped test-data"}}),
        h("tbody", Data(Attrs{{"id", "tbody"}}), body)),
    }));
}

void render() {
  // The new tree is built in full first, and current moves on only after patch() has compared the
  // two.
  VNode* next = view();
  patch(current, next);
  current = next;
}

}  // namespace

int main() {
  // The library is set up before the first node is made. The first patch works against the page's
  // own "main" element, and the root of view() carries the same id.
  init(Config());
  current = view();
  patch(emscripten::val::global("document").call<emscripten::val>("getElementById", string("main")),
        current);
  // Size of the linear memory, read by the benchmark runner.
  EM_ASM(window['__wasmMemoryBytes'] = function() { return wasmMemory.buffer.byteLength; };);
  return 0;
}
