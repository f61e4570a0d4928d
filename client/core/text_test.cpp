/*
 * Tables of inputs and expected outputs check language choice, lookup, placeholder filling,
 * plurals, failure lines and time formats, and a last test covers a value kept in storage. The
 * chosen language and its table are shared by the whole process. Tests that change them therefore
 * do so through the Language helper, whose destructor chooses again from an empty store. The other
 * tests expect English and call the text functions directly, so they depend on that reset.
 */
#include "core/text.h"

#include <tuple>

#include <gtest/gtest.h>

#include "core/persisted_state.h"
#include "platform/fake/fake_platform.h"

using namespace mv;

namespace {

// Chooses the language from a stored tag and the page's preferences, with a table of choice.
struct Language {
  // A member, so a test can set refuse on it before start runs.
  fake::MemoryStorage storage;
  fake::FakePage page;
  std::string start(std::optional<std::string> stored, std::vector<std::string> preferred,
                    const TranslationTable& table = Translations) {
    // Without a stored tag the key stays absent, which is a different case from an empty string.
    if (stored) storage.items["mv.locale"] = *stored;
    page.languages = std::move(preferred);
    return startLanguage(storage, page, table);
  }
  ~Language() {
    // Fresh objects rather than the members, whose stored tag or refusal would otherwise decide
    // the language left for the next test.
    fake::MemoryStorage none;
    fake::FakePage english;
    startLanguage(none, english);  // back to the build's own table for the next test
  }
};

// The error entry is keyed by "error." and the failure's code, not by an English sentence. The
// empty pt-BR table shows that a language counts as available even with no entries.
const TranslationTable kGerman = {
    {"de",
     {{"{count} report", "{count} Meldung"},
      {"{count} reports", "{count} Meldungen"},
      {"Could not load teams", "Teams konnten nicht geladen werden"},
      {"error.QUEUE_LOCKED", "Warteschlange gesperrt bis {until}"}}},
    {"pt-BR", {}},
};

}  // namespace

// Case is ignored, and an exact match wins over an earlier primary one: "pt-br" takes "pt-BR"
// although "pt" comes first. The primary subtag is compared on both sides, so "pt-PT" also reaches
// "pt-BR". An empty candidate is passed over, and a later candidate that matches wins over the
// "en" default.
TEST(Language, ChoosesByExactCodeThenPrimarySubtag) {
  struct Row {
    std::vector<std::string> candidates, available;
    std::string chosen;
  } rows[] = {
      {{"EN-gb"}, {"en"}, "en"},
      {{"fr-FR", "de"}, {"en"}, "en"},
      {{}, {"en", "de"}, "en"},
      {{"", "de-AT"}, {"en", "de"}, "de"},
      {{"pt-br"}, {"en", "pt", "pt-BR"}, "pt-BR"},
      {{"pt-PT"}, {"en", "pt-BR"}, "pt-BR"},
      {{"fr", "de"}, {"en", "de"}, "de"},
  };
  for (auto& row : rows) EXPECT_EQ(chooseLanguage(row.candidates, row.available), row.chosen);
}

TEST(Language, StartReadsTheStoredTagBeforeThePagePreferences) {
  {
    Language l;
    EXPECT_EQ(l.start("en-GB", {"de"}, kGerman), "en");
    EXPECT_EQ(currentLanguage(), "en");
  }
  {
    Language l;
    // No table has "fr", so the search goes on to "de-CH", which gives "de" by its primary subtag.
    EXPECT_EQ(l.start(std::nullopt, {"fr", "de-CH"}, kGerman), "de");
  }
  {
    Language l;
    // The tag "de" is still put into the items, so only the refusal to read can lead to "en" here.
    l.storage.refuse = true;
    EXPECT_EQ(l.start("de", {"fr"}, kGerman), "en") << "an unreadable store has no stored value";
  }
  EXPECT_EQ(availableLanguages(kGerman), (std::vector<std::string>{"en", "de", "pt-BR"}));
  EXPECT_EQ(availableLanguages(), (std::vector<std::string>{"en"}));
}

// A translation added to the table changes the texts without any change at their callers.
TEST(Language, ATranslationTableTakesEffectThroughLocalize) {
  Language l;
  int changes = 0;
  // Registered while the language is still English, so the step to "de" is the one change counted.
  auto stop = onLanguageChange([&] { ++changes; });
  l.start(std::nullopt, {"de-DE"}, kGerman);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(localize("Could not load teams"), "Teams konnten nicht geladen werden");
  EXPECT_EQ(pluralize("{count} report", "{count} reports", 3), "3 Meldungen");
  EXPECT_EQ(localize("Not in the table"), "Not in the table");
  // The code finds a German entry, so the English message is not used; the parameters fill the
  // text that was found.
  FailureInfo locked{"QUEUE_LOCKED", "Queue locked", {{"until", "12:00"}}};
  EXPECT_EQ(errorText(locked), "Warteschlange gesperrt bis 12:00");
  // l is declared first and so destroyed last, and its destructor changes the language back. A
  // listener still registered then would write to changes after its lifetime has ended.
  stop();
}

