// The decision of the /file/ guard over the registered file listings and
// rules.
#include "runtime/files/file_access.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/embedded_cache.h"
#include "runtime/frame/sign_ins.h"
#include "platform/value/whole.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::files {
namespace {

// The keys that say who is signed in; a rule reads these and nothing else.
constexpr std::string_view kSignInKeys[] = {"islongin", "UserName",   "TureName",         "DepartMentID",            "OADuty",
                                            kCustomerKey, kCustomerSignInKey, kStaffSignIns.sessionKey};

constexpr long long kStateRow = -1;
constexpr long long kUploadRow = -2;
constexpr long long kPictureRow = -3;

struct Found {
  std::vector<std::vector<FileRow>> byListing;
  Value state;  // the signed-in account's state, when asked for
  std::vector<FileRow> uploads;  // (name, kind, uploader) of the upload records of the name
  std::vector<FileRow> pictures;  // (Source, SourceID) of the picture rows of the name
};

// The rows of every listing that names the file, the picture rows of the
// kinds that list pictures, the records of who uploaded it, and the state
// of the account (when one is given), in one statement.
Found findListings(PageContext& ctx, const PageRegistry& pages, std::string_view storedName,
                   const std::string& account) {
  Found found;
  const auto& listings = pages.fileListings();
  found.byListing.resize(listings.size());
  std::string sql = pages.fileListingSql();
  std::vector<Value> params(pages.fileListingParameters(), Value(std::string(storedName)));
  // One look-up serves the pictures of every kind, whose records are then
  // read by their keys: one branch per kind would cost every request.
  sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(kPictureRow) +
         " AS Listing, CAST(Source AS TEXT) AS V1, CAST(SourceID AS TEXT) AS V2, CAST(NULL AS TEXT) AS V3"
         " FROM OA_PictureFile WHERE PictureName = ?";
  params.emplace_back(std::string(storedName));
  sql += " UNION ALL SELECT " + std::to_string(kUploadRow) +
         " AS Listing, CAST(PictureName AS TEXT) AS V1, CAST(UploaderKind AS TEXT) AS V2,"
         " CAST(Uploader AS TEXT) AS V3 FROM OA_PictureUpload WHERE PictureName = ?";
  params.emplace_back(std::string(storedName));
  if (!account.empty()) {
    sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(kStateRow) +
           " AS Listing, CAST(AccountState AS TEXT) AS V1, CAST(NULL AS TEXT) AS V2, CAST(NULL AS TEXT) AS V3"
           " FROM ZQ_UserInfor WHERE " + accountIsSql("UserName");
    params.emplace_back(account);
  }
  for (const auto& row : ctx.db().query(sql, params)) {
    const long long listing = row["Listing"].toInt64();
    if (listing == kStateRow)
      found.state = row["V1"];
    else if (listing == kUploadRow)
      found.uploads.push_back({row["V1"], row["V2"], row["V3"]});
    else if (listing == kPictureRow)
      found.pictures.push_back({row["V1"], row["V2"], row["V3"]});
    else
      found.byListing.at(static_cast<std::size_t>(listing)).push_back({row["V1"], row["V2"], row["V3"]});
  }
  return found;
}

// Whether the session stored the file: every record of exactly this name
// (the database compares names without letter case) names its account.
bool isUploader(PageContext& ctx, std::string_view storedName, const std::vector<FileRow>& uploads) {
  // The guard has checked the staff sign-in before it copied the keys.
  std::optional<Uploader> me;
  if (ctx.session.get("islongin").toText() == "true" && !ctx.session.get("UserName").isBlank())
    me = Uploader{UploaderKind::Staff, ctx.session.get("UserName").toText()};
  else if (const std::string customer = currentCustomer(ctx); !customer.empty())
    me = Uploader{UploaderKind::Customer, customer};
  if (!me) return false;
  bool any = false;
  for (const FileRow& row : uploads) {
    if (row[0].toText() != storedName) continue;
    if (!sameUploader(uploaderFrom(row[1], row[2]), *me)) return false;
    any = true;
  }
  return any;
}

// The rows a picture listing decides by: the columns of its records that
// the picture rows of its Sources name; none when those records have gone.
std::vector<FileRow> pictureRecords(PageContext& ctx, const FileListing& listing, const std::vector<FileRow>& pictures) {
  std::vector<Value> keys;
  for (const FileRow& row : pictures) {
    const std::string source = row[0].toText();
    if (std::find(listing.pictureSources.begin(), listing.pictureSources.end(), source) == listing.pictureSources.end())
      continue;
    if (const auto key = whole::read(row[1], whole::kSigned)) keys.emplace_back(*key);
  }
  std::vector<FileRow> rows;
  if (keys.empty()) return rows;
  // A picture some thousand records list is open to their readers well
  // before the last: the first ones decide.
  constexpr std::size_t kKeys = 100;
  if (keys.size() > kKeys) keys.resize(kKeys);
  std::string sql = "SELECT";
  for (std::size_t i = 0; i < 3; ++i)
    sql += std::string(i ? "," : "") + " CAST(" + (i < listing.columns.size() ? listing.columns[i] : std::string("NULL")) +
           " AS TEXT) AS V" + std::to_string(i + 1);
  sql += " FROM " + listing.from + " WHERE " + listing.nameColumn + " IN (" + db::placeholders(keys.size()) + ")";
  for (const auto& row : ctx.db().query(sql, keys)) rows.push_back({row["V1"], row["V2"], row["V3"]});
  return rows;
}

bool decide(PageContext& ctx, const PageRegistry& pages, std::string_view storedName, const Found& found) {
  bool listed = false;
  const auto& listings = pages.fileListings();
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const FileListing& listing = listings[i].listing;
    const std::vector<FileRow> records =
        listing.pictureSources.empty() || found.pictures.empty() ? std::vector<FileRow>()
                                                                  : pictureRecords(ctx, listing, found.pictures);
    const std::vector<FileRow>& rows = listing.pictureSources.empty() ? found.byListing[i] : records;
    if (rows.empty()) continue;
    switch (listing.decide(ctx, rows)) {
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
  // A picture no record lists yet opens to whoever stored it, so that his
  // editor shows it while he writes; a file nobody is recorded to have
  // stored opens to no one.
  return !listed && isUploader(ctx, storedName, found.uploads);
}

// A picture that a page shows many times is decided once.
EmbeddedCache<bool>& answerCache() {
  static EmbeddedCache<bool> cache(std::chrono::seconds(2), 8192);
  return cache;
}

// The decision depends on the installation, the session's sign-in keys
// and the name alone.
std::string answerKey(const Environment& env, const Session* session, std::string_view storedName) {
  std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(&env));
  for (const std::string_view name : kSignInKeys) {
    key += '\0';
    if (session) key += session->get(name).toText();
  }
  key += '\0';
  key += storedName;
  return key;
}

bool decideAfresh(Environment& env, const Session* session, std::string_view storedName) {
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
  // departed, disabled), or that a new password has ended, signs in nobody.
  const bool holds = !staff || (hasStanding(found.state, Standing::Staff) &&
                                currentSignIn(ctx, kStaffSignIns, account) ==
                                    session->get(kStaffSignIns.sessionKey).toText());
  if (session && holds)
    for (const std::string_view key : kSignInKeys) seen.set(key, session->get(key));
  return decide(ctx, *env.pages, storedName, found);
}

// The page connection of `ctx` lent to a context of its own, whose session
// holds only the sign-in keys, for as long as it lives.
class LentContext {
 public:
  explicit LentContext(PageContext& ctx)
      : owner_(ctx), server_(ctx.env.settings.webRoot, "/file", ctx.env.settings.uploadRoot),
        ctx_{ctx.env, request_, response_, seen_, ctx.env.application, server_, "", "FileGuard"} {
    for (const std::string_view key : kSignInKeys) seen_.set(key, ctx.session.get(key));
    ctx_.conn = std::move(ctx.conn);
  }
  ~LentContext() { owner_.conn = std::move(ctx_.conn); }
  LentContext(const LentContext&) = delete;
  LentContext& operator=(const LentContext&) = delete;
  PageContext& get() { return ctx_; }

