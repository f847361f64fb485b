// The decision of the /file/ guard over the registered file listings and
// rules.
#include "runtime/files/file_access.h"

#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::inline files {
namespace {

// The keys that say who is signed in; a rule reads these and nothing else.
constexpr std::string_view kSignInKeys[] = {"islongin", "UserName", "TureName", "DepartMentID", "OADuty",
                                            "CurrentCustomer"};

constexpr long long kStateRow = -1;

struct Found {
  std::vector<std::vector<FileRow>> byListing;
  Value state;  // the signed-in account's state, when asked for
};

// The rows of every listing that names the file, and the state of the
// account (when one is given), in one statement.
Found findListings(PageContext& ctx, const PageRegistry& pages, std::string_view storedName,
                   const std::string& account) {
  Found found;
  const auto& listings = pages.fileListings();
  found.byListing.resize(listings.size());
  std::string sql = pages.fileListingSql();
  std::vector<Value> params(listings.size(), Value(std::string(storedName)));
  if (!account.empty()) {
    sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(kStateRow) +
           " AS Listing, CAST(AccountState AS TEXT) AS V1, CAST(NULL AS TEXT) AS V2, CAST(NULL AS TEXT) AS V3"
           " FROM ZQ_UserInfor WHERE " + accountIsSql("UserName");
    params.emplace_back(account);
  }
  if (sql.empty()) return found;
  for (const auto& row : ctx.db().query(sql, params)) {
    const long long listing = row["Listing"].toInt64();
    if (listing == kStateRow)
      found.state = row["V1"];
    else
      found.byListing.at(static_cast<std::size_t>(listing)).push_back({row["V1"], row["V2"], row["V3"]});
  }
  return found;
}

bool decide(PageContext& ctx, const PageRegistry& pages, std::string_view storedName, const Found& found) {
  bool listed = false;
  const auto& listings = pages.fileListings();
  for (std::size_t i = 0; i < listings.size(); ++i) {
    if (found.byListing[i].empty()) continue;
    switch (listings[i].listing.decide(ctx, found.byListing[i])) {
      case FileAnswer::Open: return true;
      case FileAnswer::Closed: listed = true; break;
      case FileAnswer::NotListed: break;
    }
  }
  for (const auto& rule : pages.fileRules()) {
    switch (rule.answer(ctx, storedName)) {
      case FileAnswer::Open: return true;
      case FileAnswer::Closed: listed = true; break;
      case FileAnswer::NotListed: break;
    }
  }
  return !listed && ctx.session.get("islongin").toText() == "true";
}

}  // namespace

bool mayFetchUpload(Environment& env, const Session* session, std::string_view storedName) {
  if (env.pages == nullptr) return false;
  Request request;
  Response response;
  Session seen("");
  Server server(env.settings.webRoot, "/file", env.settings.uploadRoot);
  PageContext ctx{env, request, response, seen, env.application, server, "", "FileGuard"};
  openPageConnection(ctx);
  const bool staff = session && session->get("islongin").toText() == "true";
  const std::string account = staff ? session->get("UserName").toText() : std::string();
  const Found found = findListings(ctx, *env.pages, storedName, account);
  // A staff session whose account can no longer act or receive (removed,
  // departed, disabled) signs in nobody.
  if (session && (!staff || hasStanding(found.state, Standing::Staff)))
    for (const std::string_view key : kSignInKeys) seen.set(key, session->get(key));
  return decide(ctx, *env.pages, storedName, found);
}

bool uploadGuardIsQuick(Environment& env) {
  const Value text = env.application.get(kConnectStringKey);
  return !text.isBlank() && db::ConnectionText::parse(text.toText()).driver == "sqlite";
}

}  // namespace lumora::runtime::inline files
