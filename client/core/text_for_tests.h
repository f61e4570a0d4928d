#pragma once
// For tests: the client in another language for as long as a test needs it.
#include <string>
#include <utility>

#include "core/text.h"
#include "platform/fake/fake_platform.h"

namespace mv::fake {

// Makes the table the one lookups use, under the given code, and English again at the end.
struct InLanguage {
  InLanguage(std::string code, LanguageTable table) {
    MemoryStorage storage;
    storage.items["mv.locale"] = code;
    FakePage page;
    startLanguage(storage, page, {{std::move(code), std::move(table)}});
  }
  ~InLanguage() {
    MemoryStorage none;
    FakePage english;
    startLanguage(none, english);
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;
};

}  // namespace mv::fake
