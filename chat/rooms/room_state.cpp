// Packed as records of fields: fields end in 0x1F, records in 0x1E, and
// '%' and the two marks inside a field are written as %25, %1F and %1E.
#include "chat/rooms/room_state.h"

#include <charconv>
#include <cstdio>

namespace lumora::chat {
namespace {

constexpr char kField = '\x1f', kRecord = '\x1e';

void putField(std::string& out, std::string_view f) {
  for (const char c : f) {
    if (c == '%') out += "%25";
    else if (c == kField) out += "%1F";
    else if (c == kRecord) out += "%1E";
    else out += c;
  }
  out += kField;
}

std::string unescape(std::string_view f) {
  std::string out;
  out.reserve(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '%' && i + 2 < f.size()) {
      const std::string_view code = f.substr(i + 1, 2);
      if (code == "25") out += '%';
      else if (code == "1F") out += kField;
      else if (code == "1E") out += kRecord;
      else {
        out += f[i];
        continue;
      }
      i += 2;
      continue;
    }
    out += f[i];
  }
  return out;
}

std::vector<std::vector<std::string>> records(std::string_view v) {
  std::vector<std::vector<std::string>> out;
  while (!v.empty()) {
    const std::size_t end = v.find(kRecord);
    std::string_view rec = v.substr(0, end);
    v = end == std::string_view::npos ? std::string_view{} : v.substr(end + 1);
    std::vector<std::string> fields;
    while (!rec.empty()) {
      const std::size_t fe = rec.find(kField);
      fields.push_back(unescape(rec.substr(0, fe)));
      rec = fe == std::string_view::npos ? std::string_view{} : rec.substr(fe + 1);
    }
    out.push_back(std::move(fields));
  }
  return out;
}

std::string field(const std::vector<std::string>& r, std::size_t i) {
  return i < r.size() ? r[i] : std::string();
}

std::string prefix(long long room) { return "Room_" + std::to_string(room) + "_"; }

std::string timeText(double t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  return buf;
}

}  // namespace

std::optional<long long> roomKey(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long long n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

std::string presenceName(long long room) { return prefix(room) + "OnLineUser"; }
std::string boardName(long long room) { return prefix(room) + "Board"; }
std::string lockName(long long room) { return prefix(room) + "lock"; }

// The first record holds the count alone, so the room list reads it
// without unpacking the rows.
std::string packMembers(const std::vector<Member>& members) {
  std::string out = std::to_string(members.size());
  out += kRecord;
  for (const Member& m : members) {
    putField(out, m.name);
    putField(out, m.sex);
    putField(out, m.ip);
    putField(out, m.photo);
    putField(out, timeText(m.lastAccess));
    out += kRecord;
  }
  return out;
}

std::vector<Member> unpackMembers(const std::optional<std::string>& value) {
  std::vector<Member> out;
  if (!value) return out;
  const auto recs = records(*value);
  for (std::size_t i = 1; i < recs.size(); ++i) {
    const auto& r = recs[i];
    Member m{field(r, 0), field(r, 1), field(r, 2), field(r, 3), 0};
    const std::string t = field(r, 4);
    m.lastAccess = t.empty() ? 0 : std::strtod(t.c_str(), nullptr);
    out.push_back(std::move(m));
  }
  return out;
}

long long memberCount(const std::optional<std::string>& value) {
  if (!value) return 0;
  const std::string_view v = *value;
  long long n = 0;
  const std::size_t end = v.find(kRecord);
  std::from_chars(v.data(), v.data() + (end == std::string_view::npos ? v.size() : end), n);
  return n;
}

std::string packBoard(const Board& board) {
  std::string out;
  for (const BoardSlot& s : board) {
    putField(out, s.line);
    putField(out, s.to);
    putField(out, s.from);
    out += kRecord;
  }
  return out;
}

Board unpackBoard(const std::optional<std::string>& value) {
  Board b;
  if (!value) return b;
  const auto recs = records(*value);
  for (std::size_t i = 0; i < recs.size() && i < b.size(); ++i)
    b[i] = {field(recs[i], 0), field(recs[i], 1), field(recs[i], 2)};
  return b;
}

std::string packLock(std::string_view name, std::string_view text) {
  std::string out;
  putField(out, name);
  putField(out, text);
  return out;
}

std::pair<std::string, std::string> unpackLock(const std::optional<std::string>& value) {
  if (!value) return {};
  const auto recs = records(*value);
  if (recs.empty()) return {};
  return {field(recs[0], 0), field(recs[0], 1)};
}

std::vector<Member> touchPresence(runtime::SharedValues& values, long long room, const Member& caller,
                                  double now) {
  std::vector<Member> result;
  // The change may run again on the database form: it only computes, and
  // the members kept are those of its last run.
  values.update(presenceName(room), [&](const std::optional<std::string>& cur) {
    std::vector<Member> members = unpackMembers(cur);
    std::vector<Member> kept;
    bool present = false;
    for (Member& m : members) {
      if (m.name == caller.name) {
        present = true;
        m.lastAccess = now;
      }
      if (now - m.lastAccess < kIdleSeconds && m.lastAccess - now < kIdleSeconds) kept.push_back(std::move(m));
    }
    if (!present) {
      Member joined = caller;
      joined.lastAccess = now;
      kept.push_back(std::move(joined));
    }
    result = kept;
    return std::optional<std::string>(packMembers(kept));
  });
  return result;
}

Board storeLine(runtime::SharedValues& values, long long room, const BoardSlot& slot) {
  Board next;
  values.update(boardName(room), [&](const std::optional<std::string>& cur) {
    const Board old = unpackBoard(cur);
    next = Board{};
    next[0] = slot;
    for (std::size_t i = 1; i < next.size(); ++i) next[i] = old[i - 1];
    return std::optional<std::string>(packBoard(next));
  });
  return next;
}

std::optional<std::string> takeRemoval(runtime::SharedValues& values, long long room, const std::string& user) {
  const std::string name = lockName(room);
  if (unpackLock(values.get(name)).first != user) return std::nullopt;
  std::optional<std::string> text;
  values.update(name, [&](const std::optional<std::string>& cur) -> std::optional<std::string> {
    const auto [who, shown] = unpackLock(cur);
    text.reset();
    if (who != user) return cur;
    text = shown;
    return std::nullopt;
  });
  return text;
}

void removeRoomState(runtime::SharedValues& values, long long room) {
  values.remove(presenceName(room));
  values.remove(boardName(room));
  values.remove(lockName(room));
}

}  // namespace lumora::chat
