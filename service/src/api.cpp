/*
 * Turns HTTP requests into calls on World, and its answers into JSON or HTML responses. The
 * constructor fills a route table once; handle picks the first fitting route, makes the checks its
 * access level asks for, parses the body and runs the route's function. Failures travel as
 * exceptions and become error bodies in handle. Sign-in has two flows that share one form page: a
 * desktop hand-off confirmed through World, and a web flow that keeps its pending forms in
 * webForms_ and ends with a session cookie. Socket upgrades are authenticated apart, by
 * socketAuth.
 */
#include "api.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mv {

namespace {
// Empty segments vanish, so /a//b/ and /a/b both give a and b, and / gives an empty list. Route
// patterns and request paths both go through here, which keeps them comparable.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    auto j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    out.push_back(path.substr(i, j - i));
    i = j;
  }
  return out;
}

// An absent or empty parameter gives dflt. The whole text must be a number: 25x stops stol after 2
// of 3 characters and is refused. A number too big for long makes stol throw and ends in the same
// 400.
int queryInt(const std::map<std::string, std::string>& q, const char* key, int dflt) {
  auto it = q.find(key);
  if (it == q.end() || it->second.empty()) return dflt;
  try {
    std::size_t used = 0;
    long v = std::stol(it->second, &used);
    if (used != it->second.size()) throw std::invalid_argument("trailing");
    // Clamped before the cast so the value fits int. Negative values pass, so callers must expect
    // anything from -1000000 to 1000000.
    return static_cast<int>(std::clamp<long>(v, -1000000, 1000000));
  } catch (const std::exception&) {
    fail(400, "BAD_REQUEST", std::string("`") + key + "` must be a whole number");
  }
}

const json kOk = {{"ok", true}};
}  // namespace

HttpResponse Api::error(int status, const std::string& code, const std::string& message, const json& extra) {
  json body = {{"error", code}, {"message", message}};
  for (auto& [k, v] : extra.items()) body[k] = v;
  HttpResponse r;
  r.status = status;
  r.body = body.dump();
  return r;
}

// The routes capture this and the World by reference, so the World must outlive the Api, and the
// Api must stay at its address.
Api::Api(World& world, ApiOptions opts) : world_(world), opts_(std::move(opts)) { addRoutes(); }

bool Api::versionAccepted(const std::string& version) const { return compareVersions(version, opts_.minimumVersion) >= 0; }

void Api::add(const char* method, const char* pattern, Access access, std::function<json(Ctx&)> fn) {
  routes_.push_back({method, splitPath(pattern), access, std::move(fn)});
}

// Looks for a bearer token first and the session cookie second; the flag records which, because
// cookie callers must pass extra origin checks. An Authorization header of another scheme falls
// through to the cookie. With neither, the token is empty.
Api::Credential Api::credentialOf(const HttpRequest& req) const {
  auto it = req.headers.find("authorization");
  if (it != req.headers.end() && it->second.rfind("Bearer ", 0) == 0) return {trim(it->second.substr(7)), false};
  it = req.headers.find("cookie");
  if (it != req.headers.end()) {
    // The web session cookie; other cookies on this host are none of our business.
    std::string c = it->second;
    std::size_t pos = 0;
    while (pos < c.size()) {
      auto semi = c.find(';', pos);
      auto part = trim(c.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos));
      // Matched only at the front of the trimmed part, so a cookie whose name merely ends in
      // mv_session is not taken. From a=1; mv_session=abc the token is abc.
      if (part.rfind("mv_session=", 0) == 0) return {part.substr(11), true};
      if (semi == std::string::npos) break;
      pos = semi + 1;
    }
  }
  return {};
}

// The comparison is exact, so entries in origins must be written as browsers send them: scheme,
// host and any port, with no trailing slash.
bool Api::originAllowed(const std::string& origin) const {
  return !origin.empty() && std::find(opts_.origins.begin(), opts_.origins.end(), origin) != opts_.origins.end();
}

// Reports an outdated client and a missing sign-in separately. A token in the query wins over the
// cookie; an Authorization header is not honoured here, since only a cookie credential passes the
// test below. uid and session stay unset for an unknown token or a banned account.
Api::SocketAuth Api::socketAuth(const HttpRequest& upgrade) const {
  SocketAuth out;
  auto q = upgrade.target.find('?');
  auto query = parseQuery(q == std::string::npos ? "" : upgrade.target.substr(q + 1));
  out.tooOld = query.count("v") && !versionAccepted(query["v"]);
  std::string token;
  if (query.count("token")) {
    token = query["token"];
  } else {
    // A browser cannot set headers on a socket, so web mode comes with its cookie; any page can
    // make a browser send that cookie, hence only the client's own origins count.
    auto cred = credentialOf(upgrade);
    auto origin = upgrade.headers.find("origin");
    if (cred.cookie && origin != upgrade.headers.end() && originAllowed(origin->second)) token = cred.token;
  }
  auto uid = world_.userForToken(token);
  if (uid && !world_.isBanned(*uid)) {
    out.uid = uid;
    out.session = World::sessionKey(token);
  }
  return out;
}