// A name is made of letters, digits or underscores directly between the braces. Spaces, a hyphen
// or nothing inside leave the braces as plain text, and so does a brace that is never closed.
TEST(Text, PlaceholdersAreFilledOnceAndUnknownOnesKept) {
  struct Row {
    std::string text;
    TextParams params;
    std::string out;
  } rows[] = {
      {"{a} and {b}", {{"a", "x"}}, "x and {b}"},
      {"{a}{a}", {{"a", 7}}, "77"},
      {"{a}", {{"a", "{b}"}, {"b", "no"}}, "{b}"},  // a replaced value is not filled again
      {"{ a } {} {a-b} {a_1}", {{"a", "x"}, {"a_1", 1.5}}, "{ a } {} {a-b} 1.5"},
      {"{a} {b} {c}", {{"a", 0.1}, {"b", 2.0}, {"c", 1e21}}, "0.1 2 1e+21"},  // numbers as the page writes them
      {"left { open", {{"x", "y"}}, "left { open"},
      {"{untouched}", {}, "{untouched}"},
  };
  for (auto& row : rows) EXPECT_EQ(fillPlaceholders(row.text, row.params), row.out) << row.text;
}

TEST(Text, AValueThatTurnsTheDirectionIsIsolatedFromTheSentence) {
  const std::string fsi = "\u2068", pdi = "\u2069";
  struct Row {
    std::string name;
    std::string shown;
  } rows[] = {
      {"Steady", "Steady"},
      {"St\u0435ady", "St\u0435ady"},  // a look-alike letter turns nothing
      {"\u05e9\u05dc\u05d5\u05dd", "\u05e9\u05dc\u05d5\u05dd"},  // right-to-left letters stay in place
      {"\u202eydaetS", fsi + "\u202eydaetS" + pdi},  // right-to-left override
      {"a\u202bb", fsi + "a\u202bb" + pdi},          // embedding
      {"x\u200f", fsi + "x\u200f" + pdi},            // right-to-left mark
      {"x\u061c", fsi + "x\u061c" + pdi},            // Arabic letter mark
      // Its own isolates can neither close ours early nor stay open past it.
      {"\u2067x", fsi + "\u2067x" + pdi + pdi},
      {"\u2069\u202eevil", fsi + fsi + "\u2069\u202eevil" + pdi + pdi},
      {"\xe2\x80", "\xe2\x80"},  // cut short
  };
  // This goes through localize with parameters, so it also shows that the wrapping goes around the
  // value alone and not the whole sentence.
  for (auto& row : rows)
    EXPECT_EQ(localize("Invite from {name} now", {{"name", row.name}}), "Invite from " + row.shown + " now") << row.name;
}

// A filled value joins the text beside it in one piece: with a = 3, "{a} of {b}" gives "3 of " and
// then the placeholder b. No empty pieces appear, neither before a leading placeholder nor for an
// empty text.
TEST(Text, ASentenceIsCutAtThePlaceholdersLeftWithoutValues) {
  using Pieces = std::vector<SentencePiece>;
  const std::string fsi = "\u2068", pdi = "\u2069";
  struct Row {
    std::string text;
    TextParams params;
    Pieces pieces;
  } rows[] = {
      {"Search radius {radius} · widens with time", {},
       {{"Search radius "}, {"radius", true}, {" · widens with time"}}},
      {"{count}/{players} accepted", {}, {{"count", true}, {"/"}, {"players", true}, {" accepted"}}},
      {"{a} of {b}", {{"a", 3}}, {{"3 of "}, {"b", true}}},
      // A value is text: its braces open no part, and one that turns the direction is isolated.
      {"{a} and {b}", {{"a", "{b}"}}, {{"{b} and "}, {"b", true}}},
      {"{name} waits for {you}", {{"name", "\u202eX"}}, {{fsi + "\u202eX" + pdi + " waits for "}, {"you", true}}},
      {"{ a } {} {a-b}", {}, {{"{ a } {} {a-b}"}}},
      {"No parts", {}, {{"No parts"}}},
      {"", {}, {}},
  };
  for (auto& row : rows) EXPECT_EQ(localizePieces(row.text, row.params), row.pieces) << row.text;
}

TEST(Language, ATranslationPutsTheSentencesPartsWhereItsLanguageWants) {
  Language l;
  // The table is a temporary that ends with this statement, before the lookup below. The German
  // text puts the placeholder first, so the pieces must follow the translation's order and not the
  // English one.
  l.start("de", {}, {{"de", {{"Search radius {radius} · widens with time", "{radius} Suchradius, wächst mit der Zeit"}}}});
  EXPECT_EQ(localizePieces("Search radius {radius} · widens with time"),
            (std::vector<SentencePiece>{{"radius", true}, {" Suchradius, wächst mit der Zeit"}}));
}

