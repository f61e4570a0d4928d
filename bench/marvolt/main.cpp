// The benchmark table app written with the client's UI runtime, for ./dev bench.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/browser/browser_platform.h"
#include "ui/runtime.h"

using namespace ui;

namespace {

const char* kAdjectives[] = {"pretty", "large", "big", "small", "tall", "short", "long", "handsome", "plain",
                             "quaint", "clean", "elegant", "easy", "angry", "crazy", "helpful", "mushy", "odd",
                             "unsightly", "adorable", "important", "inexpensive", "cheap", "expensive", "fancy"};
const char* kColours[] = {"red", "yellow", "blue", "green", "pink", "brown", "purple", "brown", "white", "black",
                          "orange"};
const char* kNouns[] = {"table", "chair", "house", "bbq", "desk", "car", "pony", "cookie", "sandwich", "burger",
                        "pizza", "mouse", "keyboard"};

// Labels are immutable and shared with the rows' props, as the other implementations hand their
// rows the item object: a render copies a pointer, and a changed label is a new string.
using Label = std::shared_ptr<const std::string>;

// The table's own record of a row. Whether the row is selected is not kept here but worked out at
// each render.
struct Row {
  int id;
  Label label;
};

class Bench;

// One row as a component: when the table renders again, rows whose props are unchanged are
// skipped (the select and update operations touch one row or a tenth of them).
struct RowProps {
  int id = 0;
  Label label;
  bool selected = false;
  Bench* table = nullptr;
  // Labels compare by pointer, not by text, so the check costs the same for any label length. It
  // also means that a row counts as changed only if its label was replaced by a new string.
  bool operator==(const RowProps&) const = default;
};

// render() is defined below Bench, because its click handlers call members of that class.
class RowView : public Widget<RowProps> {
 public:
  Node render() override;
};

class Bench : public Component {
 public:
  Node render() override {
    return div().cls("container")(
        div().cls("jumbotron")(div().cls("row")(
            div().cls("col-md-6")(h1("marvolt")),
            div().cls("col-md-6")(div().cls("row")(
                action("run", "Create 1,000 rows", [this] { rows_ = build(1000); }),
                action("runlots", "Create 10,000 rows", [this] { rows_ = build(10000); }),
                action("add", "Append 1,000 rows",
                       [this] {
                         // The new rows are built apart and then moved in, so their labels change
                         // hands without touching the reference counts.
                         auto more = build(1000);
                         rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
                                      std::make_move_iterator(more.end()));
                       }),
                action("update", "Update every 10th row",
                       [this] {
                         // A new string is made because the props of the last render still share
                         // the old one. With 1,000 rows, 100 get a new pointer and the other 900
                         // compare equal.
                         for (size_t i = 0; i < rows_.size(); i += 10)
                           rows_[i].label = std::make_shared<const std::string>(*rows_[i].label + " !!!");
                       }),
                action("clear", "Clear", [this] { rows_.clear(); }),
                action("swaprows", "Swap Rows", [this] {
                  // The rows trade places together with their ids, so each keeps its key and props
                  // and only the order differs.
                  if (rows_.size() > 998) std::swap(rows_[1], rows_[998]);
                }))))),
        table().cls("table table-hover table-striped test-data")(tbody().id("tbody")(each(rows_, [this](const Row& r) {
          // Selecting a row changes this flag for at most two rows, the old choice and the new
          // one. The other rows keep equal props.
          return comp<RowView>({r.id, r.label, r.id == selected_, this}).key(r.id);
        }))),
        span().cls("preloadicon glyphicon glyphicon-remove").attr("aria-hidden", "true"));
  }

 private:
  // The click handlers in RowView call select() and remove(), which are private.
  friend class RowView;
  // Wraps a state change so that the redraw follows it. The functions passed in only touch the
  // rows and leave update() to this wrapper.
  template <class F>
  Node action(const char* id, const char* text, F f) {
    return div().cls("col-sm-6 smallpad")(button(text).id(id).cls("btn btn-primary btn-block").type("button").onClick(
        [this, f = std::move(f)]() mutable {
          f();
          update();
        }));
  }

  // Returns new rows and leaves rows_ alone, so the caller can replace the table or extend it. Ids
  // run on from earlier calls, so a selected id from a replaced table matches none of the new
  // rows.
  std::vector<Row> build(int count) {
    std::vector<Row> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
      std::string label = kAdjectives[rng_() % std::size(kAdjectives)];
      label += ' ';
      label += kColours[rng_() % std::size(kColours)];
      label += ' ';
      label += kNouns[rng_() % std::size(kNouns)];
      out.push_back({nextId_++, std::make_shared<const std::string>(std::move(label))});
    }
    return out;
  }

  void select(int id) {
    selected_ = id;
    update();
  }

  void remove(int id) {
    // Looks for the id rather than an index, since positions shift as rows are removed or swapped.
    std::erase_if(rows_, [id](const Row& r) { return r.id == id; });
    update();
  }

  std::vector<Row> rows_;
  int selected_ = 0;
  int nextId_ = 1;
  // The fixed seed gives the same sequence of labels at every start.
  std::minstd_rand rng_{42};
};

Node RowView::render() {
  const auto& p = props();
  // The handlers below capture copies of the id and the table pointer, not the reference to the
  // props.
  const int id = p.id;
  Bench* table = p.table;
  return tr().cls(p.selected ? "danger" : "")(
      td(std::to_string(id)).cls("col-md-1"),
      td().cls("col-md-4")(a(*p.label).onClick([table, id] { table->select(id); })),
      td().cls("col-md-1")(a().onClick([table, id] { table->remove(id); })(
          span().cls("glyphicon glyphicon-remove").attr("aria-hidden", "true"))),
      td().cls("col-md-6"));
}

}  // namespace

int main() {
  // These objects are static because the page goes on calling into them after main() has returned.
  static mv::browser::BrowserPlatform ports;
  static mv::browser::BrowserDom dom;
  // Without the element to draw into, the program ends with 1 before a runtime is made.
  if (!dom.attach("main")) return 1;
  static Runtime runtime(ports.platform(), dom);
  // The runtime was given the dom when it was built, and here the dom is given the runtime. Both
  // links stand before the first component is mounted.
  dom.route(runtime);
  runtime.mount<Bench>();
  return 0;
}