void Api::checkCookieRequest(const HttpRequest& req) const {
  // A browser attaches the cookie to requests that any page sends, so a change made with it must
  // come from the client's own pages, as JSON (which a plain form or a simple request cannot send).
  auto origin = req.headers.find("origin");
  if (origin == req.headers.end() || !originAllowed(origin->second))
    fail(403, "BAD_ORIGIN", "Changes signed in by cookie are accepted only from the client's own pages");
  if (req.body.empty()) return;
  auto type = req.headers.find("content-type");
  // Parameters are cut off: application/json; charset=utf-8 compares as application/json. Without
  // a semicolon find gives npos and substr keeps it all.
  std::string mime = type == req.headers.end() ? "" : lower(trim(type->second.substr(0, type->second.find(';'))));
  if (mime != "application/json") fail(415, "UNSUPPORTED_MEDIA_TYPE", "The request body must be sent as application/json");
}

void Api::checkTestControl(const HttpRequest& req) const {
  // The controls hand out sessions. Only programs on this machine may use them: by a loopback
  // name (a page that rebinds its own name to loopback still sends that name), from no page
  // or the client's own, and as JSON, which another site's page cannot send without asking.
  auto host = req.headers.find("host");
  std::string name = host == req.headers.end() ? "" : lower(trim(host->second));
  // The port is cut at the last colon, unless a closing bracket follows, which means the colon
  // belongs to an IPv6 address. [::1] stays whole, [::1]:80 becomes [::1], and localhost:80
  // becomes localhost. An empty or non-numeric port clears the name, so the check below refuses
  // it.
  if (auto colon = name.rfind(':'); colon != std::string::npos && name.find(']', colon) == std::string::npos) {
    const auto port = name.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) name.clear();
    else name.resize(colon);
  }
  if (name != "127.0.0.1" && name != "localhost" && name != "[::1]")
    fail(403, "BAD_HOST", "The test controls answer only on a loopback address");
  auto origin = req.headers.find("origin");
  // Unlike in checkCookieRequest, a missing Origin passes, as programs other than browsers usually
  // send none.
  if (origin != req.headers.end() && !originAllowed(origin->second))
    fail(403, "BAD_ORIGIN", "The test controls answer no other site's pages");
  if (req.body.empty()) return;
  auto type = req.headers.find("content-type");
  std::string mime = type == req.headers.end() ? "" : lower(trim(type->second.substr(0, type->second.find(';'))));
  if (mime != "application/json") fail(415, "UNSUPPORTED_MEDIA_TYPE", "The request body must be sent as application/json");
}

// The origin is echoed because browsers refuse a wildcard together with credentials, and Vary
// tells caches that the answer depends on it. An origin not in the list gets no headers, so the
// browser withholds the answer from that page.
void Api::corsHeaders(const HttpRequest& req, HttpResponse& res) const {
  auto it = req.headers.find("origin");
  if (it == req.headers.end() || !originAllowed(it->second)) return;
  res.headers.emplace_back("Access-Control-Allow-Origin", it->second);
  res.headers.emplace_back("Access-Control-Allow-Credentials", "true");
  res.headers.emplace_back("Vary", "Origin");
}

