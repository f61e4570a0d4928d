#include "ui/testing/screen.h"

#include <functional>
#include <stdexcept>

namespace ui::testing {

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
void walk(DomNode& n, const std::function<void(DomNode&)>& f) {
  f(n);
  for (auto* c : n.children) walk(*c, f);
}

const DomNode* findById(const DomNode& root, const std::string& id) {
  if (auto v = root.attr("id"); v && *v == id) return &root;
  for (auto* c : root.children)
    if (auto* f = findById(*c, id)) return f;
  return nullptr;
}

bool contains(const DomNode& outer, const DomNode* inner) {
  for (auto* p = inner; p; p = p->parent)
    if (p == &outer) return true;
  return false;
}
}  // namespace

namespace {
// A name given by labelling: aria-label, aria-labelledby, or a label element around or for it.
std::optional<std::string> labelOf(const DomNode& n, const DomNode& root) {
  if (auto l = n.attr("aria-label")) return normalizeSpace(*l);
  if (auto by = n.attr("aria-labelledby"))
    if (auto* target = findById(root, *by)) return normalizeSpace(target->textContent());
  if (n.tag != "input" && n.tag != "textarea" && n.tag != "select") return std::nullopt;
  for (auto* p = n.parent; p; p = p->parent)
    if (p->tag == "label") return normalizeSpace(p->textContent());
  if (auto id = n.attr("id")) {
    std::optional<std::string> found;
    walk(const_cast<DomNode&>(root), [&](DomNode& d) {
      if (d.tag == "label")
        if (auto f = d.attr("for"); f && *f == *id) found = normalizeSpace(d.textContent());
    });
    return found;
  }
  return std::nullopt;
}
}  // namespace

std::string accessibleName(const DomNode& n, const DomNode& root) {
  if (auto l = labelOf(n, root)) return *l;
  auto role = roleOf(n);
  if (role == "textbox" || role == "searchbox" || role == "combobox") {
    if (auto ph = n.attr("placeholder")) return normalizeSpace(*ph);
  } else if (auto text = normalizeSpace(n.textContent()); !text.empty()) {
    return text;
  }
  if (auto alt = n.attr("alt")) return normalizeSpace(*alt);
  if (auto title = n.attr("title")) return normalizeSpace(*title);
  return "";
}

namespace {
// How a failed query names what it looked for.
std::string textQuery(std::string_view text) { return "text \"" + std::string(text) + "\""; }
std::string roleQuery(std::string_view role, std::optional<std::string_view> name) {
  return "role " + std::string(role) + (name ? " named \"" + std::string(*name) + "\"" : "");
}
}  // namespace

// ---- Element -----------------------------------------------------------------------------

std::string Element::text() const { return normalizeSpace(node_->textContent()); }

std::optional<std::string> Element::attr(const std::string& name) const {
  if (auto v = node_->attr(name)) return *v;
  return std::nullopt;
}

std::string Element::style(std::string_view property) const {
  // Declarations are "name:value;" as the runtime writes them; the last one wins, as in CSS.
  std::string found;
  std::string_view s = node_->style;
  while (!s.empty()) {
    auto end = s.find(';');
    auto decl = s.substr(0, end);
    if (auto colon = decl.find(':'); colon != std::string_view::npos) {
      auto name = normalizeSpace(decl.substr(0, colon));
      if (name == property) found = normalizeSpace(decl.substr(colon + 1));
    }
    if (end == std::string_view::npos) break;
    s.remove_prefix(end + 1);
  }
  return found;
}

bool Element::focused() const { return screen_->focused_ == node_; }

bool Element::fire(std::string_view type, Event event) {
  event.type = Atom::of(type);
  return screen_->dispatch(*node_, event);
}

bool Element::click(const Event& modifiers) {
  // Browsers send no click to a disabled control, nor to anything inside one.
  for (auto* p = node_; p; p = p->parent)
    if ((p->tag == "button" || p->tag == "input" || p->tag == "select" || p->tag == "textarea") &&
        p->hasAttr("disabled"))
      return false;
  Event e = modifiers;
  if (node_->tag == "input") {
    auto type = node_->attr("type");
    if (type && (*type == "checkbox" || *type == "radio")) {
      node_->checked = *type == "radio" ? true : !node_->checked;
      e.checked = node_->checked;
    }
  }
  return fire("click", std::move(e));
}

void Element::type(const std::string& text) {
  if (disabled()) throw std::logic_error("typing into a disabled control");
  focus();
  node_->value = text;
  Event e;
  e.value = text;
  fire("input", std::move(e));
}

