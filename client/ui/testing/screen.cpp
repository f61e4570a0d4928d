/*
 * Drives a mounted tree as a user would and finds elements by what a reader gets: text, label,
 * role or title. Queries walk the in-memory document and hand out Element handles, whose actions
 * set the node's value or checked state first and then send events through Screen::dispatch. That
 * method hands the runtime the path of ids from the target upwards and then runs the frames that
 * were asked for. A handler may remove nodes on the way, so actions ask connected() again between
 * events. Focus moves come back as events of their own through dom.onFocusChange.
 */
#include "ui/testing/screen.h"

#include <algorithm>
#include <stdexcept>

#include "platform/function.h"

namespace ui::testing {

// A run of blanks is only remembered, and written as one space before the next other character.
// Leading and trailing runs therefore vanish: "  a \n b " gives "a b".
std::string normalizeSpace(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// An explicit role attribute wins over the tag, even when it is empty. An empty result means that
// no role is known for the element.
std::string roleOf(const DomNode& n) {
  if (n.isText) return "";
  if (auto r = n.attr("role")) return *r;
  const auto& t = n.tag;
  if (t == "button") return "button";
  if (t == "a") return n.hasAttr("href") ? "link" : "";
  if (t == "textarea") return "textbox";
  if (t == "select") return "combobox";
  if (t == "input") {
    auto type = n.attr("type");
    // A missing type counts as text, and types not listed below, such as password or number, end
    // up as textbox too.
    std::string ty = type ? *type : "text";
    if (ty == "checkbox") return "checkbox";
    if (ty == "radio") return "radio";
    if (ty == "button" || ty == "submit") return "button";
    if (ty == "search") return "searchbox";
    return "textbox";
  }
  if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') return "heading";
  if (t == "img") return "img";
  if (t == "ul" || t == "ol") return "list";
  if (t == "li") return "listitem";
  if (t == "table") return "table";
  if (t == "tr") return "row";
  if (t == "td") return "cell";
  if (t == "th") return "columnheader";
  if (t == "dialog") return "dialog";
  return "";
}

namespace {
// Visits a node before its children, in document order, which callers rely on to keep the first
// hit. The callback must not add or remove children, because the loop runs over the live vector.
void walk(DomNode& n, const mv::Function<void(DomNode&)>& f) {
  f(n);
  for (auto* c : n.children) walk(*c, f);
}

// Compares the id attribute, not the runtime's number in DomNode::id. With duplicates the first in
// document order wins.
const DomNode* findById(const DomNode& root, const std::string& id) {
  if (auto v = root.attr("id"); v && *v == id) return &root;
  for (auto* c : root.children)
    if (auto* f = findById(*c, id)) return f;
  return nullptr;
}

// For a detached node this is the top of its own loose subtree, not the container.
const DomNode& topOf(const DomNode& n) {
  const DomNode* p = &n;
  while (p->parent) p = p->parent;
  return *p;
}

bool isControl(const DomNode& n) {
  return n.tag == "input" || n.tag == "textarea" || n.tag == "select" || n.tag == "button";
}

// Text as a reader gets it: no style sheets or scripts, and no hidden parts unless asked.
void readText(const DomNode& n, bool withHidden, std::string& out) {
  if (n.isText) {
    out += n.data;
    return;
  }
  if (n.tag == "style" || n.tag == "script") return;
  // Looks at this element only. Reading that starts inside a hidden ancestor still returns the
  // text.
  if (!withHidden && (n.hasAttr("hidden") || styleProperty(n.style, "display") == "none")) return;
  for (auto* c : n.children) readText(*c, withHidden, out);
}
std::string readText(const DomNode& n, bool withHidden) {
  // The pieces are joined as they are and normalised once at the end, so blanks split over several
  // text nodes collapse. Texts of neighbouring elements with no blank between them run together:
  // "a" and "b" give "ab".
  std::string out;
  readText(n, withHidden, out);
  return normalizeSpace(out);
}

bool ariaHidden(const DomNode& n) {
  // The node itself counts, and an inner "false" does not undo an ancestor's "true".
  for (auto* p = &n; p; p = p->parent)
    if (auto v = p->attr("aria-hidden"); v && *v == "true") return true;
  return false;
}

// The control a label stands for: the one it names with for=, or the first one inside it.
DomNode* controlOf(DomNode& label) {
  // A for= that names no element gives null; the label's own content is not tried then. The cast
  // only takes off the const that findById adds.
  if (auto f = label.attr("for")) return const_cast<DomNode*>(findById(topOf(label), *f));
  DomNode* found = nullptr;
  // walk cannot stop early, so the test on found keeps the first control and ignores later ones.
  walk(label, [&](DomNode& d) {
    if (!found && &d != &label && isControl(d)) found = &d;
  });
  return found;
}

// A name given by labelling: aria-label, aria-labelledby, or a label element around or for it.
std::optional<std::string> labelOf(const DomNode& n, const DomNode& root) {
  // The order is the precedence: aria-label, then aria-labelledby, then a surrounding label, then
  // one with for=. Label texts are read with their hidden parts.
  if (auto l = n.attr("aria-label")) return normalizeSpace(*l);
  if (auto by = n.attr("aria-labelledby"))
    if (auto* target = findById(root, *by)) return readText(*target, true);
  // Label elements name only these fields. A button or any other element stops here, and
  // accessibleName goes on to its content.
  if (n.tag != "input" && n.tag != "textarea" && n.tag != "select") return std::nullopt;
  for (auto* p = n.parent; p; p = p->parent)
    if (p->tag == "label") return readText(*p, true);
  // An aria-labelledby that finds nothing also arrives here, as does a field with no label around
  // it. The cast is there to fit walk; the callback only reads.
  if (auto id = n.attr("id")) {
    std::optional<std::string> found;
    walk(const_cast<DomNode&>(root), [&](DomNode& d) {
      if (!found && d.tag == "label")
        if (auto f = d.attr("for"); f && *f == *id) found = readText(d, true);
    });
    return found;
  }
  return std::nullopt;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts as
// one. type() holds this number against maxlength.
size_t codePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Each piece is one lead byte with the continuation bytes after it. It takes at least one byte, so
// the loop ends on malformed input too, and the pieces joined give the input back.
std::vector<std::string> splitCodePoints(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Properties a child takes from its parent when it does not set them.
bool inherited(std::string_view property) {
  static const char* const names[] = {"color",          "cursor",     "direction",  "font",
                                      "font-family",    "font-size",  "font-style", "font-variant",
                                      "font-weight",    "letter-spacing", "line-height", "text-align",
                                      "text-transform", "visibility", "white-space", "word-spacing"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return property == n; });
}

void dumpInto(const DomNode& n, const DomNode* focused, int depth, std::string& out) {
  static constexpr size_t kLimit = 12000;
  // Checked on entry to each node, so the text can pass the limit by what a node that has already
  // begun still writes.
  if (out.size() > kLimit) return;
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  if (n.isText) {
    auto t = normalizeSpace(n.data);
    if (!t.empty()) out += pad + "\"" + t + "\"\n";
    return;
  }
  out += pad + "<" + n.tag;
  for (auto& [k, v] : n.attrs) out += " " + k + (v.empty() ? "" : "=\"" + v + "\"");
  if (!n.className.empty()) out += " class=\"" + n.className + "\"";
  if (!n.style.empty()) out += " style=\"" + n.style + "\"";
  // A field's value is printed even when empty, since it lives outside the attributes and a failed
  // test often turns on it.
  if (n.tag == "input" || n.tag == "textarea" || n.tag == "select") out += " value=\"" + n.value + "\"";
  if (n.checked) out += " checked";
  out += ">";
  if (&n == focused) out += " [focused]";
  // hidden() also looks at the ancestors, so the parent is asked as well: only the top of a hidden
  // branch gets the mark.
  if (hidden(n) && (!n.parent || !hidden(*n.parent))) out += " [hidden]";
  if (n.tag == "style" || n.tag == "script") {
    out += " (" + std::to_string(n.textContent().size()) + " characters)\n";
    return;
  }
  // A lone text stays on the element's line.
  if (n.children.size() == 1 && n.children[0]->isText) {
    out += " \"" + normalizeSpace(n.children[0]->data) + "\"\n";
    return;
  }
  out += "\n";
  for (auto* c : n.children) dumpInto(*c, focused, depth + 1, out);
  if (out.size() > kLimit && out.compare(out.size() - 2, 2, "…\n") != 0) out += "…\n";
}
}  // namespace

// Tries labelling first, then a placeholder for text fields and selects or the content for
// everything else, then alt, then title. An image has no text, so it falls through to its alt.
std::string accessibleName(const DomNode& n, const DomNode& root) {
  if (auto l = labelOf(n, root)) return *l;
  auto role = roleOf(n);
  // What these fields contain is their value, not their name, so their content is left out here.
  if (role == "textbox" || role == "searchbox" || role == "combobox") {
    if (auto ph = n.attr("placeholder")) return normalizeSpace(*ph);
  } else if (auto text = readText(n, true); !text.empty()) {
    return text;
  }
  if (auto alt = n.attr("alt")) return normalizeSpace(*alt);
  if (auto title = n.attr("title")) return normalizeSpace(*title);
  return "";
}

std::string dumpNode(const DomNode& node, const DomNode* focused) {
  std::string out;
  dumpInto(node, focused, 0, out);
  return out;
}

// ---- TextMatch ---------------------------------------------------------------------------

TextMatch::TextMatch(std::string exact)
    : test_([exact = normalizeSpace(exact)](const std::string& t) { return t == exact; }),
      what_("\"" + exact + "\"") {}

// The pattern is copied into the test, so the caller's may go away. It is searched for, so a match
// on part of the text is enough.
TextMatch::TextMatch(const std::regex& pattern)
    : test_([pattern](const std::string& t) { return std::regex_search(t, pattern); }),
      what_("a text the pattern finds") {}

// The part is normalised like the texts it is compared with; otherwise "a  b" with two spaces
// could not match. An empty part is found in every text.
TextMatch containing(std::string part) {
  return TextMatch([part = normalizeSpace(part)](const std::string& t) { return t.find(part) != std::string::npos; },
                   "a text containing \"" + part + "\"");
}

// ---- Element -----------------------------------------------------------------------------

std::string Element::text() const { return readText(*node_, false); }

std::optional<std::string> Element::attr(const std::string& name) const {
  if (auto v = node_->attr(name)) return *v;
  return std::nullopt;
}

std::string Element::style(std::string_view property) const { return styleProperty(node_->style, property); }

// Works from inline styles alone. A property that is not set moves on to the parent only if it is
// in the inherited list: color climbs, width gives "" at once.
std::string Element::computedStyle(std::string_view property) const {
  for (auto* p = node_; p; p = p->parent) {
    auto v = styleProperty(p->style, property);
    if (!v.empty() && v != "inherit") return v;
    // An explicit "inherit" climbs for any property: width:inherit under a parent with width:10px
    // gives "10px".
    if (!inherited(property) && v != "inherit") return "";
  }
  return "";
}

// Runs of spaces give no empty names: "a  b " yields "a" and "b". The view is only cut down from
// the front; the class text itself stays untouched.
std::vector<std::string> Element::classes() const {
  std::vector<std::string> out;
  std::string_view s = node_->className;
  while (!s.empty()) {
    auto start = s.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    s.remove_prefix(start);
    auto end = s.find(' ');
    out.emplace_back(s.substr(0, end));
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return out;
}

bool Element::hasClass(std::string_view name) const {
  auto all = classes();
  return std::find(all.begin(), all.end(), name) != all.end();
}

bool Element::disabled() const {
  if (node_->hasAttr("disabled")) return true;
  // A disabled fieldset turns off only the controls inside it, while the element's own attribute
  // counts on any tag.
  if (!isControl(*node_)) return false;
  for (auto* p = node_->parent; p; p = p->parent)
    if (p->tag == "fieldset" && p->hasAttr("disabled")) return true;
  return false;
}

bool Element::focused() const { return screen_->dom.activeElement() == node_; }

bool Element::visible() const { return node_->connected() && !hidden(*node_); }

std::string Element::role() const { return roleOf(*node_); }

std::string Element::accessibleName() const { return testing::accessibleName(*node_, topOf(*node_)); }

std::string Element::dump() const { return dumpNode(*node_, screen_->dom.activeElement()); }

// A handle can outlive its node's place in the document. Throwing here stops a test from acting on
// a removed element, and the message shows both it and the current screen.
void Element::requireOnScreen(const char* action) const {
  if (!node_->connected())
    throw std::logic_error(std::string(action) + ": the element is no longer on the screen\n-- element --\n" + dump() +
                           "-- screen --\n" + screen_->dump());
}

// Takes the event by value, because dispatch writes the target's value and checked state into it.
// Returns whether a handler cancelled it.
bool Element::fire(std::string_view type, Event event) {
  requireOnScreen("fire");
  event.type = Atom::of(type);
  return screen_->dispatch(*node_, event);
}

// Follows a browser's order: focus, toggle, click, then input and change, and last the click a
// label passes on.
bool Element::click(const Event& modifiers) {
  requireOnScreen("click");
  // Browsers send no click to a disabled control, nor to anything inside one.
  for (auto* p = node_; p; p = p->parent)
    if ((p->tag == "button" || p->tag == "input" || p->tag == "select" || p->tag == "textarea") &&
        p->hasAttr("disabled"))
      return false;
  // Pressing the button focuses what takes the focus, the element or its nearest such ancestor.
  for (auto* p = node_; p && p->id != 0; p = p->parent)
    if (focusable(*p)) {
      // If neither the element nor an ancestor takes the focus, it stays where it was.
      screen_->dom.focus(p);
      break;
    }
  if (!node_->connected()) return false;  // a focus handler took it away
  Event e = modifiers;
  bool toggles = false;
  const bool wasChecked = node_->checked;
  if (node_->tag == "input") {
    auto type = node_->attr("type");
    if (type && (*type == "checkbox" || *type == "radio")) {
      toggles = true;
      // The toggle comes before the event, so a click handler already sees the new state. A radio
      // can only be switched on this way.
      node_->checked = *type == "radio" ? true : !node_->checked;
      e.checked = node_->checked;
    }
  }
  e.value = node_->value;
  const bool cancelled = fire("click", std::move(e));
  if (toggles) {
    if (cancelled) {
      node_->checked = wasChecked;  // a cancelled click takes the toggle back
    } else if (node_->connected() && node_->checked != wasChecked) {
      // Reached only when the state really changed: clicking a radio that is already on sends the
      // click but neither input nor change.
      Event input;
      input.checked = node_->checked;
      fire("input", input);
      if (node_->connected()) fire("change", input);
    }
  }
  // A label passes the click on to its control.
  if (!cancelled && node_->tag == "label" && node_->connected())
    if (auto* control = controlOf(*node_); control && control->connected())
      Element(*screen_, *control).click(modifiers);
  // Tells only about the click on this element; what became of the one passed on to a label's
  // control is not reported.
  return cancelled;
}

// Sends keydown, input and keyup for each character and appends it to the value in between. A
// cancelled keydown drops the character but not its keyup.
void Element::type(const std::string& text) {
  requireOnScreen("type");
  if (disabled() || node_->hasAttr("readonly"))
    throw std::logic_error("typing into a disabled or read-only field\n-- element --\n" + dump());
  focus();
  std::optional<size_t> max;
  if (auto m = node_->attr("maxlength")) {
    try {
      // A maxlength that is not a number makes stoul throw, which leaves max empty and the field
      // without a limit.
      max = static_cast<size_t>(std::stoul(*m));
    } catch (...) {
    }
  }
  // Goes by whole characters, since a single byte of "é" would put broken UTF-8 into the value.
  for (auto& ch : splitCodePoints(text)) {
    if (!node_->connected()) break;
    if (ch == "\n" && node_->tag != "textarea") {
      screen_->key(node_, "Enter", {});
      // Enter goes through Screen::key, so page listeners hear it. It adds nothing to a one-line
      // field's value.
      continue;
    }
    Event down;
    down.key = ch;
    down.value = node_->value;
    down.type = Atom::of("keydown");
    const bool cancelled = screen_->dispatch(*node_, down);
    // The length is measured anew each time, as a handler may have rewritten the value. With
    // maxlength 3 and "ab" in the field, typing "cd" adds "c" (2 < 3) and refuses "d" (3 < 3
    // fails).
    if (!cancelled && node_->connected() && (!max || codePoints(node_->value) < *max)) {
      node_->value += ch;
      Event input;
      input.value = node_->value;
      fire("input", input);
    }
    if (node_->connected()) {
      Event up;
      up.key = ch;
      up.value = node_->value;
      fire("keyup", up);
    }
  }
}

void Element::clear() {
  requireOnScreen("clear");
  if (disabled() || node_->hasAttr("readonly"))
    throw std::logic_error("clearing a disabled or read-only field\n-- element --\n" + dump());
  focus();
  // A field that is already empty has been focused but sends no input event.
  if (node_->value.empty()) return;
  node_->value.clear();
  // An empty event is enough, because dispatch fills in the value from the node.
  fire("input", {});
}

void Element::fill(const std::string& text) {
  // If a handler removes the field while it is being cleared, type() throws. An empty text leaves
  // it just cleared.
  clear();
  type(text);
}

// Sets value and checked state directly and sends one change event, with no focus move and no
// input event before it.
void Element::change(const std::string& value, bool checked) {
  requireOnScreen("change");
  node_->value = value;
  node_->checked = checked;
  Event e;
  e.value = value;
  e.checked = checked;
  fire("change", std::move(e));
}

void Element::select(const std::string& value) {
  requireOnScreen("select");
  if (node_->tag != "select") throw std::logic_error("select: not a select element\n-- element --\n" + dump());
  bool known = false;
  walk(*node_, [&](DomNode& d) {
    if (d.tag == "option") {
      auto v = d.attr("value");
      // An option without a value attribute stands for its text, as in HTML.
      known = known || (v ? *v : readText(d, true)) == value;
    }
  });
  // Thrown before anything is touched, so an unknown value leaves focus and selection as they
  // were.
  if (!known) throw std::logic_error("select: no option with the value \"" + value + "\"\n-- element --\n" + dump());
  focus();
  node_->value = value;
  fire("input", {});
  if (node_->connected()) fire("change", {});
}

bool Element::press(const std::string& key, const Event& modifiers) {
  requireOnScreen("press");
  // An element that cannot take the focus still receives the key; the focus then stays where it
  // is.
  if (focusable(*node_)) screen_->dom.focus(node_);
  return screen_->key(node_, key, modifiers);
}

void Element::focus() {
  requireOnScreen("focus");
  screen_->dom.focus(node_);
}

void Element::blur() {
  if (screen_->dom.activeElement() == node_) screen_->dom.focus(nullptr);
}

// ---- Queries -----------------------------------------------------------------------------

DomNode& Queries::root() const { return root_ ? *root_ : screen_->dom.container(); }

// Collects matching descendants in document order; the root itself is not a candidate.
std::vector<DomNode*> Queries::match(const mv::Function<bool(DomNode&)>& pred) const {
  std::vector<DomNode*> out;
  DomNode& top = root();
  // Held in a named variable so that the lambda can call itself through the reference it captures.
  mv::Function<void(DomNode&)> visit = [&](DomNode& n) {
    if (n.isText || n.tag == "style" || n.tag == "script") return;
    if (!hidden_ && (n.hasAttr("hidden") || styleProperty(n.style, "display") == "none")) return;
    // The check above cuts off whole branches. hidden() adds visibility:hidden, and anything above
    // the root that keeps the searched part out of sight.
    if (&n != &top && pred(n) && (hidden_ || !hidden(n))) out.push_back(&n);
    for (auto* c : n.children) visit(*c);
  };
  visit(top);
  return out;
}

std::vector<Element> Queries::elements(const std::vector<DomNode*>& nodes) const {
  std::vector<Element> out;
  for (auto* n : nodes) out.emplace_back(*screen_, *n);
  return out;
}

// Several hits throw even when the element is not required, so an empty optional means exactly
// that nothing was found.
std::optional<Element> Queries::pick(const std::vector<Element>& found, const std::string& what, bool required) const {
  if (found.size() == 1) return found[0];
  if (found.empty() && !required) return std::nullopt;
  std::string message =
      (found.empty() ? "found no element with " : "found " + std::to_string(found.size()) + " elements with ") + what;
  if (root_) message += " inside <" + root_->tag + ">";
  if (!hidden_) message += " (hidden ones left out)";
  message += "\n-- " + std::string(root_ ? "searched" : "screen") + " --\n" + dump();
  throw std::runtime_error(message);
}

std::vector<Element> Queries::allByText(const TextMatch& wanted) const {
  // Ancestors read the same text as the element that holds it: for a div around a lone p with "Hi"
  // both match, and the filter below keeps the p.
  auto found = match([&](DomNode& n) { return wanted(readText(n, hidden_)); });
  // The innermost: drop elements that only match through a matching descendant.
  std::vector<DomNode*> inner;
  for (auto* n : found)
    if (std::none_of(found.begin(), found.end(), [&](DomNode* other) { return other != n && n->contains(other); }))
      inner.push_back(n);
  return elements(inner);
}
Element Queries::getByText(const TextMatch& t) const { return *pick(allByText(t), "text " + t.describe(), true); }
std::optional<Element> Queries::queryByText(const TextMatch& t) const {
  return pick(allByText(t), "text " + t.describe(), false);
}

std::vector<Element> Queries::allByLabel(const TextMatch& label) const {
  // Labels are looked up from the top of the tree, so a search inside an element still finds a
  // label that stands outside it.
  const DomNode& top = topOf(root());
  return elements(match([&](DomNode& n) {
    auto l = labelOf(n, top);
    return l && label(*l);
  }));
}
Element Queries::getByLabel(const TextMatch& l) const { return *pick(allByLabel(l), "label " + l.describe(), true); }
std::optional<Element> Queries::queryByLabel(const TextMatch& l) const {
  return pick(allByLabel(l), "label " + l.describe(), false);
}

// A null name accepts any element of the role. The name is worked out last, only for nodes that
// passed the other tests, because it may read a whole subtree.
std::vector<Element> Queries::byRole(std::string_view role, const TextMatch* name) const {
  const DomNode& top = topOf(root());
  return elements(match([&](DomNode& n) {
    return roleOf(n) == role && (hidden_ || !ariaHidden(n)) && (!name || (*name)(accessibleName(n, top)));
  }));
}
namespace {
std::string roleQuery(std::string_view role, const TextMatch* name) {
  return "role " + std::string(role) + (name ? " named " + name->describe() : "");
}
}  // namespace
std::vector<Element> Queries::allByRole(std::string_view role) const { return byRole(role, nullptr); }
std::vector<Element> Queries::allByRole(std::string_view role, const TextMatch& name) const {
  return byRole(role, &name);
}
Element Queries::getByRole(std::string_view role) const {
  return *pick(byRole(role, nullptr), roleQuery(role, nullptr), true);
}
Element Queries::getByRole(std::string_view role, const TextMatch& name) const {
  return *pick(byRole(role, &name), roleQuery(role, &name), true);
}
std::optional<Element> Queries::queryByRole(std::string_view role) const {
  return pick(byRole(role, nullptr), roleQuery(role, nullptr), false);
}
std::optional<Element> Queries::queryByRole(std::string_view role, const TextMatch& name) const {
  return pick(byRole(role, &name), roleQuery(role, &name), false);
}

std::vector<Element> Queries::allByTitle(const TextMatch& title) const {
  return elements(match([&](DomNode& n) {
    auto t = n.attr("title");
    return t && title(normalizeSpace(*t));
  }));
}
Element Queries::getByTitle(const TextMatch& t) const { return *pick(allByTitle(t), "title " + t.describe(), true); }
std::optional<Element> Queries::queryByTitle(const TextMatch& t) const {
  return pick(allByTitle(t), "title " + t.describe(), false);
}

// The element replaces the current root, so it need not lie below it. The choice about hidden
// elements carries over.
Queries Queries::within(const Element& element) const { return Queries(*screen_, &element.node(), hidden_); }
Queries Queries::includingHidden() const { return Queries(*screen_, root_, true); }

std::string Queries::text() const { return readText(root(), hidden_); }

std::string Queries::dump() const { return dumpNode(root(), screen_->dom.activeElement()); }

// ---- Screen ------------------------------------------------------------------------------

Screen::Screen(bool desktop)
    : Queries(*this, nullptr, false), platform(desktop ? fakes.desktop() : fakes.web()), runtime_(platform, dom) {
  // Focus moves tell the tree, as the browser's focus and blur events do.
  dom.onFocusChange = [this](DomNode* lost, DomNode* gained) {
    auto tell = [this](DomNode* n, const char* type, const char* bubbling) {
      // An element that has left the document gets no event, and the handler of the first event
      // may remove it before the second, hence the repeated check.
      if (!n || !n->connected()) return;
      Event e;
      e.type = Atom::of(type);
      dispatch(*n, e);
      if (!n->connected()) return;
      Event b;
      b.type = Atom::of(bubbling);
      dispatch(*n, b);
    };
    // The loser hears first, so its blur handlers and their frames have run before the gainer's
    // focus event.
    tell(lost, "blur", "focusout");
    tell(gained, "focus", "focusin");
  };
  // Whatever the fakes deliver from outside is followed by the frames it asked for.
  fakes.afterDelivery([this] { settle(); });
}

Screen::~Screen() {
  // Both callbacks hold this screen. They are taken off before unmounting, so that a focus change
  // on the way does not dispatch into a tree being torn down.
  fakes.afterDelivery(nullptr);
  dom.onFocusChange = nullptr;
  runtime_.unmount();
}

// Every element event passes through here. Frames run before it returns, so the target may be gone
// afterwards and callers must ask connected() again.
bool Screen::dispatch(DomNode& target, Event& event) {
  if (!target.connected()) throw std::logic_error("the element is no longer on the screen\n-- screen --\n" + dump());
  // Runs from the target outwards and stops below the container. Nodes without a positive id are
  // skipped.
  std::vector<int32_t> path;
  for (auto* p = &target; p && p != &dom.container(); p = p->parent)
    if (p->id > 0) path.push_back(p->id);
  // Every event carries its target's value and checked state, as the browser backend sends
  // them: a focus move must not read as an edit that emptied a field.
  event.value = target.value;
  event.checked = target.checked;
  bool cancelled = runtime_.dispatch(event, path.data(), path.size());
  settle();
  return cancelled;
}

bool Screen::key(DomNode* target, const std::string& key, const Event& modifiers) {
  mv::KeyPress k{key, modifiers.ctrl, modifiers.shift, modifiers.alt, modifiers.meta};
  // The page's own listeners sit on the window and hear the key first.
  bool cancelled = fakes.page.pressKey(k);
  Event down = modifiers;
  down.key = key;
  if (target && target->connected()) {
    down.type = Atom::of("keydown");
    down.value = target->value;
    // dispatch stands on the left of the || so that it runs even when the page has already
    // cancelled the key.
    cancelled = dispatch(*target, down) || cancelled;
  }
  if (!cancelled) {
    const std::string role = target ? roleOf(*target) : "";
    if (key == "Tab") {
      moveFocus(modifiers.shift);
    } else if (target && target->connected() && key == "Enter" && (role == "button" || role == "link") &&
               (target->tag == "button" || target->tag == "a" || target->tag == "input")) {
      // The tag is tested besides the role because browsers do not click a div with role="button"
      // on Enter; such an element needs its own key handler.
      Element(*this, *target).click(modifiers);
    } else if (target && target->connected() && key == " " &&
               (target->tag == "button" || role == "checkbox" || role == "radio") && isControl(*target)) {
      // Space works on buttons, checkboxes and radios but not on links, which only Enter follows.
      Element(*this, *target).click(modifiers);
    }
  }
  // The keyup goes to the element that had the keydown, even if Tab has moved the focus meanwhile,
  // unless it has left the document.
  if (target && target->connected()) {
    Event up = modifiers;
    up.key = key;
    up.value = target->value;
    up.type = Atom::of("keyup");
    dispatch(*target, up);
  }
  return cancelled;
}

bool Screen::press(const std::string& key, const Event& modifiers) {
  // With nothing focused the target is null: page listeners still hear the key and Tab still moves
  // the focus.
  return this->key(dom.activeElement(), key, modifiers);
}

void Screen::tab(bool backwards) {
  Event m;
  m.shift = backwards;
  press("Tab", m);
}

void Screen::moveFocus(bool backwards) {
  // Sequential order: positive tabindex first, in its order, then the rest in document order.
  std::vector<DomNode*> order;
  walk(dom.container(), [&](DomNode& n) {
    if (&n == &dom.container() || !focusable(n)) return;
    // A negative tabindex lets an element take the focus by click or by code, but keeps it out of
    // the Tab order.
    if (auto t = n.attr("tabindex"); t && t->starts_with('-')) return;
    order.push_back(&n);
  });
  // No tabindex, 0 or an unreadable one ranks last. Elements with none, 2, 0 and 1 are visited as
  // 1, 2, none, 0.
  auto rank = [](DomNode* n) {
    int t = 0;
    if (auto v = n->attr("tabindex")) try {
        t = std::stoi(*v);
      } catch (...) {
      }
    return t > 0 ? t : INT32_MAX;
  };
  // The sort must be stable: equal ranks keep the document order in which walk found them.
  std::stable_sort(order.begin(), order.end(), [&](DomNode* a, DomNode* b) { return rank(a) < rank(b); });
  if (order.empty()) return;
  DomNode* current = dom.activeElement();
  // Without a focused element, or with one outside the Tab order, the move starts at the first
  // element, or at the last when going backwards. At either end it wraps round.
  auto it = std::find(order.begin(), order.end(), current);
  DomNode* next;
  if (it == order.end())
    next = backwards ? order.back() : order.front();
  else if (backwards)
    next = it == order.begin() ? order.back() : *(it - 1);
  else
    next = it + 1 == order.end() ? order.front() : *(it + 1);
  dom.focus(next);
}

std::optional<Element> Screen::focused() {
  if (auto* n = dom.activeElement()) return Element(*this, *n);
  return std::nullopt;
}

void Screen::advance(int64_t ms) {
  // Timers come first, then the frames they asked for, so the screen is up to date when a test
  // looks at it.
  fakes.time.advance(ms);
  settle();
}

void Screen::settle() {
  // Frames asked for while a frame is being rendered run after it, not inside it.
  if (runtime_.flushing()) return;
  fakes.time.runFrames();
}

}  // namespace ui::testing
