// The discussion room's store in the shared values: the counter and the 30
// newest messages as one value, so that a post is one update on every
// host. Messages are numbered by a counter that never restarts; a session
// keeps the number of the newest message it was shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/frame/shared_values.h"

namespace lumora::chat::discussion {

struct Message {
  long long number = 0;
  std::string to;    // the addressee as typed, trimmed
  std::string text;  // HTML-encoded
  std::string from;  // the poster's account
  std::string time;  // "HH:MM:SS"
};

struct Store {
  long long counter = 0;
  std::vector<Message> messages;  // oldest first, at most kStoreSlots
};
inline constexpr std::size_t kStoreSlots = 30;
inline constexpr std::string_view kStoreName = "chat_sd";

std::string packStore(const Store& store);
Store unpackStore(const std::optional<std::string>& value);

// Makes the store when there is none; returns it as it stands.
Store openStore(runtime::SharedValues& values);
// Appends the message under the next number (the store made when missing);
// returns the store with it.
Store appendMessage(runtime::SharedValues& values, Message message);

// The calls of the input bar's w() for every message above `position`,
// oldest first, each on a line of its own; `position` becomes the newest
// number shown when that is higher.
std::string deliver(const Store& store, long long& position);

}  // namespace lumora::chat::discussion