TEST(Text, PluralTakesTheSingularForExactlyOne) {
  // A double, so that fractions can be tested: 1.5 takes the plural, and so does -1. Whole counts
  // are still shown without a decimal point.
  struct Row {
    double count;
    std::string out;
  } rows[] = {{1, "1 report"}, {0, "0 reports"}, {2, "2 reports"}, {-1, "-1 reports"}, {1.5, "1.5 reports"}};
  for (auto& row : rows) EXPECT_EQ(pluralize("{count} report", "{count} reports", row.count), row.out);
  EXPECT_EQ(pluralize("{count} of {n}", "{count} of {n}", 2, {{"count", 9}, {"n", 5}}), "2 of 5")
      << "the count wins over a count among the parameters";
}

TEST(Text, ErrorTextPrefersTheCodesTextThenTheMessageThenTheFallback) {
  // The build's table has no entry for this code, so the message is shown. In the next check an
  // empty message counts as none and the fallback is used.
  EXPECT_EQ(errorText(FailureInfo{"NETWORK", "Could not reach x", {}}, "Could not load teams"), "Could not reach x");
  EXPECT_EQ(errorText(FailureInfo{"HTTP_ERROR", "", {}}, "Could not load teams"), "Could not load teams");
  EXPECT_EQ(errorText(std::nullopt, "Could not load disputes"), "Could not load disputes");
  EXPECT_EQ(errorText(std::nullopt), "That did not work");
}

TEST(Text, ClockAndRelativeTime) {
  // Minutes do not roll over into hours: 3600 seconds is "60:00".
  for (auto [seconds, out] : std::vector<std::pair<int64_t, std::string>>{
           {0, "0:00"}, {65, "1:05"}, {600, "10:00"}, {3599, "59:59"}, {3600, "60:00"}})
    EXPECT_EQ(formatClock(seconds), out);
  // The width counts digits without the sign, so -5 at width 3 is "-005", and a longer number is
  // never cut. INT64_MIN is included because its magnitude does not fit in int64_t.
  for (auto [n, width, out] : std::vector<std::tuple<int64_t, int, std::string>>{
           {7, 2, "07"}, {123, 2, "123"}, {0, 4, "0000"}, {-5, 3, "-005"},
           {INT64_MIN, 1, "-9223372036854775808"}})
    EXPECT_EQ(zeroPadded(n, width), out) << n;

  // Ages round to the nearest unit, halves upwards: 29 s is "just now" but 30 s is "1m ago", 59 m
  // 30 s becomes "1h ago", and 36 h is 1.5 days and so "2d ago". A time in the future, the row
  // with -5 minutes, is "just now".
  const int64_t now = 1'800'000'000'000;
  const int64_t s = 1000, m = 60 * s, h = 60 * m;
  struct Row {
    int64_t ago;
    std::string out;
  } rows[] = {{29 * s, "just now"}, {30 * s, "1m ago"},  {-5 * m, "just now"}, {5 * m, "5m ago"},
              {59 * m + 29 * s, "59m ago"}, {59 * m + 30 * s, "1h ago"}, {90 * m, "2h ago"},
              {23 * h + 29 * m, "23h ago"}, {36 * h, "2d ago"}, {35 * h + 29 * m, "1d ago"}};
  for (auto& row : rows) EXPECT_EQ(formatAgo(now - row.ago, now), row.out) << row.ago;
}

// A stored empty list is a real value and is kept; a missing, unparsable or wrongly typed one
// gives the fallback.
TEST(PersistedState, ReadsOnceFallsBackAndWritesBack) {
  using Regions = std::vector<std::string>;
  const Regions fallback{"na", "eu"};
  struct Row {
    std::optional<std::string> stored;
    Regions value;
  } rows[] = {
      {std::nullopt, fallback},
      {R"(["asia"])", {"asia"}},
      {"[]", {}},
      {R"({"na":true})", fallback},
      {"\"eu\"", fallback},
      {"not json", fallback},
      {"[1,2]", fallback},  // a list of the wrong kind of entries
  };
  for (auto& row : rows) {
    fake::MemoryStorage storage;
    if (row.stored) storage.items["mv.pug.regions"] = *row.stored;
    auto state = persistedState(storage, "mv.pug.regions", fallback);
    EXPECT_EQ(state.value(), row.value) << row.stored.value_or("none");
    // Compared as parsed JSON, so spacing does not matter. For the bad rows this shows the
    // fallback replacing what was stored.
    EXPECT_EQ(Json::parse(storage.items["mv.pug.regions"]), Json(row.value)) << "written back at first show";
  }

  fake::MemoryStorage storage;
  auto state = persistedState(storage, "mv.teams.filter", Regions{});
  // Written behind the state's back: the value read at creation stays, and the next set overwrites
  // this one.
  storage.items["mv.teams.filter"] = R"(["sa"])";  // another screen writes meanwhile
  EXPECT_EQ(state.value(), Regions{});
  state.set({"eu"});
  EXPECT_EQ(storage.items["mv.teams.filter"], R"(["eu"])");

  // Set before the state is created, so it starts from its fallback and its set has no working
  // store.
  storage.refuse = true;
  auto offline = persistedState(storage, "mv.scrims.filter", Regions{"na"});
  offline.set({"sa"});
  EXPECT_EQ(offline.value(), Regions{"sa"}) << "a refused write keeps the value in memory";
}