 private:
  PageContext& owner_;
  Request request_;
  Response response_;
  Session seen_{""};
  Server server_;
  PageContext ctx_;
};

}  // namespace

bool mayOpenUpload(PageContext& ctx, std::string_view storedName) {
  if (ctx.env.pages == nullptr) return false;
  LentContext lent(ctx);
  const Found found = findListings(lent.get(), *ctx.env.pages, storedName, "");
  return decide(lent.get(), *ctx.env.pages, storedName, found);
}

bool mayFetchUpload(Environment& env, const Session* session, std::string_view storedName) {
  if (env.pages == nullptr) return false;
  // A server engine may be shared with other hosts, whose writes this
  // process does not see: its answers are read every time.
  if (!uploadGuardIsQuick(env)) return decideAfresh(env, session, storedName);
  const std::uint64_t writes = db::embeddedWriteCount();
  const auto now = EmbeddedCache<bool>::Clock::now();
  std::string key = answerKey(env, session, storedName);
  if (const std::optional<bool> known = answerCache().find(key, writes, now)) return *known;
  const bool open = decideAfresh(env, session, storedName);
  answerCache().put(std::move(key), open, writes, now);
  return open;
}

bool isEditorPictureName(std::string_view name) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto plain = [&](char c) {
    return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
  };
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < 14) return false;
  if (!std::all_of(name.begin(), name.begin() + 14, digit)) return false;
  if (!std::all_of(name.begin() + 14, name.begin() + static_cast<std::ptrdiff_t>(dot), plain)) return false;
  const std::string ext = toLowerAscii(std::string(name.substr(dot + 1)));
  return ext == "gif" || ext == "jpg" || ext == "png" || ext == "bmp";
}

bool uploadGuardIsQuick(Environment& env) {
  const Value text = env.application.get(kConnectStringKey);
  if (text.isBlank()) return false;
  // The text rarely changes; each page thread parses it once.
  thread_local std::string lastText;
  thread_local bool lastQuick = false;
  const std::string current = text.toText();
  if (current != lastText) {
    lastQuick = db::ConnectionText::parse(current).driver == "sqlite";
    lastText = current;
  }
  return lastQuick;
}

}  // namespace lumora::runtime::files
