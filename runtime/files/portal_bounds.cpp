// The portal's bounds on what its visitors store, for the registration
// and profile save, the editor's receivers and the customers' request save.
#include "runtime/files/portal_bounds.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/http/server_objects.h"
#include "platform/value/vb.h"
#include "runtime/access/login_throttle.h"

namespace lumora::runtime::files {
namespace {

constexpr long long kDaySeconds = 86400;
// Longer texts (a balancer's odd header) count by their start.
constexpr std::size_t kNetworkLength = 64;

Date secondsBefore(const Date& now, long long seconds) { return vb::dateAdd("s", -seconds, now); }

long long registrationsSince(db::Connection& db, const std::string& network, const Date& since) {
  return db.query("SELECT COUNT(*) FROM OA_PortalRegistration WHERE Network = ? AND RegisteredAt > ?",
                  {Value(network), Value(since)})
      .row()[0]
      .toInt64();
}

// Registrations the period still leaves the network, read as they stand.
bool roomToRegister(PageContext& ctx, const std::string& network) {
  const Settings& s = ctx.env.settings;
  const Date since = secondsBefore(ctx.universalNow(), std::max(s.portalRegistrationSeconds, 0));
  return registrationsSince(ctx.db(), network, since) < std::max(s.portalRegistrations, 0);
}

}  // namespace

std::string portalNetwork(PageContext& ctx) {
  return signInNetwork(ctx.request.serverVariable("REMOTE_ADDR")).substr(0, kNetworkLength);
}

bool mayRegister(PageContext& ctx) { return roomToRegister(ctx, portalNetwork(ctx)); }

bool takeRegistration(PageContext& ctx, std::string_view account) {
  auto& db = ctx.db();
  assert(db.inTransaction() && "a registration is counted in the transaction that writes it");
  const std::string network = portalNetwork(ctx);
  db.holdUntilCommit("OA_PortalRegistration", network);
  if (!roomToRegister(ctx, network)) return false;
  db.execute("INSERT INTO OA_PortalRegistration (Network, UserName, RegisteredAt) VALUES (?, ?, ?)",
             {Value(network), Value(std::string(account)), Value(ctx.universalNow())});
  return true;
}

PortalStore postedFiles(UpLoadClass& up) {
  PortalStore store;
  if (!up.FileItem) return store;
  for (std::size_t i = 1; i < up.FileItem->size(); ++i) {
    const std::string& name = (*up.FileItem)[i];
    const Value data = up.GetData(name);
    if (data.kind() != Value::Kind::Bytes || data.rawBytes().empty()) continue;
    ++store.files;
    store.bytes += static_cast<long long>(data.rawBytes().size());
  }
  return store;
}

bool takePortalStore(PageContext& ctx, std::string_view customer, const PortalStore& store) {
  if (store.files <= 0) return true;
  auto& db = ctx.db();
  assert(db.inTransaction() && "a store is counted in the transaction that stores it");
  const Settings& s = ctx.env.settings;
  const std::string network = portalNetwork(ctx);
  const std::string account(customer);
  // One scope, taken in one order: a customer's stores at once, and his
  // network's, are counted one after the other.
  db.holdAllUntilCommit("OA_PortalStore", {"C " + account, "N " + network});
  const Date now = ctx.universalNow();
  const Date since = secondsBefore(now, kDaySeconds);
  const long long files = std::max(s.portalDayUploads, 0);
  const long long bytes = std::max(s.portalDayUploadBytes, 0);
  for (const auto& [column, value] : {std::pair{"Customer", account}, std::pair{"Network", network}}) {
    const db::Recordset rs = db.query(std::string("SELECT COALESCE(SUM(Files), 0), COALESCE(CAST(SUM(Bytes) AS BIGINT), 0)"
                                                  " FROM OA_PortalStore WHERE ") +
                                          column + " = ? AND StoredAt > ?",
                                      {Value(value), Value(since)});
    if (rs[0].toInt64() + store.files > files || rs[1].toInt64() + store.bytes > bytes) return false;
  }
  db.execute("INSERT INTO OA_PortalStore (Customer, Network, StoredAt, Files, Bytes) VALUES (?, ?, ?, ?, ?)",
             {Value(account), Value(network), Value(now), Value(store.files), Value(store.bytes)});
  return true;
}

void forgetPastPortalRecords(db::Connection& conn, const Settings& settings, const Date& universalNow) {
  const long long period = std::max<long long>(settings.portalRegistrationSeconds, 0);
  conn.execute("DELETE FROM OA_PortalRegistration WHERE RegisteredAt < ?",
               {Value(secondsBefore(universalNow, period))});
  conn.execute("DELETE FROM OA_PortalStore WHERE StoredAt < ?", {Value(secondsBefore(universalNow, kDaySeconds))});
}

}  // namespace lumora::runtime::files
