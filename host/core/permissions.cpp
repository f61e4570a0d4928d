/*
 * Decides which calls from the page are let through to the host. A message is parsed, its "op" is
 * looked up in a fixed table, and the arguments of the operations that need it are checked; the
 * result is an AdmittedCall with the operation and its arguments. Whatever doesn't fit is refused
 * with an Error, and nothing is carried out here. The functions keep no state, and the table is
 * constant.
 */
#include "permissions.h"

#include <array>
#include <utility>

#include "error.h"
#include "link_policy.h"

namespace mv::host {

namespace {

// The one list of permitted names, read in both directions. Keep the size equal to the number of
// rows: a larger one would add entries with an empty name, which an empty "op" would match.
constexpr std::array<std::pair<std::string_view, Operation>, 10> kOperations{{
    {"opener.open", Operation::OpenerOpen},
    {"updater.check", Operation::UpdaterCheck},
    {"updater.downloadAndInstall", Operation::UpdaterDownloadAndInstall},
    {"process.relaunch", Operation::ProcessRelaunch},
    {"window.unminimize", Operation::WindowUnminimize},
    {"window.setFocus", Operation::WindowSetFocus},
    {"window.requestUserAttention", Operation::WindowRequestUserAttention},
    {"session.get", Operation::SessionGet},
    {"session.set", Operation::SessionSet},
    {"session.remove", Operation::SessionRemove},
}};

// The pointer leads into args and holds only while args is alive and unchanged. A key set to null
// is found and gives a JSON null, unlike a missing key, which gives nullptr.
const nlohmann::json* field(const nlohmann::json& args, const char* key) {
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// For names that come from the page: at most 64 bytes, with control characters replaced, so "a\nb"
// prints as "a?b". The cast keeps the bytes of non-ASCII letters from counting as negative and
// being replaced too.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return out;
}

}  // namespace

// The match is exact, case included: "Session.get" names nothing.
std::optional<Operation> operationNamed(std::string_view name) {
  for (auto& [n, op] : kOperations)
    if (n == name) return op;
  return std::nullopt;
}

std::string_view nameOf(Operation op) {
  for (auto& [n, o] : kOperations)
    if (o == op) return n;
  return "?";
}

AdmittedCall admitCall(std::string_view messageText) {
  // With exceptions off, bad JSON gives a discarded value, which becomes an Error like the other
  // refusals.
  auto message = nlohmann::json::parse(messageText, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) throw Error("bridge message is not JSON");
  return admitCall(message);
}

AdmittedCall admitCall(const nlohmann::json& message) {
  if (!message.is_object()) throw Error("bridge message is not an object");
  auto opIt = message.find("op");
  if (opIt == message.end() || !opIt->is_string()) throw Error("bridge message names no operation");
  // Refers into message without a copy; get_ref would throw on anything but a string, hence the
  // check before it.
  const auto& name = opIt->get_ref<const std::string&>();
  auto op = operationNamed(name);
  if (!op) throw Error("operation not permitted: " + printable(name));

  // Missing or null arguments count as an empty object, so "session.get" may come without any.
  nlohmann::json args = nlohmann::json::object();
  if (auto a = message.find("args"); a != message.end() && !a->is_null()) {
    if (!a->is_object()) throw Error(std::string(nameOf(*op)) + ": arguments must be an object");
    args = *a;
  }

  switch (*op) {
    case Operation::OpenerOpen: {
      auto url = field(args, "url");
      if (!url || !url->is_string()) throw Error("opener.open: url must be text");
      if (!isExternallyOpenable(url->get_ref<const std::string&>()))
        throw Error("opener.open: only http, https, mailto and tel addresses may be opened");
      break;
    }
    case Operation::UpdaterDownloadAndInstall: {
      // Only the form is checked here, not whether such an update exists.
      auto rid = field(args, "rid");
      if (!rid || !rid->is_string() || rid->get_ref<const std::string&>().empty())
        throw Error("updater.downloadAndInstall: rid must name a checked update");
      break;
    }
    case Operation::WindowRequestUserAttention: {
      // The field may be left out, but null is refused, since it is present and not text.
      auto kind = field(args, "kind");
      if (kind && !(kind->is_string() && *kind == "critical"))
        throw Error("window.requestUserAttention: only the critical kind is permitted");
      break;
    }
    case Operation::SessionSet: {
      auto token = field(args, "token");
      if (!token || !token->is_string() || token->get_ref<const std::string&>().empty())
        throw Error("session.set: token must be non-empty text");
      // size() counts bytes, not characters. A token of exactly kMaxTokenLength passes.
      if (token->get_ref<const std::string&>().size() > kMaxTokenLength)
        throw Error("session.set: token is too long");
      break;
    }
    // The other operations pass with whatever arguments came along. Because of this default the
    // compiler won't point out a new operation, so one whose arguments matter needs its own case.
    default:
      break;
  }
  return {*op, std::move(args)};
}

}  // namespace mv::host
