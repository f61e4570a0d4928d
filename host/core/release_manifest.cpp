/*
 * Turns the text of a release manifest into a ReleaseManifest and decides which addresses updates
 * may be fetched from. Parsing stops at the first problem with an Error, so a caller gets a
 * complete manifest or none. Addresses are only required to be non-empty during parsing; their
 * scheme and host are judged by checkUpdateUrl, which has to be called separately.
 */
#include "release_manifest.h"

#include <nlohmann/json.hpp>

#include "error.h"
#include "link_policy.h"

namespace mv::host {

namespace {

// A missing key and an explicit null both give nullopt, while another type throws. A version of 15
// thus reports "must be text", and a null version reports that there is none.
std::optional<std::string> optionalText(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw Error(std::string("release manifest: ") + key + " must be text");
  return it->get<std::string>();
}

}  // namespace

ReleaseManifest parseReleaseManifest(std::string_view body) {
  auto j = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) throw Error("release manifest is not valid JSON");
  if (!j.is_object()) throw Error("release manifest is not a JSON object");
  ReleaseManifest m;
  auto version = optionalText(j, "version");
  if (!version) throw Error("release manifest has no version");
  auto parsed = parseSemVer(*version);
  // The quoted text is cut to 40 characters so that a long value cannot swell the message.
  if (!parsed) throw Error("release manifest version is not a semantic version: " + version->substr(0, 40));
  m.version = *version;
  m.semver = *parsed;
  m.notes = optionalText(j, "notes");
  m.pubDate = optionalText(j, "pub_date");
  auto platforms = j.find("platforms");
  if (platforms == j.end() || !platforms->is_object())
    throw Error("release manifest has no platforms");
  // Entries for other platforms are checked as strictly as this host's own, so one bad entry
  // rejects the whole manifest. An empty platforms object passes.
  for (const auto& [target, entry] : platforms->items()) {
    if (!entry.is_object()) throw Error("release manifest: platform " + target + " is not an object");
    auto url = optionalText(entry, "url");
    auto sig = optionalText(entry, "signature");
    if (!url || url->empty()) throw Error("release manifest: platform " + target + " has no url");
    if (!sig || sig->empty()) throw Error("release manifest: platform " + target + " has no signature");
    m.platforms[target] = {*url, *sig};
  }
  return m;
}

void checkUpdateUrl(std::string_view url, bool allowLoopbackHttp) {
  auto scheme = schemeOf(url);
  std::string origin = originOf(url);
  if (!scheme || origin.empty()) throw Error("update address is not absolute: " + std::string(url.substr(0, 80)));
  if (*scheme == "https") return;
  if (*scheme == "http" && allowLoopbackHttp) {
    std::string host = origin.substr(7);
    if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos)
      host = host.substr(0, colon);
    else if (host.starts_with("[")) host = host.substr(0, host.find(']') + 1);
    // Compared whole, not by prefix, so a name that merely begins with "localhost" does not
    // qualify.
    if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return;
  }
  throw Error("updates are only fetched over https: " + std::string(url.substr(0, 80)));
}

std::string fileNameOf(std::string_view url) {
  // The query goes first because it may contain slashes: "a/b?x=c/d" gives "b". Without ? or #,
  // cut is npos and the whole address is kept.
  auto cut = url.find_first_of("?#");
  url = url.substr(0, cut);
  auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace mv::host