// The checks run in a fixed order: route, client version, test access, sign-in, cookie origin,
// ban, game master role, body. A handler therefore starts only after those that apply have passed,
// with uid set on User and GameMaster routes and empty on others.
HttpResponse Api::handle(const HttpRequest& req) {
  HttpResponse res;
  auto q = req.target.find('?');
  std::string path = req.target.substr(0, q);
  std::string query = q == std::string::npos ? "" : req.target.substr(q + 1);
  try {
    // Browsers send preflight requests without credentials, so they are answered before routing,
    // for whatever path.
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.contentType.clear();
      corsHeaders(req, res);
      res.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, PATCH, DELETE, OPTIONS");
      res.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type, Authorization, X-Client-Version");
      res.headers.emplace_back("Access-Control-Max-Age", "600");
      return res;
    }
    auto segs = splitPath(path);
    // Decoding follows the split, so an encoded slash stays inside its segment and cannot change
    // which route fits.
    for (auto& s : segs) s = urlDecode(s, false);
    const Route* route = nullptr;
    bool pathKnown = false;
    std::vector<std::string> params;
    // The first route that fits both path and method wins, so a literal path must be registered
    // before a pattern that also fits it.
    for (auto& r : routes_) {
      if (r.segments.size() != segs.size()) continue;
      std::vector<std::string> ps;
      bool ok = true;
      for (std::size_t i = 0; i < segs.size() && ok; ++i) {
        if (r.segments[i] == "{}") ps.push_back(segs[i]);
        else ok = r.segments[i] == segs[i];
      }
      if (!ok) continue;
      // Skipped before pathKnown is set: without test mode these paths answer 404 like unknown
      // ones, not 405.
      if (r.access == Access::Test && !opts_.testMode) continue;
      pathKnown = true;
      // The search goes on, as the same path may be registered again under another method; if none
      // fits, pathKnown decides between 405 and 404.
      if (r.method != req.method) continue;
      route = &r;
      params = std::move(ps);
      break;
    }
    if (!route) {
      res = pathKnown ? error(405, "METHOD_NOT_ALLOWED", "That method is not allowed here") : error(404, "NOT_FOUND", "No such endpoint");
      corsHeaders(req, res);
      return res;
    }
    auto ver = req.headers.find("x-client-version");
    // Clients that send no version header are let through.
    if (ver != req.headers.end() && !versionAccepted(ver->second))
      throw ApiError(426, "CLIENT_TOO_OLD", "This service needs client version " + opts_.minimumVersion + " or newer",
                     {{"minimum", opts_.minimumVersion}});
    if (route->access == Access::Test) checkTestControl(req);
    // The handler gets a pointer to res, so it can add headers or replace the response with a
    // page. The body stays JSON null when the request has none.
    Ctx ctx{req, "", std::move(params), parseQuery(query), nullptr, &res};
    if (route->access == Access::User || route->access == Access::GameMaster) {
      auto cred = credentialOf(req);
      auto uid = world_.userForToken(cred.token);
      if (!uid) fail(401, "UNAUTHORIZED", "Sign in first");
      // GET is exempt, so a signed-in route that changes state must not be registered as GET.
      if (cred.cookie && req.method != "GET") checkCookieRequest(req);
      world_.checkNotBanned(*uid);
      if (route->access == Access::GameMaster) world_.requireGameMaster(*uid);
      ctx.uid = *uid;
    }
    // The sign-in form reads its own urlencoded body; everything else speaks JSON.
    if (!req.body.empty() && path != "/auth/page") {
      ctx.body = json::parse(req.body, nullptr, false);
      if (ctx.body.is_discarded()) fail(400, "BAD_JSON", "The request body is not valid JSON");
    }
    json out = route->fn(ctx);
    // Null means the handler has written the response through c.res itself.
    if (!out.is_null()) res.body = out.dump();
  } catch (const ApiError& e) {
    res = error(e.status, e.code, e.what(), e.extra);
  } catch (const json::exception& e) {
    // Thrown by JSON access when a field has the wrong type. json::exception derives from
    // std::exception, so this handler must stand before the general one.
    res = error(400, "BAD_REQUEST", "The request does not have the expected shape");
  } catch (const std::exception& e) {
    res = error(500, "INTERNAL", "Something went wrong on the service");
  }
  // Added after the handlers above, since their assignment replaces the whole response, headers
  // included. Without these headers the client's page could not read an error.
  corsHeaders(req, res);
  world_.flush();
  return res;
}

// ---------------------------------------------------------------- sign-in pages

namespace {
// scheme://authority of an absolute address, or "" when it has none.
std::string originOf(const std::string& address) {
  auto sep = address.find("://");
  if (sep == std::string::npos || sep == 0) return {};
  // A port stays in the result, while path, query and fragment go. An address with nothing between
  // :// and the next delimiter gives an empty string.
  auto end = address.find_first_of("/?#", sep + 3);
  if (end == sep + 3) return {};
  return address.substr(0, end);
}

HttpResponse textPage(int status, const std::string& text) {
  HttpResponse r;
  r.status = status;
  r.contentType = "text/html; charset=utf-8";
  r.body = "<!doctype html><meta charset=utf-8><title>Marvolt sandbox</title><body style='font-family:system-ui;background:#0b0f14;color:#e6edf3;"
           "max-width:560px;margin:40px auto'><h2>" + htmlEscape(text) + "</h2></body>";
  r.headers.emplace_back("Cache-Control", "no-store");
  r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  return r;
}
}  // namespace

std::string Api::returnAddress(const std::string& requested) const {
  // Back only to one of the client's own web origins, compared whole (scheme, host and port), and
  // only as plain visible characters: the address goes into a Location header as it is.
  if (requested.empty()) return opts_.webReturn;
  for (unsigned char c : requested)
    if (c <= 0x20 || c >= 0x7f || c == '\\') return opts_.webReturn;
  auto origin = originOf(requested);
  bool web = origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0;
  // A refused address is replaced by webReturn without an error. An accepted one goes back whole,
  // with path and query, although only its origin was compared.
  return web && originAllowed(origin) ? requested : opts_.webReturn;
}

