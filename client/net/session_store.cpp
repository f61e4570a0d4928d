/*
 * Keeps the session token in memory and passes changes on to the protected store. Loading clears
 * the key-value copy first, then asks the protected store and adopts the answer only if nothing
 * was written meanwhile. Writing changes memory at once and does not wait for the store. Outside
 * desktop mode, or without a store, no token is kept.
 */
#include "net/session_store.h"

namespace mv {

namespace {
void ignore(Future<Unit, std::string> f) {
  f.then([](Unit) {}, [](std::string) {});
}
}  // namespace

Future<Unit, Unit> SessionStore::load() {
  // A token in the clear is never left behind, in either mode.
  auto legacy = platform_.storage.get(kLegacyKey);
  if (legacy) platform_.storage.remove(kLegacyKey);
  if (legacy && legacy->empty()) legacy.reset();

  auto* store = platform_.tokenStore;
  if (!platform_.desktop() || !store) return Future<Unit, Unit>::resolved({});

  Promise<Unit, Unit> done;
  // Holds the shared state rather than this object, so a late answer still has a valid place to
  // go. The write count is taken now and compared when the answer comes.
  auto finish = [state = state_, store, legacy, writes = state_->writes, done](std::optional<std::string> stored) {
    if (state->writes == writes) {
      if (stored && !stored->empty()) {
        state->token = std::move(stored);
      } else if (legacy) {
        state->token = legacy;
        ignore(store->set(*legacy));
      }
    }
    done.resolve({});
  };
  // A failed read counts as nothing stored, so a legacy token is still adopted.
  store->get().then(finish, [finish](std::string) mutable { finish(std::nullopt); });
  return done.future();
}

void SessionStore::write(const std::optional<std::string>& token) {
  auto* store = platform_.tokenStore;
  if (!platform_.desktop() || !store) return;
  // Removals count too, so a sign-out during a load is not undone by its answer.
  ++state_->writes;
  if (token && !token->empty()) {
    state_->token = *token;
    ignore(store->set(*token));
  } else {
    state_->token.reset();
    ignore(store->remove());
  }
}

}  // namespace mv
