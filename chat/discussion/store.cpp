#include "chat/discussion/store.h"

#include "chat/packed_values.h"
#include "runtime/text/html.h"

namespace lumora::chat::discussion {
namespace {

long long number(const std::string& text) {
  try {
    return text.empty() ? 0 : std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::string packStore(const Store& store) {
  std::vector<Record> recs{{std::to_string(store.counter)}};
  for (const Message& m : store.messages) recs.push_back({std::to_string(m.number), m.to, m.text, m.from, m.time});
  return packRecords(recs);
}

Store unpackStore(const std::optional<std::string>& value) {
  Store s;
  if (!value) return s;
  const auto recs = unpackRecords(*value);
  if (recs.empty()) return s;
  s.counter = number(fieldOf(recs[0], 0));
  for (std::size_t i = 1; i < recs.size(); ++i)
    s.messages.push_back({number(fieldOf(recs[i], 0)), fieldOf(recs[i], 1), fieldOf(recs[i], 2),
                          fieldOf(recs[i], 3), fieldOf(recs[i], 4)});
  return s;
}

Store openStore(runtime::SharedValues& values) {
  if (const auto v = values.get(kStoreName)) return unpackStore(v);
  Store made;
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
    m.number = ++next.counter;
    next.messages.push_back(std::move(m));
    if (next.messages.size() > kStoreSlots) next.messages.erase(next.messages.begin());
    return std::optional<std::string>(packStore(next));
  });
  return next;
}

std::string deliver(const Store& store, long long& position) {
  std::string out;
  const long long from = position;
  for (const Message& m : store.messages) {
    if (m.number <= 0 || m.number <= from) continue;
    out += "parent.f2.w(\"" + js::str(m.to) + "\",\"" + js::str(m.text) + "\",\"" + js::str(m.from) + "\",\"" +
           js::str(m.time) + "\");\r\n";
  }
  if (!store.messages.empty() && store.messages.back().number > position) position = store.messages.back().number;
  return out;
}

}  // namespace lumora::chat::discussion