void Element::change(const std::string& value, bool checked) {
  node_->value = value;
  node_->checked = checked;
  Event e;
  e.value = value;
  e.checked = checked;
  fire("change", std::move(e));
}

bool Element::press(const std::string& key, const Event& modifiers) {
  Event e = modifiers;
  e.key = key;
  e.value = node_->value;
  bool cancelled = fire("keydown", e);
  fire("keyup", e);
  return cancelled;
}

void Element::focus() {
  if (screen_->focused_ == node_) return;
  if (screen_->focused_) Element(*screen_, *screen_->focused_).blur();
  screen_->focused_ = node_;
  fire("focus");
}

void Element::blur() {
  if (screen_->focused_ != node_) return;
  screen_->focused_ = nullptr;
  fire("blur");
}

// ---- Screen ------------------------------------------------------------------------------

Screen::Screen(bool desktop) : platform(desktop ? fakes.desktop() : fakes.web()), runtime_(platform, dom) {}

Screen::~Screen() { runtime_.unmount(); }

bool Screen::dispatch(DomNode& target, Event& event) {
  if (!contains(dom.container(), &target)) throw std::logic_error("the element is no longer on the screen");
  std::vector<int32_t> path;
  for (auto* p = &target; p && p != &dom.container(); p = p->parent)
    if (p->id > 0) path.push_back(p->id);
  if (event.type == Atom::of("input") || event.type == Atom::of("change")) event.value = target.value;
  bool cancelled = runtime_.dispatch(event, path.data(), path.size());
  fakes.time.runFrames();
  return cancelled;
}

std::vector<DomNode*> Screen::match(const std::function<bool(DomNode&)>& pred) {
  std::vector<DomNode*> out;
  walk(dom.container(), [&](DomNode& n) {
    if (&n != &dom.container() && !n.isText && pred(n)) out.push_back(&n);
  });
  return out;
}

Element Screen::only(std::vector<DomNode*> found, const std::string& what) {
  if (found.size() == 1) return Element(*this, *found[0]);
  throw std::runtime_error((found.empty() ? "found no element with " : "found " + std::to_string(found.size()) +
                                                                           " elements with ") +
                           what + "\n-- screen text --\n" + text());
}

std::vector<Element> Screen::allByText(std::string_view wanted) {
  auto found = match([&](DomNode& n) { return normalizeSpace(n.textContent()) == wanted; });
  // The innermost: drop elements that only match through a matching descendant.
  std::vector<Element> out;
  for (auto* n : found) {
    bool inner = true;
    for (auto* other : found)
      if (other != n && contains(*n, other)) inner = false;
    if (inner) out.emplace_back(*this, *n);
  }
  return out;
}

Element Screen::getByText(std::string_view t) { return *pick(allByText(t), textQuery(t), true); }

std::optional<Element> Screen::queryByText(std::string_view t) { return pick(allByText(t), textQuery(t), false); }

Element Screen::getByLabel(std::string_view label) {
  return only(match([&](DomNode& n) { return labelOf(n, dom.container()) == label; }),
              "label \"" + std::string(label) + "\"");
}

std::optional<Element> Screen::queryByLabel(std::string_view label) {
  try {
    return getByLabel(label);
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("found no element", 0) == 0) return std::nullopt;
    throw;
  }
}

std::vector<Element> Screen::allByRole(std::string_view role, std::optional<std::string_view> name) {
  std::vector<Element> out;
  for (auto* n : match([&](DomNode& n) {
         return roleOf(n) == role && (!name || accessibleName(n, dom.container()) == *name);
       }))
    out.emplace_back(*this, *n);
  return out;
}

Element Screen::getByRole(std::string_view role, std::optional<std::string_view> name) {
  return *pick(allByRole(role, name), roleQuery(role, name), true);
}

std::optional<Element> Screen::queryByRole(std::string_view role, std::optional<std::string_view> name) {
  return pick(allByRole(role, name), roleQuery(role, name), false);
}

std::optional<Element> Screen::pick(const std::vector<Element>& found, const std::string& what, bool required) {
  if (found.empty() && !required) return std::nullopt;
  std::vector<DomNode*> nodes;
  for (auto& e : found) nodes.push_back(&e.node());
  return only(nodes, what);
}

std::string Screen::text() { return normalizeSpace(dom.container().textContent()); }

void Screen::advance(int64_t ms) {
  fakes.time.advance(ms);
  fakes.time.runFrames();
}

void Screen::settle() { fakes.time.runFrames(); }

}  // namespace ui::testing
