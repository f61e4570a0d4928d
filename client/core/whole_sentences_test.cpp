// A sentence the user reads is one localize (or pluralize) template with named placeholders: a
// translation can reorder a whole sentence, never pieces glued together around it. This reads
// the client's own sources and names every place that glues one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Token {
  enum Kind { Word, Text, Punct } kind;
  std::string text;  // a literal's contents; a word or punctuator as written
  int line;
};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// C++ source as words, literals and punctuators; comments and character literals dropped.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  int line = 1;
  size_t i = 0;
  auto advance = [&](size_t to) {
    for (; i < to && i < s.size(); ++i)
      if (s[i] == '\n') ++line;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n' || std::isspace(static_cast<unsigned char>(c))) {
      advance(i + 1);
    } else if (s.substr(i, 2) == "//") {
      advance(std::min(s.find('\n', i), s.size()));
    } else if (s.substr(i, 2) == "/*") {
      const size_t end = s.find("*/", i + 2);
      advance(end == std::string_view::npos ? s.size() : end + 2);
    } else if (isWordChar(c)) {
      size_t j = i;
      // A number takes its digit separators, so 1'000 starts no character literal.
      const bool number = std::isdigit(static_cast<unsigned char>(c));
      while (j < s.size() && (isWordChar(s[j]) || (number && (s[j] == '\'' || s[j] == '.')))) ++j;
      std::string word(s.substr(i, j - i));
      // An encoding prefix belongs to the literal after it; R starts a raw one.
      if (j < s.size() && s[j] == '"' && (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        const size_t open = s.find('(', j);
        if (open == std::string_view::npos) break;
        const std::string close = ")" + std::string(s.substr(j + 1, open - j - 1)) + "\"";
        const size_t end = s.find(close, open);
        const size_t stop = end == std::string_view::npos ? s.size() : end;
        out.push_back({Token::Text, std::string(s.substr(open + 1, stop - open - 1)), line});
        advance(stop == s.size() ? stop : stop + close.size());
        continue;
      }
      if (j < s.size() && (s[j] == '"' || s[j] == '\'') && (word == "u8" || word == "u" || word == "U" || word == "L")) {
        advance(j);
        continue;
      }
      out.push_back({Token::Word, std::move(word), line});
      advance(j);
    } else if (c == '"' || c == '\'') {
      std::string text;
      const int at = line;
      size_t j = i + 1;
      while (j < s.size() && s[j] != c && s[j] != '\n') {
        if (s[j] == '\\' && j + 1 < s.size()) text += s[j++];
        text += s[j++];
      }
      if (c == '"') out.push_back({Token::Text, std::move(text), at});
      advance(j + 1);
    } else {
      static constexpr std::string_view kLong[] = {"::", "+=", "++", "->", "<<", ">>", "&&", "||", "==", "!="};
      std::string punct(1, c);
      for (auto p : kLong)
        if (s.substr(i, 2) == p) punct = p;
      out.push_back({Token::Punct, punct, line});
      advance(i + punct.size());
    }
  }
  return out;
}

bool is(const std::vector<Token>& t, long k, std::string_view text) {
  return k >= 0 && k < long(t.size()) && t[k].kind != Token::Text && t[k].text == text;
}

// The index of the bracket that closes the one at open (or past the end).
long closing(const std::vector<Token>& t, long open) {
  int depth = 0;
  for (long k = open; k < long(t.size()); ++k) {
    if (t[k].kind != Token::Punct) continue;
    if (t[k].text == "(" || t[k].text == "{" || t[k].text == "[") ++depth;
    if (t[k].text == ")" || t[k].text == "}" || t[k].text == "]")
      if (--depth == 0) return k;
  }
  return long(t.size());
}

// The bracket that opens the innermost group around k, or -1.
long enclosing(const std::vector<Token>& t, long k) {
  int depth = 0;
  for (long j = k - 1; j >= 0; --j) {
    if (t[j].kind != Token::Punct) continue;
    if (t[j].text == ")" || t[j].text == "}" || t[j].text == "]") ++depth;
    if (t[j].text == "(" || t[j].text == "{" || t[j].text == "[") {
      if (depth == 0) return j;
      --depth;
    }
  }
  return -1;
}

// The text of the argument from first to the next top-level comma (or to end) when it is
// nothing but string literals; whether it has a top-level + in it.
struct Argument {
  bool literal = true;
  bool joined = false;
  std::string text;
  long end;
};

Argument argumentAt(const std::vector<Token>& t, long first, long end) {
  Argument a{.end = end};
  for (long k = first; k < end; ++k) {
    if (is(t, k, ",")) {
      a.end = k;
      break;
    }
    if (is(t, k, "(") || is(t, k, "{") || is(t, k, "[")) {
      a.literal = false;
      k = closing(t, k);
      continue;
    }
    if (is(t, k, "+")) a.joined = true;
    if (t[k].kind == Token::Text) a.text += t[k].text;
    else a.literal = false;
  }
  if (a.end == first) a.literal = false;
  return a;
}

bool edgeSpace(const std::string& text) {
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  return !text.empty() && (space(text.front()) || space(text.back()));
}

