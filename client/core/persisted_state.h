#pragma once
// A screen's choice kept in key-value storage between runs (the selected regions, a filter).
// The stored value is read once, when the screen first needs it, and written back at once and
// after every change. An unreadable store, text that is not JSON, or a value of the wrong kind
// gives the default; failed writes are ignored and the value lives on in memory.
#include <string>
#include <utility>

#include "core/json_read.h"
#include "platform/json.h"
#include "platform/ports.h"

namespace mv {

template <class T>
class PersistedState {
 public:
  PersistedState(KeyValueStorage& storage, std::string key, T fallback)
      : storage_(&storage), key_(std::move(key)), value_(read(std::move(fallback))) {
    write();
  }

  const T& value() const { return value_; }
  void set(T value) {
    value_ = std::move(value);
    write();
  }

 private:
  T read(T fallback) {
    auto stored = storage_->get(key_);
    if (!stored) return fallback;
    auto found = json::parse(*stored);
    if (!found) return fallback;
    Json& parsed = *found;
    // A list default wants a list; values of another kind read as absent.
    if (Json(fallback).is_array() && !parsed.is_array()) return fallback;
    try {
      return parsed.get<T>();
    } catch (const std::exception&) {
      return fallback;
    }
  }
  void write() {
    try {
      storage_->set(key_, Json(value_).dump());
    } catch (...) {
    }
  }

  KeyValueStorage* storage_;
  std::string key_;
  T value_;
};

// persistedState("mv.pug.regions", {"na"}): the value and its setter for one screen opening.
template <class T>
PersistedState<T> persistedState(KeyValueStorage& storage, std::string key, T fallback) {
  return PersistedState<T>(storage, std::move(key), std::move(fallback));
}

}  // namespace mv
