// The HTTP interface over the world: one route table, shared auth and validation, JSON errors.
// Transport-free so it can be driven directly; server.cpp puts it on sockets.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "world.hpp"

namespace mv {

struct HttpRequest {
  std::string method;
  std::string target;                         // path plus query, as sent
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  std::string peer;  // the client's address, as the connection came from it
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ApiOptions {
  std::string publicBase = "http://127.0.0.1:8787";       // where the sign-in pages live
  std::string webReturn = "http://127.0.0.1:5173/";       // where web sign-in sends the browser back
  std::vector<std::string> origins{"http://127.0.0.1:5173", "marvolt://app"};
  std::string minimumVersion = "0.1.0";
  std::string releaseDir;  // empty: no release host
  bool testMode = false;
};

class Api {
 public:
  Api(World& world, ApiOptions opts);
  HttpResponse handle(const HttpRequest& req);
  // Who opens a socket: the `token` query parameter, or else the session cookie when the
  // handshake comes from one of the client's origins (a browser in web mode).
  struct SocketAuth {
    std::optional<std::string> uid;  // none: the session is not valid (close 4401)
    std::string session;             // the session's key, so that signing out can close the socket
    bool tooOld = false;             // the `v` parameter names a version below the minimum
  };
  SocketAuth socketAuth(const HttpRequest& upgrade) const;
  bool versionAccepted(const std::string& version) const;
  bool originAllowed(const std::string& origin) const;
  const ApiOptions& options() const { return opts_; }
  void setPublicBase(std::string base) { opts_.publicBase = std::move(base); }
  static HttpResponse error(int status, const std::string& code, const std::string& message, const json& extra = json::object());

  struct Ctx {
    const HttpRequest& req;
    std::string uid;
    std::vector<std::string> params;
    std::map<std::string, std::string> query;
    json body;
    HttpResponse* res;
  };
  enum class Access { Open, User, GameMaster, Test };
  struct Route {
    std::string method;
    std::vector<std::string> segments;  // "{}" matches one segment
    Access access;
    std::function<json(Ctx&)> fn;
  };

 private:
  void addRoutes();
  void add(const char* method, const char* pattern, Access access, std::function<json(Ctx&)> fn);
  struct Credential {
    std::string token;
    bool cookie = false;  // from the browser's session cookie rather than a bearer header
  };
  Credential credentialOf(const HttpRequest& req) const;
  void checkCookieRequest(const HttpRequest& req) const;
  void checkTestControl(const HttpRequest& req) const;
  std::string returnAddress(const std::string& requested) const;
  HttpResponse signInPage(const std::string& formField, const std::string& formValue, const std::string& message,
                          const std::string& returnOrigin = "");
  HttpResponse confirmPage(const HttpRequest& req);
  HttpResponse backToClient(const std::string& address, const std::string& error) const;
  HttpResponse download(const std::string& name);
  void corsHeaders(const HttpRequest& req, HttpResponse& res) const;

  World& world_;
  ApiOptions opts_;
  std::vector<Route> routes_;
  struct WebForm {
    Millis expiresAt;
    std::string returnAddress;
    std::string peer;
  };
  std::map<std::string, WebForm> webForms_;  // by nonce
};

}  // namespace mv