struct Finding {
  int line;
  std::string why;
  bool operator==(const Finding&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Finding& f) { return os << f.line << ": " << f.why; }

std::vector<Finding> findGluedSentences(std::string_view source) {
  const auto t = tokenize(source);
  std::vector<Finding> out;
  for (long k = 0; k + 1 < long(t.size()); ++k) {
    if (t[k].kind != Token::Word || (t[k].text != "localize" && t[k].text != "pluralize") || !is(t, k + 1, "("))
      continue;
    if (is(t, k - 1, ".") || is(t, k - 1, "->")) continue;  // someone else's member of that name
    const int line = t[k].line;
    const long close = closing(t, k + 1);
    // pluralize takes two sentences, the singular and the plural.
    long first = k + 2;
    for (int n = 0; n < (t[k].text == "pluralize" ? 2 : 1) && first < close; ++n) {
      const Argument a = argumentAt(t, first, close);
      if (a.joined) out.push_back({line, t[k].text + " of a text joined from pieces"});
      else if (a.literal && edgeSpace(a.text)) out.push_back({line, t[k].text + "(\"" + a.text + "\") starts or ends with a space"});
      first = a.end + 1;
    }
    // The call, and any bare parentheses around it (a choice between two texts), beside a +.
    long start = is(t, k - 1, "::") ? k - 2 : k, end = close;
    for (;;) {
      if (is(t, start - 1, "+") || is(t, start - 1, "+=") || is(t, end + 1, "+")) {
        out.push_back({line, t[k].text + "(...) joined to other text with +"});
        break;
      }
      const long open = enclosing(t, start);
      if (open < 0 || !is(t, open, "(")) break;
      // The parentheses of a call, a cast or a statement are not a bare group.
      if (open > 0 && (t[open - 1].kind == Token::Word || is(t, open - 1, ")") || is(t, open - 1, "]") ||
                       is(t, open - 1, ">")))
        break;
      start = open;
      end = closing(t, open);
    }
  }
  return out;
}

using Findings = std::vector<Finding>;

TEST(WholeSentences, TheCheckFlagsSentencesGluedFromPiecesAndPassesWholeOnes) {
  struct Case {
    const char* source;
    Findings found;
  };
  const Case cases[] = {
      // Whole sentences with placeholders, and calls that only take one.
      {R"(toast(localize("{name} now captains {team}", {{"name", shown}, {"team", team}}));)", {}},
      {R"(say(errorText(e, localize("Could not load teams")));)", {}},
      {R"(f(localize("Pick {count} more", {{"count", n + 1}}), a + b);)", {}},
      {R"(x = pluralize("{count} report", "{count} reports", n);)", {}},
      {"x = localize(\"Both captains confirm. \"\n    \"Nobody is penalised.\");", {}},
      {R"(x = open ? localize("open") : localize("closed");)", {}},
      {R"(s.localize(" member ") + x; other->localize(x) + y;)", {}},
      {R"(std::string localize(std::string_view text, const TextParams& params = {});)", {}},
      // Text that only looks like a call: in a comment or a literal.
      {"// localize(\" has \") + name\n/* a + localize(\"b \") */ f();", {}},
      {R"(auto s = "localize(\" x\") + y"; auto r = R"x(localize(" y") + z)x";)", {}},
      {"int n = 1'000 + count; char c = '\"'; f(localize(\"Done\"));", {}},
      // Glued pieces.
      {R"(run(a, localize("Asked ") + name + localize(" for a scrim"));)",
       {{1, "localize(\"Asked \") starts or ends with a space"},
        {1, "localize(...) joined to other text with +"},
        {1, "localize(\" for a scrim\") starts or ends with a space"},
        {1, "localize(...) joined to other text with +"}}},
      {R"(Eyebrow("#" + std::to_string(p) + localize("on the ladder"));)",
       {{1, "localize(...) joined to other text with +"}}},
      {R"(line += mv::localize("Listed"); label = n + mv::localize("picked");)",
       {{1, "localize(...) joined to other text with +"}, {1, "localize(...) joined to other text with +"}}},
      {R"(span(label + (open ? localize("open") : localize("closed")));)",
       {{1, "localize(...) joined to other text with +"}, {1, "localize(...) joined to other text with +"}}},
      {R"(div((a ? localize("Starting side") : localize("Map veto")) + " · " + step);)",
       {{1, "localize(...) joined to other text with +"}, {1, "localize(...) joined to other text with +"}}},
      {R"(say(localize("error." + code));)", {{1, "localize of a text joined from pieces"}}},
      {R"(p(pluralize("{count} player", "{count} players ", n));)",
       {{1, "pluralize(\"{count} players \") starts or ends with a space"}}},
      {"a();\nb(\n  localize(\"Rated \"\n           \"match \"));\nc();",
       {{3, "localize(\"Rated match \") starts or ends with a space"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(findGluedSentences(c.source), c.found) << c.source;
}

TEST(WholeSentences, NoClientSourceGluesASentence) {
  namespace fs = std::filesystem;
  const fs::path root = MV_CLIENT_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(root / "core")) << root;
  std::vector<std::string> glued;
  size_t scanned = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++scanned;
    for (const Finding& f : findGluedSentences(text.str()))
      glued.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(f.line) + ": " + f.why);
  }
  EXPECT_GT(scanned, 100u);
  std::sort(glued.begin(), glued.end());
  std::string list;
  for (auto& g : glued) list += "\n  " + g;
  EXPECT_TRUE(glued.empty()) << glued.size()
                             << " sentences glued from pieces; write each as one localize template with "
                                "named placeholders:"
                             << list;
}

}  // namespace
