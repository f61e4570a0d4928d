#include "session_store.h"

#include <libsecret/secret.h>

#include <cstdio>

#include "error.h"

namespace mv::host::gtk {

namespace {

// One item, found by this attribute; the token itself never leaves these functions except
// as the answer to the page.
constexpr const char* kAttribute = "purpose";
constexpr const char* kPurpose = "session-token";

// The schema is named after the application, so two applications never share the item.
SecretSchema schemaFor(const std::string& name) {
  SecretSchema schema{};
  schema.name = name.c_str();
  schema.flags = SECRET_SCHEMA_NONE;
  schema.attributes[0] = {kAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

void logFailure(const char* what, GError* error) {
  std::fprintf(stderr, "marvolt: keyring %s failed: %s\n", what, error ? error->message : "unknown");
}

}  // namespace

SecretServiceStore::SecretServiceStore(std::string appId) : schemaName_(appId + ".Session") {}

std::optional<std::string> SecretServiceStore::get() {
  const SecretSchema schema = schemaFor(schemaName_);
  GError* error = nullptr;
  gchar* token = secret_password_lookup_sync(&schema, nullptr, &error, kAttribute,
                                             kPurpose, nullptr);
  if (error) {
    logFailure("lookup", error);
    g_error_free(error);
    return std::nullopt;
  }
  if (!token) return std::nullopt;
  std::string out(token);
  secret_password_free(token);
  return out;
}

void SecretServiceStore::set(const std::string& token) {
  const SecretSchema schema = schemaFor(schemaName_);
  GError* error = nullptr;
  gboolean ok = secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT,
                                           "Marvolt session", token.c_str(), nullptr, &error,
                                           kAttribute, kPurpose, nullptr);
  if (!ok || error) {
    std::string reason = error ? error->message : "unknown failure";
    if (error) g_error_free(error);
    throw Error("the session could not be stored in the system keyring: " + reason);
  }
}

void SecretServiceStore::remove() {
  const SecretSchema schema = schemaFor(schemaName_);
  GError* error = nullptr;
  secret_password_clear_sync(&schema, nullptr, &error, kAttribute, kPurpose, nullptr);
  if (error) {
    // Nothing reachable means nothing stored there either.
    logFailure("clear", error);
    g_error_free(error);
  }
}

}  // namespace mv::host::gtk
