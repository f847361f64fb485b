// The portal's bounds on what its visitors store, for the registration
// and profile save, the editor's receivers and the customers' request save.
#include "runtime/files/portal_bounds.h"

#include <algorithm>
#include <initializer_list>
#include <cassert>
#include <utility>

#include "platform/http/server_objects.h"
#include "platform/value/vb.h"
#include "runtime/access/login_throttle.h"

namespace lumora::runtime::files {
namespace {

// Counts what outsiders register and store against the limits in Settings, by client network and,
// for stores, by account as well. The take functions run inside the caller's transaction: they
// hold the keys, count the rows still within the period and insert a row only when there is room.
// The read-only checks make the same count without a hold, so their answer can be outdated by the
// time the store happens. The postedStore functions measure a post for that judgement, and the
// cleanup deletes rows that have left their period.
constexpr long long kDaySeconds = 86400;
// Longer texts (a balancer's odd header) count by their start.
constexpr std::size_t kNetworkLength = 64;

Date secondsBefore(const Date& now, long long seconds) { return vb::dateAdd("s", -seconds, now); }

// Each queue's table, count and period; the table names are literals.
struct Queue {
  const char* table;
  int count;
  int seconds;
};
Queue queueOf(const Settings& s, Registrations queue) {
  if (queue == Registrations::Staff) return {"OA_StaffRegistration", s.staffRegistrations, s.staffRegistrationSeconds};
  return {"OA_PortalRegistration", s.portalRegistrations, s.portalRegistrationSeconds};
}

// Registrations the period still leaves the network, read as they stand.
bool roomToRegister(PageContext& ctx, const Queue& q, const std::string& network) {
  // A negative period counts as 0, which puts the cutoff at the present moment.
  const Date since = secondsBefore(ctx.universalNow(), std::max(q.seconds, 0));
  const long long taken = ctx.db()
                              .query(std::string("SELECT COUNT(*) FROM ") + q.table +
                                         " WHERE Network = ? AND RegisteredAt > ?",
                                     {Value(network), Value(since)})
                              .row()[0]
                              .toInt64();
  // With a count of 3, two rows in the period leave room and three do not; a count of 0 or less
  // refuses every registration.
  return taken < std::max(q.count, 0);
}

long long textBytes(std::initializer_list<const Params*> fields) {
  long long bytes = 0;
  for (const Params* p : fields)
    for (const auto& [name, value] : p->items()) bytes += static_cast<long long>(name.size() + value.size());
  return bytes;
}

}  // namespace

std::string portalNetwork(PageContext& ctx) {
  // The cut is made here, so that the hold, the count and the inserted row all use the same key.
  return signInNetwork(ctx.request.serverVariable("REMOTE_ADDR")).substr(0, kNetworkLength);
}

bool mayRegister(PageContext& ctx, Registrations queue) {
  return roomToRegister(ctx, queueOf(ctx.env.settings, queue), portalNetwork(ctx));
}

bool takeRegistration(PageContext& ctx, std::string_view account, Registrations queue) {
  auto& db = ctx.db();
  assert(db.inTransaction() && "a registration is counted in the transaction that writes it");
  const Queue q = queueOf(ctx.env.settings, queue);
  const std::string network = portalNetwork(ctx);
  // The hold must come before the count; otherwise two requests could both see the last free place
  // and both insert.
  db.holdUntilCommit(q.table, network);
  if (!roomToRegister(ctx, q, network)) return false;
  db.execute(std::string("INSERT INTO ") + q.table + " (Network, UserName, RegisteredAt) VALUES (?, ?, ?)",
             {Value(network), Value(std::string(account)), Value(ctx.universalNow())});
  return true;
}

PortalStore postedStore(const Request& request) {
  // Files stays 0 and records stays 1, the defaults of the struct.
  return {.bytes = textBytes({&request.queryString(), &request.form()})};
}

PortalStore postedStore(UpLoadClass& up) {
  PortalStore store;
  if (up.FormItem)
    for (std::size_t i = 1; i < up.FormItem->size(); ++i) {
      const std::string& name = (*up.FormItem)[i];
      // A repeated field is listed once and its values come back joined by commas: "a" sent as "x"
      // and "yz" counts 1 + 4 = 5 bytes.
      store.bytes += static_cast<long long>(name.size() + up.Form(name).toText().size());
    }
  if (!up.FileItem) return store;
  for (std::size_t i = 1; i < up.FileItem->size(); ++i) {
    const std::string& name = (*up.FileItem)[i];
    const Value data = up.GetData(name);
    // GetData answers with an empty text, not bytes, for a file that has no data or fails the size
    // or type test, so such a file adds nothing.
    if (data.kind() != Value::Kind::Bytes || data.rawBytes().empty()) continue;
    ++store.files;
    store.bytes += static_cast<long long>(data.rawBytes().size());
  }
  return store;
}

std::optional<std::string_view> portalStoreRefusal(PageContext& ctx, std::string_view account,
                                                   const PortalStore& store) {
  const Settings& s = ctx.env.settings;
  // The day is the 24 hours up to now, not a calendar day, so room returns gradually as rows age.
  const Date since = secondsBefore(ctx.universalNow(), kDaySeconds);
  const long long records = std::max(s.portalDayRecords, 0);
  const long long files = std::max(s.portalDayUploads, 0);
  const long long bytes = std::max(s.portalDayUploadBytes, 0);
  for (const auto& [column, value] :
       {std::pair{"Customer", std::string(account)}, std::pair{"Network", portalNetwork(ctx)}}) {
    // SUM over no rows is NULL, so COALESCE lets a first store start from zero.
    const db::Recordset rs = ctx.db().query(std::string("SELECT COUNT(*), COALESCE(SUM(Files), 0),"
                                                        " COALESCE(CAST(SUM(Bytes) AS BIGINT), 0)"
                                                        " FROM OA_PortalStore WHERE ") +
                                                column + " = ? AND StoredAt > ?",
                                            {Value(value), Value(since)});
    // A total may reach the limit exactly: with 8 files stored and a limit of 10, 2 more pass and
    // 3 are refused.
    const bool pastFiles = rs[1].toInt64() + store.files > files;
    const bool pastBytes = rs[2].toInt64() + store.bytes > bytes;
    // Too many bytes give the upload text only when this store carries a file; a post of text
    // alone falls through to the next test.
    if (pastFiles || (pastBytes && store.files > 0)) return kDayUploadsText;
    if (pastBytes || rs[0].toInt64() + store.records > records) return kDayStoresText;
  }
  return std::nullopt;
}

std::optional<std::string_view> takePortalStore(PageContext& ctx, std::string_view customer,
                                                const PortalStore& store) {
  auto& db = ctx.db();
  assert(db.inTransaction() && "a store is counted in the transaction that stores it");
  const std::string network = portalNetwork(ctx);
  const std::string account(customer);
  // One scope, taken in one order: a customer's stores at once, and his
  // network's, are counted one after the other.
  db.holdAllUntilCommit("OA_PortalStore", {"C " + account, "N " + network});
  // Judged after the holds are taken, so the counts cannot go stale before the insert below.
  if (const auto past = portalStoreRefusal(ctx, account, store)) return past;
  // One row carries both the account and the network, so both of the counts above find it.
  db.execute("INSERT INTO OA_PortalStore (Customer, Network, StoredAt, Files, Bytes) VALUES (?, ?, ?, ?, ?)",
             {Value(account), Value(network), Value(ctx.universalNow()), Value(store.files), Value(store.bytes)});
  return std::nullopt;
}

std::optional<std::string> tooLongField(std::initializer_list<FieldLength> fields) {
  // The first text over its limit decides the message, so the list's order matters; a text of
  // exactly the limit passes.
  for (const FieldLength& f : fields)
    if (vb::len(f.text) > f.most)
      return "对不起,“" + std::string(f.label) + "”的有效长度为：" + std::to_string(f.most);
  return std::nullopt;
}

void forgetPastPortalRecords(db::Connection& conn, const Settings& settings, const Date& universalNow) {
  for (const Registrations queue : {Registrations::Portal, Registrations::Staff}) {
    const Queue q = queueOf(settings, queue);
    // The cutoff is computed as in roomToRegister, so a row that still counts there is kept.
    conn.execute(std::string("DELETE FROM ") + q.table + " WHERE RegisteredAt < ?",
                 {Value(secondsBefore(universalNow, std::max(q.seconds, 0)))});
  }
  conn.execute("DELETE FROM OA_PortalStore WHERE StoredAt < ?", {Value(secondsBefore(universalNow, kDaySeconds))});
}

}  // namespace lumora::runtime::files
