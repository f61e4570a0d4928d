#include "widgets/stylesheet_check.h"

#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace mv::widgets {

namespace {

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// One spelling per selector: runs of white space made one space, none around combinators and
// commas outside brackets, so ".a>.b" and ".a > .b" are the same selector.
std::string normalised(std::string_view selector) {
  std::string out;
  int depth = 0;
  char quote = 0;
  bool pendingSpace = false;
  auto combinator = [](char c) { return c == '>' || c == '+' || c == '~' || c == ','; };
  for (char c : selector) {
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (space(c)) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.empty() && !(depth == 0 && (combinator(c) || combinator(out.back())))) out += ' ';
    pendingSpace = false;
    if (c == '"' || c == '\'') quote = c;
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
    out += c;
  }
  return out;
}

// The selectors of a rule's prelude, split at the commas outside brackets and strings.
std::vector<std::string> selectorsOf(std::string_view prelude) {
  std::vector<std::string> out;
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i <= prelude.size(); ++i) {
    char c = i < prelude.size() ? prelude[i] : ',';
    if (quote) {
      if (c == quote) quote = 0;
      if (i < prelude.size()) continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    else if (c == ',' && (depth == 0 || i == prelude.size())) {
      std::string s = normalised(trimmed(prelude.substr(start, i - start)));
      if (!s.empty()) out.push_back(std::move(s));
      start = i + 1;
    }
  }
  return out;
}

// At-rules whose blocks hold rules with selectors; every other at-rule's block is skipped.
bool holdsRules(const std::string& prelude) {
  for (const char* name : {"@media", "@supports", "@container", "@layer", "@document"}) {
    std::string_view n(name);
    if (prelude.compare(0, n.size(), n) != 0) continue;
    if (prelude.size() == n.size() || prelude[n.size()] == ' ' || prelude[n.size()] == '(') return true;
  }
  return false;
}

// True when selector can match an element of a document whose elements carry only the given
// classes: every class it names is among them. Classes within :not(...) name what an element
// is not, so they ask for nothing.
bool canMatch(std::string_view selector, const ClassNames& classes) {
  for (size_t i = 0; i < selector.size(); ++i) {
    if (selector.compare(i, 5, ":not(") == 0) {
      int depth = 0;
      for (; i < selector.size(); ++i) {
        if (selector[i] == '(') ++depth;
        else if (selector[i] == ')' && --depth == 0) break;
      }
      continue;
    }
    if (selector[i] == '[') {  // an attribute's value may hold a dot
      i = std::min(selector.find(']', i), selector.size());
      continue;
    }
    if (selector[i] != '.') continue;
    size_t end = i + 1;
    auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
    while (end < selector.size() && nameChar(selector[end])) ++end;
    if (end > i + 1 && !classes.contains(selector.substr(i + 1, end - i - 1))) return false;
    i = end - 1;
  }
  return true;
}

// Reads the sheet's rule blocks, counting each selector per context; given classes, it also
// writes into cut the rules that can apply to them.
class Scanner {
 public:
  explicit Scanner(std::string_view css) : css_(css) {}
  Scanner(std::string_view css, const ClassNames& classes, std::string& cut)
      : css_(css), classes_(&classes), cut_(&cut) {}

  std::vector<std::string> run() {
    std::string cleaned;
    if (auto error = withoutComments(cleaned)) return {*error};
    css_ = cleaned;
    pos_ = 0;
    if (auto error = rules("", false)) return {*error};
    std::vector<std::string> problems;
    for (const auto& [key, count] : seen_) {
      if (count < 2) continue;
      const auto& [context, selector] = key;
      std::string line = "\"" + selector + "\" is written in " + std::to_string(count) + " rule blocks";
      line += context.empty() ? " at the top level" : " within " + context;
      problems.push_back(std::move(line));
    }
    return problems;
  }