// For an address ending in /p?a=1#f and the error BANNED, the result ends in
// /p?a=1&error=BANNED#f. An empty error leaves the address as it came.
HttpResponse Api::backToClient(const std::string& address, const std::string& error) const {
  HttpResponse r;
  r.status = 302;
  r.contentType.clear();
  auto cut = std::min(address.find('#'), address.size());  // the error goes before a fragment
  std::string base = address.substr(0, cut);
  if (!error.empty()) base += (base.find('?') == std::string::npos ? "?" : "&") + std::string("error=") + urlEncode(error);
  r.headers.emplace_back("Location", base + address.substr(cut));
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

// Builds the form for both sign-in flows. field is page or web and tells confirmPage which flow is
// posting; value is the hidden id that comes back with the post. message shows why the last
// attempt failed. Every value put into the page goes through htmlEscape, and a new one must too.
HttpResponse Api::signInPage(const std::string& field, const std::string& value, const std::string& message,
                             const std::string& returnOrigin) {
  std::ostringstream h;
  h << "<!doctype html><html><head><meta charset=utf-8><title>Sign in to Marvolt (sandbox)</title>"
       "<meta name=viewport content='width=device-width'>"
       "<style>body{font-family:system-ui,sans-serif;background:#0b0f14;color:#e6edf3;max-width:560px;margin:40px auto;padding:0 16px}"
       "button{display:block;width:100%;text-align:left;margin:6px 0;padding:10px 12px;background:#151b23;color:#e6edf3;"
       "border:1px solid #2a3441;border-radius:6px;cursor:pointer;font-size:14px}button:hover{border-color:#2fc8bf}"
       "small{color:#7c8794}input{padding:9px;width:60%;background:#151b23;color:#e6edf3;border:1px solid #2a3441;border-radius:6px}"
       ".row{display:flex;gap:8px}.row button{width:auto}.err{color:#ff6b6b}</style></head><body>"
       "<h2>Sandbox sign-in</h2><p><small>This local service stands in for Discord. Pick an account to play as, "
       "or name a new one.</small></p>";
  if (!message.empty()) h << "<p class=err>" << htmlEscape(message) << "</p>";
  h << "<form method=post action='/auth/page'><input type=hidden name='" << htmlEscape(field) << "' value='" << htmlEscape(value) << "'>";
  for (auto& a : world_.featuredAccounts()) {
    std::string name = a["inGameName"].is_string() ? a["inGameName"].get<std::string>() : a["discordName"].get<std::string>();
    std::string tags = a["region"].get<std::string>();
    if (a["role"] != "player") tags += " · " + a["role"].get<std::string>();
    if (a["suspended"].get<bool>()) tags += " · suspended";
    h << "<button name=userId value='" << htmlEscape(a["userId"].get<std::string>()) << "'>" << htmlEscape(name) << " <small>@"
      << htmlEscape(a["discordName"].get<std::string>()) << " · " << htmlEscape(tags) << "</small></button>";
  }
  // A separate form, because the required newName field would otherwise stop the account buttons
  // above from submitting.
  h << "</form><h3>Or a new account</h3><form method=post action='/auth/page' class=row><input type=hidden name='" << htmlEscape(field)
    << "' value='" << htmlEscape(value) << "'><input name=newName placeholder='Discord name' maxlength=32 required>"
    << "<button type=submit>Continue</button></form></body></html>";
  HttpResponse r;
  r.contentType = "text/html; charset=utf-8";
  r.body = h.str();
  r.headers.emplace_back("Cache-Control", "no-store");
  // The browser follows the form's answer back to the client, and form-action governs that
  // redirect too: the client's origin is named beside our own.
  std::string formAction = "'self'" + (returnOrigin.empty() ? std::string() : " " + returnOrigin);
  // With a client origin the directive reads form-action 'self' followed by that origin; the
  // desktop flow passes none and keeps 'self' alone.
  r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action " + formAction);
  return r;
}

// Handles the post of both sign-in flows; a page field selects the desktop one, and otherwise web
// is expected. A failed account choice shows the form again with the same id for another try.
// Success ends in a text page for the desktop flow and in a redirect for the web flow.
HttpResponse Api::confirmPage(const HttpRequest& req) {
  // Only our own sign-in page posts here; a page elsewhere must not sign a browser in as someone.
  auto origin = req.headers.find("origin");
  auto host = req.headers.find("host");
  // A request without Origin is accepted. One with Origin must match this service's own host over
  // plain http, and is refused if Host is absent.
  if (origin != req.headers.end() && (host == req.headers.end() || origin->second != "http://" + host->second))
    fail(403, "BAD_ORIGIN", "The sign-in form is accepted only from this service's own page");
  auto form = parseQuery(req.body);
  auto field = [&](const char* k) { return form.count(k) ? form[k] : std::string(); };

  if (form.count("page")) {  // the desktop hand-off: the browser only confirms; the app collects the token
    auto pageId = field("page");
    try {
      // Checked before signInAccount, so an unusable page id signs in no account.
      world_.checkHandoffPage(pageId);
    } catch (const ApiError& e) {
      return textPage(e.status, e.what());
    }
    std::string uid;
    try {
      uid = world_.signInAccount(field("userId"), field("newName"));
    } catch (const ApiError& e) {
      return signInPage("page", pageId, e.what());
    }
    // Called for a banned account too; here the ban only changes the text shown.
    world_.confirmHandoff(pageId, uid);
    return textPage(200, world_.isBanned(uid) ? "This account is suspended." : "Signed in. You can go back to Marvolt now.");
  }

  auto it = webForms_.find(field("web"));
  // An unknown id and an expired one end alike, at the default address, because without a live
  // form there is no return address to use. A form is still accepted at the exact millisecond of
  // expiresAt.
  if (it == webForms_.end() || it->second.expiresAt < world_.now()) {
    if (it != webForms_.end()) webForms_.erase(it);
    return backToClient(opts_.webReturn, "FORM_EXPIRED");
  }
  // Copied, because the erase below destroys the stored form.
  std::string back = it->second.returnAddress;
  std::string uid;
  try {
    uid = world_.signInAccount(field("userId"), field("newName"));
  } catch (const ApiError& e) {
    // The form stays in webForms_ for another try, with its original expiry.
    return signInPage("web", it->first, e.what(), originOf(back));
  }
  // Each form works once: a second post of the same id finds nothing and gets FORM_EXPIRED.
  webForms_.erase(it);
  // Tested before issueToken, so a banned account gets neither a token nor a cookie.
  if (world_.isBanned(uid)) return backToClient(back, "BANNED");
  auto token = world_.issueToken(uid);
  auto r = backToClient(back, "");
  // HttpOnly hides the token from page scripts, and SameSite=Lax keeps the cookie off posts from
  // other sites. Max-Age takes the session length in seconds from the World's options.
  r.headers.emplace_back("Set-Cookie", "mv_session=" + token + "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" +
                                           std::to_string(world_.options().sessionSeconds));
  return r;
}

HttpResponse Api::download(const std::string& name) {
  if (opts_.releaseDir.empty()) fail(404, "NOT_FOUND", "No releases are served here");
  // One plain file name inside the release folder; nothing else is reachable.
  if (name.empty() || name[0] == '.' || name.size() > 200) fail(404, "NOT_FOUND", "No such file");
  // unsigned char matters: isalnum is undefined for negative values other than EOF.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_')) fail(404, "NOT_FOUND", "No such file");
  std::ifstream in(std::filesystem::path(opts_.releaseDir) / name, std::ios::binary);
  if (!in) fail(404, "NOT_FOUND", "No such file");
  std::ostringstream buf;
  buf << in.rdbuf();
  HttpResponse r;
  r.body = buf.str();
  r.contentType = name.size() > 5 && name.substr(name.size() - 5) == ".json" ? "application/json" : "application/octet-stream";
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

// ---------------------------------------------------------------- the route table

void Api::addRoutes() {
  using A = Access;
  // w names the World object itself, so lambdas that capture it by reference stay valid after this
  // method returns. P is a local object and must be captured by copy, or it would dangle.
  World& w = world_;
  // Index 0 is the first {} of the pattern. A wrong index throws out_of_range, which handle
  // answers with 500.
  auto P = [](Ctx& c, std::size_t i) -> const std::string& { return c.params.at(i); };
  auto ok = [](auto&&) { return kOk; };
  (void)ok;

  // Sign-in
  add("POST", "/auth/desktop/start", A::Open, [&w, this](Ctx& c) { return w.startHandoff(opts_.publicBase, c.req.peer); });
  add("GET", "/auth/desktop/poll/{}", A::Open, [&w, P](Ctx& c) { return w.pollHandoff(P(c, 0)); });
  // An unusable id is caught here so that the browser shows a text page; left to handle, it would
  // become a JSON error.
  add("GET", "/auth/page", A::Open, [this](Ctx& c) {
    auto id = c.query.count("page") ? c.query["page"] : "";
    try {
      world_.checkHandoffPage(id);
    } catch (const ApiError& e) {
      *c.res = textPage(e.status, e.what());
      return json();
    }
    *c.res = signInPage("page", id, "");
    return json();
  });
  add("GET", "/auth/discord/start", A::Open, [this](Ctx& c) {
    std::string back = returnAddress(c.query.count("return") ? c.query["return"] : "");
    std::size_t fromPeer = 0;
    // One pass drops expired forms and counts this peer's live ones. Expired forms of every peer
    // go, so abandoned ones stop counting toward both limits below. erase returns the next
    // position, hence no increment after it.
    for (auto it = webForms_.begin(); it != webForms_.end();) {
      if (it->second.expiresAt < world_.now()) {
        it = webForms_.erase(it);
        continue;
      }
      fromPeer += it->second.peer == c.req.peer;
      ++it;
    }
    if (fromPeer >= kSignInsPerAddress)
      fail(429, "TOO_MANY_SIGN_INS", "Too many sign-ins in progress from this address; finish one or wait a few minutes");
    if (webForms_.size() > 10000) fail(503, "BUSY", "Too many sign-ins in progress; try again shortly");
    // Only this id travels through the form; the return address stays in webForms_, so a posted
    // form cannot alter it.
    auto nonce = randomHex(16);
    // A form nobody sends is gone after five minutes.
    webForms_[nonce] = {world_.now() + 300000, back, c.req.peer};
    *c.res = signInPage("web", nonce, "", originOf(back));
    return json();
  });
  add("POST", "/auth/page", A::Open, [this](Ctx& c) {
    *c.res = confirmPage(c.req);
    return json();
  });
  // The token comes from the same credential that handle accepted, so a bearer client ends its own
  // session too.
  add("POST", "/auth/logout", A::User, [this](Ctx& c) {
    // The session ends on the service, not only in this browser.
    world_.endSessionOf(credentialOf(c.req).token);
    // The name and path must equal those of the cookie confirmPage sets, or the browser would keep
    // the old one; Max-Age=0 deletes it.
    c.res->headers.emplace_back("Set-Cookie", "mv_session=; Path=/; HttpOnly; SameSite=Lax; Max-Age=0");
    return kOk;
  });

  // Own player, party, queue, configuration
  add("GET", "/config", A::Open, [&w](Ctx&) { return w.config(); });
  add("GET", "/queue/stats", A::Open, [&w](Ctx&) { return w.queueStats(); });
  add("GET", "/me", A::User, [&w](Ctx& c) { return w.me(c.uid); });
  add("GET", "/me/history", A::User, [&w](Ctx& c) { return w.myHistory(c.uid, queryInt(c.query, "limit", 25)); });
  // The comma runs the World call first and then yields kOk; a failure throws before that. The
  // other routes that answer only ok use the same form.
  add("PATCH", "/me/in-game-name", A::User, [&w](Ctx& c) { return w.setInGameName(c.uid, c.body), kOk; });
  add("GET", "/party", A::User, [&w](Ctx& c) { return w.partyOf(c.uid); });
  add("GET", "/party/invites", A::User, [&w](Ctx& c) { return w.invitesOf(c.uid); });
  // Must stay ahead of GET /players/{}, which would otherwise take online as an id.
  add("GET", "/players/online", A::User, [&w](Ctx& c) { return w.onlinePlayers(c.uid); });
  add("POST", "/party/invite", A::User, [&w](Ctx& c) { return w.invite(c.uid, c.body), kOk; });
  add("POST", "/party/invite/{}/accept", A::User, [&w, P](Ctx& c) { return w.acceptInvite(c.uid, P(c, 0)), kOk; });
  add("POST", "/party/invite/{}/decline", A::User, [&w, P](Ctx& c) { return w.declineInvite(c.uid, P(c, 0)), kOk; });
  add("POST", "/party/leave", A::User, [&w](Ctx& c) { return w.leaveParty(c.uid), kOk; });
  add("POST", "/party/kick", A::User, [&w](Ctx& c) { return w.kick(c.uid, c.body), kOk; });
  add("POST", "/queue/join", A::User, [&w](Ctx& c) { return w.joinQueue(c.uid, c.body), kOk; });
  add("POST", "/queue/leave", A::User, [&w](Ctx& c) { return w.leaveQueue(c.uid), kOk; });

  // Matches and chat
  add("GET", "/match/{}", A::User, [&w, P](Ctx& c) { return w.getMatch(c.uid, P(c, 0)); });
  add("GET", "/match/{}/veto", A::User, [&w, P](Ctx& c) { return w.getVeto(c.uid, P(c, 0)); });
  add("POST", "/match/{}/veto/vote", A::User, [&w, P](Ctx& c) { return w.voteVeto(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/match/{}/lobby", A::User, [&w, P](Ctx& c) { return w.setLobbyCode(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/match/{}/accept", A::User, [&w, P](Ctx& c) { return w.acceptMatch(c.uid, P(c, 0)), kOk; });
  add("POST", "/match/{}/decline", A::User, [&w, P](Ctx& c) { return w.declineMatch(c.uid, P(c, 0)), kOk; });
  add("POST", "/match/{}/report", A::User, [&w, P](Ctx& c) { return w.reportResult(c.uid, P(c, 0), c.body), kOk; });
  add("DELETE", "/match/{}/report", A::User, [&w, P](Ctx& c) { return w.withdrawReport(c.uid, P(c, 0)), kOk; });
  add("GET", "/chat/{}", A::User, [&w, P](Ctx& c) { return w.chatHistory(c.uid, P(c, 0)); });

  // Players, ladder, bans
  add("GET", "/ladder", A::User, [&w](Ctx& c) { return w.ladder(c.uid, queryInt(c.query, "limit", 50), queryInt(c.query, "offset", 0)); });
  add("GET", "/players/{}", A::User, [&w, P](Ctx& c) { return w.playerProfile(c.uid, P(c, 0)); });
  add("GET", "/players/{}/history", A::User, [&w, P](Ctx& c) { return w.playerHistory(P(c, 0), queryInt(c.query, "limit", 25)); });
  add("GET", "/players/{}/report", A::User, [&w, P](Ctx& c) { return w.myReportOf(c.uid, P(c, 0)); });
  add("POST", "/players/{}/report", A::User, [&w, P](Ctx& c) { return w.reportPlayer(c.uid, P(c, 0), c.body); });
  add("DELETE", "/players/{}/report", A::User, [&w, P](Ctx& c) { return w.withdrawPlayerReport(c.uid, P(c, 0)), kOk; });
  add("GET", "/bans", A::User, [&w](Ctx& c) { return w.bans(queryInt(c.query, "limit", 100)); });

  // Teams and scrims
  add("GET", "/teams", A::User, [&w](Ctx& c) { return w.listTeams(c.query.count("region") ? c.query["region"] : ""); });
  add("GET", "/teams/{}", A::User, [&w, P](Ctx& c) { return w.team(P(c, 0)); });
  add("GET", "/me/team", A::User, [&w](Ctx& c) { return w.myTeam(c.uid); });
  add("POST", "/teams", A::User, [&w](Ctx& c) { return w.createTeam(c.uid, c.body); });
  add("POST", "/teams/{}/apply", A::User, [&w, P](Ctx& c) { return w.applyToTeam(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/me/application/withdraw", A::User, [&w](Ctx& c) { return w.withdrawApplication(c.uid), kOk; });
  add("POST", "/team/applications/{}/decide", A::User, [&w, P](Ctx& c) { return w.decideApplication(c.uid, P(c, 0), c.body), kOk; });
  add("PATCH", "/team/applications-open", A::User, [&w](Ctx& c) { return w.setApplicationsOpen(c.uid, c.body), kOk; });
  add("PATCH", "/team/note", A::User, [&w](Ctx& c) { return w.setTeamNote(c.uid, c.body), kOk; });
  add("POST", "/team/members/{}/starter", A::User, [&w, P](Ctx& c) { return w.setStarter(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/team/members/{}/role", A::User, [&w, P](Ctx& c) { return w.setTeamRole(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/team/captain", A::User, [&w](Ctx& c) { return w.transferCaptaincy(c.uid, c.body), kOk; });
  add("DELETE", "/team/members/{}", A::User, [&w, P](Ctx& c) { return w.removeTeamMember(c.uid, P(c, 0)), kOk; });
  add("POST", "/team/leave", A::User, [&w](Ctx& c) { return w.leaveTeam(c.uid), kOk; });
  add("DELETE", "/team", A::User, [&w](Ctx& c) { return w.disbandTeam(c.uid), kOk; });
  add("GET", "/scrims", A::User, [&w](Ctx& c) { return w.scrims(c.uid, c.query.count("region") ? c.query["region"] : ""); });
  add("POST", "/scrims", A::User, [&w](Ctx& c) { return w.postListing(c.uid, c.body), kOk; });
  // A DELETE route for /scrims/{} would also fit this path, so if one is added it must come after
  // this line.
  add("DELETE", "/scrims/mine", A::User, [&w](Ctx& c) { return w.removeListing(c.uid), kOk; });
  add("POST", "/scrims/{}/request", A::User, [&w, P](Ctx& c) { return w.requestScrim(c.uid, P(c, 0)), kOk; });
  add("POST", "/scrims/requests/{}/withdraw", A::User, [&w, P](Ctx& c) { return w.withdrawScrimRequest(c.uid, P(c, 0)), kOk; });
  add("POST", "/scrims/requests/{}/decide", A::User, [&w, P](Ctx& c) { return w.decideScrimRequest(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/scrims/requests/{}/lineup", A::User, [&w, P](Ctx& c) { return w.confirmLineup(c.uid, P(c, 0), c.body), kOk; });

  // Moderation
  add("GET", "/mod/disputes", A::GameMaster, [&w](Ctx&) { return w.disputes(); });
  add("POST", "/mod/disputes/{}/resolve", A::GameMaster, [&w, P](Ctx& c) { return w.resolveDispute(c.uid, P(c, 0), c.body), kOk; });
  add("GET", "/mod/users", A::GameMaster, [&w](Ctx& c) { return w.findPlayers(c.query.count("q") ? c.query["q"] : ""); });
  add("GET", "/mod/suspensions", A::GameMaster, [&w](Ctx&) { return w.suspensions(); });
  add("GET", "/mod/users/{}/history", A::GameMaster, [&w, P](Ctx& c) { return w.moderationHistory(P(c, 0)); });
  add("POST", "/mod/users/{}/suspend", A::GameMaster, [&w, P](Ctx& c) { return w.suspend(c.uid, P(c, 0), c.body); });
  // A post without a body leaves JSON null here; World gets an empty object instead, so the body
  // can be left out.
  add("POST", "/mod/users/{}/reinstate", A::GameMaster, [&w, P](Ctx& c) { return w.reinstate(c.uid, P(c, 0), c.body.is_null() ? json::object() : c.body), kOk; });
  add("POST", "/mod/users/{}/clear-cooldown", A::GameMaster, [&w, P](Ctx& c) { return w.clearCooldown(c.uid, P(c, 0)), kOk; });
  add("POST", "/mod/users/{}/clear-name", A::GameMaster, [&w, P](Ctx& c) { return w.clearInGameName(c.uid, P(c, 0)), kOk; });
  add("POST", "/mod/users/{}/rating", A::GameMaster, [&w, P](Ctx& c) { return w.adjustRating(c.uid, P(c, 0), c.body), kOk; });
  add("DELETE", "/mod/queue/{}", A::GameMaster, [&w, P](Ctx& c) { return w.removeFromQueue(c.uid, P(c, 0)), kOk; });
  add("PATCH", "/mod/teams/{}", A::GameMaster, [&w, P](Ctx& c) { return w.renameTeam(c.uid, P(c, 0), c.body), kOk; });
  add("POST", "/mod/matches/{}/void", A::GameMaster, [&w, P](Ctx& c) { return w.voidMatch(c.uid, P(c, 0), c.body); });
  // Only the exact text true counts; all=1 gives the same list as no parameter.
  add("GET", "/mod/reports", A::GameMaster, [&w](Ctx& c) { return w.reports(c.query.count("all") && c.query["all"] == "true"); });
  add("POST", "/mod/reports/{}/review", A::GameMaster, [&w, P](Ctx& c) { return w.reviewReport(c.uid, P(c, 0), c.body), kOk; });
  add("GET", "/mod/audit", A::GameMaster, [&w](Ctx& c) { return w.auditLog(queryInt(c.query, "limit", 100)); });

  // Release host
  add("GET", "/download/{}", A::Open, [this, P](Ctx& c) {
    *c.res = download(P(c, 0));
    return json();
  });

  // Test controls: only present when the service was started for tests.
  add("POST", "/test/reset", A::Test, [&w](Ctx&) { return w.reset(), kOk; });
  add("POST", "/test/advance", A::Test, [&w](Ctx& c) {
    // At most a week, 604800 seconds. testAdvance is given milliseconds, so 60 becomes 60000.
    auto secs = reqInt(c.body, "seconds", 0, 7 * 86400);
    w.testAdvance(secs * 1000);
    return json{{"now", isoTime(w.now())}};
  });
  add("POST", "/test/push", A::Test, [&w](Ctx& c) {
    auto uid = reqString(c.body, "userId", 1, 64);
    // contains is tested first, because indexing a missing key would add it to the body as null.
    if (!c.body.contains("event") || !c.body["event"].is_object() || !c.body["event"].contains("type"))
      fail(400, "BAD_REQUEST", "`event` must be an object with a type");
    w.push(uid, c.body["event"]);
    return kOk;
  });
  add("POST", "/test/drop", A::Test, [&w](Ctx& c) {
    auto uid = reqString(c.body, "userId", 1, 64);
    w.dropSockets(uid, reqInt(c.body, "holdMs", 0, 60000));
    return kOk;
  });
  add("POST", "/test/users/{}", A::Test, [&w, P](Ctx& c) { return w.testSetUser(P(c, 0), c.body), kOk; });
  add("POST", "/test/login", A::Test, [&w](Ctx& c) {
    requireObject(c.body);
    // An absent userId or name becomes an empty string. One that is not text throws
    // json::exception, which handle turns into 400.
    std::string uid = w.signInAccount(c.body.value("userId", ""), c.body.value("name", ""));
    return json{{"userId", uid}, {"token", w.issueToken(uid)}};
  });
  // A snapshot for tests. Matches in one of the three final states are left out, so a new final
  // state must be added to the condition below; queue tickets are all listed.
  add("GET", "/test/state", A::Test, [&w](Ctx&) {
    json out = {{"now", isoTime(w.now())}, {"matches", json::array()}, {"queue", json::array()}};
    for (auto& [id, m] : w.matches())
      if (m.state != "COMPLETED" && m.state != "CANCELLED" && m.state != "VOIDED")
        out["matches"].push_back({{"id", id}, {"state", m.state}, {"team1", m.team1}, {"team2", m.team2}, {"lobbyHostId", m.lobbyHostId}});
    for (auto& [id, t] : w.tickets()) out["queue"].push_back({{"id", id}, {"users", t.users}, {"regions", t.regions}});
    return out;
  });
}

}  // namespace mv
