/*
 * Keeps the room's messages as one packed value and turns the unseen ones into script calls.
 * Posting unpacks, numbers, trims and repacks inside a single update, so counter and messages
 * change together. Readers unpack a copy and pass their session's position to deliver(), which
 * moves it forward.
 */
#include "chat/discussion/store.h"

#include "chat/packed_values.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::chat::discussion {
std::string packStore(const Store& store) {
  std::vector<Record> recs{{std::to_string(store.counter)}};
  for (const Message& m : store.messages) recs.push_back({std::to_string(m.number), m.to, m.text, m.from, m.time});
  return packRecords(recs);
}

// Record 0 holds the counter alone and the messages start at record 1; a missing value, or a
// number that can't be read, gives 0.
Store unpackStore(const std::optional<std::string>& value) {
  Store s;
  if (!value) return s;
  const auto recs = unpackRecords(*value);
  if (recs.empty()) return s;
  s.counter = whole::read(fieldOf(recs[0], 0), whole::kKey).value_or(0);
  for (std::size_t i = 1; i < recs.size(); ++i)
    s.messages.push_back({whole::read(fieldOf(recs[i], 0), whole::kKey).value_or(0), fieldOf(recs[i], 1), fieldOf(recs[i], 2),
                          fieldOf(recs[i], 3), fieldOf(recs[i], 4)});
  return s;
}

Store openStore(runtime::SharedValues& values) {
  if (const auto v = values.get(kStoreName)) return unpackStore(v);
  Store made;
  // Another request may have made the store since the get above, so an existing value is kept as
  // it is.
  values.update(kStoreName, [&](const std::optional<std::string>& cur) {
    made = unpackStore(cur);
    return std::optional<std::string>(cur ? *cur : packStore(made));
  });
  return made;
}

Store appendMessage(runtime::SharedValues& values, Message message) {
  Store next;
  values.update(kStoreName, [&](const std::optional<std::string>& cur) {
    next = unpackStore(cur);
    Message m = message;
    // Numbers start at 1, which lets deliver() skip 0 as unnumbered.
    m.number = ++next.counter;
    next.messages.push_back(std::move(m));
    // With message 31 added, number 1 goes and 2 to 31 stay; the counter is untouched.
    if (next.messages.size() > kStoreSlots) next.messages.erase(next.messages.begin());
    return std::optional<std::string>(packStore(next));
  });
  return next;
}

std::string deliver(const Store& store, long long& position) {
  std::string out;
  const long long from = position;
  for (const Message& m : store.messages) {
    // At position 28 with 40 the newest, 29 to 40 are written.
    if (m.number <= 0 || m.number <= from) continue;
    out += "parent.f2.w(\"" + js::str(m.to) + "\",\"" + js::str(m.text) + "\",\"" + js::str(m.from) + "\",\"" +
           js::str(m.time) + "\");\r\n";
  }
  if (!store.messages.empty() && store.messages.back().number > position) position = store.messages.back().number;
  return out;
}

}  // namespace lumora::chat::discussion