 private:
  std::optional<std::string> withoutComments(std::string& out) const {
    char quote = 0;
    for (size_t i = 0; i < css_.size(); ++i) {
      char c = css_[i];
      if (quote) {
        if (c == '\\' && i + 1 < css_.size()) {
          out += c;
          out += css_[++i];
          continue;
        }
        if (c == quote) quote = 0;
        out += c;
      } else if (c == '/' && i + 1 < css_.size() && css_[i + 1] == '*') {
        size_t end = css_.find("*/", i + 2);
        if (end == std::string_view::npos) return "a comment is never closed";
        i = end + 1;
        out += ' ';
      } else {
        if (c == '"' || c == '\'') quote = c;
        out += c;
      }
    }
    if (quote) return std::string("a string is never closed");
    return std::nullopt;
  }

  // True while the character at pos_ is part of a string (its quotes included), which may hold
  // any brace or semicolon; an escaped character is stepped over.
  bool inString(char& quote) {
    char c = css_[pos_];
    if (quote) {
      if (c == '\\') ++pos_;
      else if (c == quote) quote = 0;
      return true;
    }
    if (c == '"' || c == '\'') quote = c;
    return quote != 0;
  }

  // Skips a block whose '{' has just been read, up to its matching '}'.
  std::optional<std::string> skipBlock() {
    int depth = 1;
    char quote = 0;
    for (; pos_ < css_.size(); ++pos_) {
      char c = css_[pos_];
      if (inString(quote)) {
        continue;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        ++pos_;
        return std::nullopt;
      }
    }
    return std::string("a block is never closed");
  }

  // Writes the block just read, from blockStart up to its closing brace, into the cut.
  void keep(const std::string& prelude, size_t blockStart) {
    *cut_ += prelude + "{" + trimmed(css_.substr(blockStart, pos_ - 1 - blockStart)) + "}";
  }

  // Reads rules up to the end of the sheet, or up to the '}' closing the context's block.
  std::optional<std::string> rules(const std::string& context, bool nested) {
    size_t start = pos_;
    char quote = 0;
    for (; pos_ < css_.size(); ++pos_) {
      char c = css_[pos_];
      if (inString(quote)) {
        continue;
      } else if (c == ';') {
        start = pos_ + 1;  // a statement at-rule such as @import
      } else if (c == '}') {
        if (!nested) return std::string("a '}' closes no block");
        if (!trimmed(css_.substr(start, pos_ - start)).empty()) return "a rule within " + context + " has no block";
        ++pos_;
        return std::nullopt;
      } else if (c == '{') {
        std::string prelude = normalised(trimmed(css_.substr(start, pos_ - start)));
        ++pos_;
        const size_t blockStart = pos_;
        if (!prelude.empty() && prelude[0] == '@') {
          if (holdsRules(prelude)) {
            // In a cut, the block is written only when some of its rules are.
            size_t mark = cut_ ? cut_->size() : 0;
            if (cut_) *cut_ += prelude + "{";
            if (auto error = rules(context.empty() ? prelude : context + " " + prelude, true)) return error;
            if (cut_ && cut_->size() == mark + prelude.size() + 1) cut_->resize(mark);
            else if (cut_) *cut_ += "}";
          } else if (auto error = skipBlock()) {
            return error;
          } else if (cut_) {  // keyframes, fonts: kept whole
            keep(prelude, blockStart);
          }
        } else {
          if (prelude.empty()) return std::string("a rule block has no selector");
          bool applies = false;
          for (auto& selector : selectorsOf(prelude)) {
            if (classes_ && canMatch(selector, *classes_)) applies = true;
            ++seen_[{context, std::move(selector)}];
          }
          if (auto error = skipBlock()) return error;
          if (applies) keep(prelude, blockStart);
        }
        start = pos_;
        --pos_;
      }
    }
    if (nested) return context + " is never closed";
    if (!trimmed(css_.substr(start)).empty()) return std::string("the sheet ends inside a rule");
    return std::nullopt;
  }

  std::string_view css_;
  size_t pos_ = 0;
  std::map<std::pair<std::string, std::string>, int> seen_;
  const ClassNames* classes_ = nullptr;
  std::string* cut_ = nullptr;
};

}  // namespace

std::vector<std::string> styleSheetProblems(std::string_view css) { return Scanner(css).run(); }

std::string rulesForClasses(std::string_view css, const ClassNames& classes) {
  std::string cut;
  auto problems = Scanner(css, classes, cut).run();
  if (!problems.empty()) throw std::runtime_error("the style sheet cannot be cut: " + problems.front());
  return cut;
}

}  // namespace mv::widgets
