// The decision of the /file/ guard over the registered file listings and
// rules, and the sweep of uploads no record lists.
#include "runtime/files/file_access.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/http/folder_calls.h"
#include "platform/http/host.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/files/upload_calls.h"
#include "runtime/frame/embedded_cache.h"
#include "runtime/frame/own_context.h"
#include "runtime/frame/sign_ins.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::files {
namespace {

// The keys that say who is signed in; a rule reads these and nothing else.
constexpr std::string_view kSignInKeys[] = {"islongin", "UserName",   "TureName",         "DepartMentID",            "OADuty",
                                            kCustomerKey, kCustomerSignInKey, kStaffSignIns.sessionKey};

constexpr long long kStateRow = -1;
constexpr long long kUploadRow = -2;
constexpr long long kPictureRow = -3;

// A picture kind's answer in the look-up: 2 a record the session reads
// shows it, 1 records show it but none the session reads, 0 none shows it.
constexpr int kPictureOpen = 2;
constexpr int kPictureClosed = 1;

// Up to this many picture rows of a name, the records they name are read
// for the session's rule; beyond it, the session's own records (where the
// kind names them) are looked through instead.
constexpr int kFewRecords = 64;

struct Found {
  std::vector<std::vector<FileRow>> byListing;
  std::vector<int> pictureAnswers;  // by listing, for the picture listings
  Value state;  // the signed-in account's state, when asked for
  std::vector<FileRow> uploads;  // (name, kind, uploader) of the upload records of the name
  std::set<std::string> shownSources;  // the Sources of the rows of records that show it
  int pictureRows = 0;                 // the picture rows read, kFewRecords + 1 at most
  bool unshownOwn = false;             // a record's own upload that its page does not show
  bool manyRows() const { return pictureRows > kFewRecords; }
};

// The Sources of the listing's rows, each once.
std::vector<std::string> sourcesOf(const FileListing& listing) {
  std::vector<std::string> out;
  for (const std::string& s : listing.pictureSources)
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  return out;
}

// "OA_PictureFile f JOIN ... WHERE ...": the rows of one Source of the
// pictures that records of the listing show, joined with those records.
// One Source a look-up, so that the index of the rows is sought by the
// name, the Source and the record alike, however many rows the name has.
std::string shownRows(const FileListing& listing, std::vector<Value>& params, std::string_view name,
                      const std::string& source) {
  std::string sql = "OA_PictureFile f JOIN " + listing.from + " ON " + listing.nameColumn +
                    " = f.SourceID WHERE f.PictureName = ? AND f.Shown = '1' AND f.Source = ?";
  params.emplace_back(std::string(name));
  params.emplace_back(source);
  if (!listing.condition.empty()) sql += " AND (" + listing.condition + ")";
  return sql;
}

// "(EXISTS (...) OR EXISTS (...))": a record of the listing shows the
// picture (and, when given, meets `also`), a look-up per Source.
std::string anyShown(const FileListing& listing, std::vector<Value>& params, std::string_view name,
                     const std::function<std::string()>& also = {}) {
  std::string sql;
  for (const std::string& source : sourcesOf(listing)) {
    sql += std::string(sql.empty() ? "(" : " OR ") + "EXISTS (SELECT 1 FROM " + shownRows(listing, params, name, source);
    if (also) sql += " AND " + also();
    sql += ")";
  }
  return sql + ")";
}

// The answer of one picture listing for the session, as an SQL value. Every
// record that shows the picture counts: the rule is a condition of the
// statement, so no record is read one by one here. For a picture that many
// records show, a kind that names the session's own records looks through
// those (found by index) instead of the many.
std::string pictureAnswerSql(const FileListing& listing, const PictureReaders& readers, std::vector<Value>& params,
                             std::string_view name, bool many) {
  using Reach = PictureReaders::Reach;
  const std::string open = std::to_string(kPictureOpen), closed = std::to_string(kPictureClosed);
  if (readers.reach != Reach::Some)
    return "CASE WHEN " + anyShown(listing, params, name) + " THEN " +
           (readers.reach == Reach::Everyone ? open : closed) + " ELSE 0 END";
  const auto rule = [&] {
    params.insert(params.end(), readers.params.begin(), readers.params.end());
    return "(" + readers.where + ")";
  };
  std::string sql;
  if (many && !readers.keys.empty()) {
    sql = "CASE WHEN EXISTS (SELECT 1 FROM (" + readers.keys + ") k WHERE (";
    params.insert(params.end(), readers.keyParams.begin(), readers.keyParams.end());
    // Scalar look-ups, so that both engines go from the session's records.
    const std::vector<std::string> sources = sourcesOf(listing);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      sql += std::string(i ? " OR " : "") +
             "(SELECT 1 FROM OA_PictureFile f WHERE f.PictureName = ? AND f.Shown = '1' AND f.Source = ?"
             " AND f.SourceID = k.K LIMIT 1) IS NOT NULL";
      params.emplace_back(std::string(name));
      params.emplace_back(sources[i]);
    }
    sql += ") AND (SELECT 1 FROM " + listing.from + " WHERE " + listing.nameColumn + " = k.K AND ";
    if (!listing.condition.empty()) sql += "(" + listing.condition + ") AND ";
    sql += rule() + " LIMIT 1) IS NOT NULL)";
  } else {
    sql = "CASE WHEN " + anyShown(listing, params, name, rule);
  }
  sql += " THEN " + open + " WHEN " + anyShown(listing, params, name) + " THEN " + closed + " ELSE 0 END";
  return sql;
}

// The rows of every listing that names the file, the Sources of the kinds
// whose records list it as a picture, the records of who uploaded it, and
// the state of the account (when one is given), in one statement.
Found findListings(PageContext& ctx, const PageRegistry& pages, std::string_view storedName,
                   const std::string& account) {
  Found found;
  const auto& listings = pages.fileListings();
  found.byListing.resize(listings.size());
  found.pictureAnswers.assign(listings.size(), 0);
  std::string sql = pages.fileListingSql();
  std::vector<Value> params(pages.fileListingParameters(), Value(std::string(storedName)));
  const auto add = [&](const std::string& branch) { sql += (sql.empty() ? "" : " UNION ALL ") + branch; };
  // A picture most records list is listed by a few: their Sources name the
  // kinds to ask. One that more list is asked of every kind.
  add("SELECT " + std::to_string(kPictureRow) +
      " AS Listing, CAST(Source AS TEXT) AS V1, CAST(Shown AS TEXT) AS V2, CAST(NULL AS TEXT) AS V3,"
      " CAST(PictureName AS TEXT) AS Spelling"
      " FROM (SELECT Source, Shown, PictureName FROM OA_PictureFile WHERE PictureName = ? LIMIT " +
      std::to_string(kFewRecords + 1) + ") p");
  params.emplace_back(std::string(storedName));
  add("SELECT " + std::to_string(kUploadRow) +
      " AS Listing, CAST(PictureName AS TEXT) AS V1, CAST(UploaderKind AS TEXT) AS V2,"
      " CAST(Uploader AS TEXT) AS V3, CAST(PictureName AS TEXT) AS Spelling FROM OA_PictureUpload WHERE PictureName = ?");
  params.emplace_back(std::string(storedName));
  if (!account.empty()) {
    add("SELECT " + std::to_string(kStateRow) +
        " AS Listing, CAST(AccountState AS TEXT) AS V1, CAST(NULL AS TEXT) AS V2, CAST(NULL AS TEXT) AS V3,"
        " CAST(NULL AS TEXT) AS Spelling FROM ZQ_UserInfor WHERE " + accountIsSql("UserName"));
    params.emplace_back(account);
  }
  // The database finds the name in any letter case. A file is judged by the
  // records that spell its name as it lies in the folder; only when none
  // does, by those that spell it otherwise, so that no record opens
  // another's file through a spelling of its own.
  struct Row {
    long long listing;
    FileRow values;
    bool exact;
  };
  std::vector<Row> rows;
  bool anyExact = false;
  for (const auto& row : ctx.db().query(sql, params)) {
    const long long listing = row["Listing"].toInt64();
    if (listing == kStateRow) {
      found.state = row["V1"];
      continue;
    }
    const bool exact = row["Spelling"].toText() == storedName;
    anyExact = anyExact || exact;
    rows.push_back({listing, {row["V1"], row["V2"], row["V3"]}, exact});
  }
  for (const Row& row : rows) {
    if (anyExact && !row.exact) continue;
    if (row.listing == kUploadRow) {
      found.uploads.push_back(row.values);
    } else if (row.listing == kPictureRow) {
      ++found.pictureRows;
      if (row.values[1].toText() == "1")
        found.shownSources.insert(row.values[0].toText());
      else
        found.unshownOwn = true;
    } else {
      found.byListing.at(static_cast<std::size_t>(row.listing)).push_back(row.values);
    }
  }
  return found;
}

// The answers of the kinds whose records show the picture, for the session
// of ctx, in one statement: one look-up a kind, by its readers' rule. The
// kinds asked are those whose Sources the rows read name (`seen`) or, for
// a picture whose rows go past them, the others.
void askKinds(PageContext& ctx, const PageRegistry& pages, std::string_view storedName, Found& found, bool seen) {
  const auto& listings = pages.fileListings();
  std::string sql;
  std::vector<Value> params;
  // Past the rows read, unshown ones may follow.
  if (!seen && !found.unshownOwn) {
    sql = "SELECT " + std::to_string(kPictureRow) +
          " AS Listing, CAST(CASE WHEN EXISTS (SELECT 1 FROM OA_PictureFile WHERE PictureName = ? AND Shown = '0')"
          " THEN 1 ELSE 0 END AS TEXT) AS V1";
    params.emplace_back(std::string(storedName));
  }
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const FileListing& listing = listings[i].listing;
    if (!listing.readers) continue;
    const bool named = std::any_of(listing.pictureSources.begin(), listing.pictureSources.end(),
                                   [&](const std::string& s) { return found.shownSources.count(s) > 0; });
    if (named != seen) continue;
    const PictureReaders readers = listing.readers(ctx);
    sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(i) + " AS Listing, CAST(" +
           pictureAnswerSql(listing, readers, params, storedName, found.manyRows()) + " AS TEXT) AS V1";
  }
  if (sql.empty()) return;
  for (const auto& row : ctx.db().query(sql, params)) {
    const long long listing = row["Listing"].toInt64();
    if (listing == kPictureRow)
      found.unshownOwn = row["V1"].toText() == "1";
    else
      found.pictureAnswers.at(static_cast<std::size_t>(listing)) = static_cast<int>(row["V1"].toInt64());
  }
}

// The answers of the kinds whose records show the picture. A picture many
// records show is asked first of the kinds its first rows name, which
// mostly open it, and of the others only when they do not.
void answerPictures(PageContext& ctx, const PageRegistry& pages, std::string_view storedName, Found& found) {
  if (!found.shownSources.empty()) askKinds(ctx, pages, storedName, found, true);
  if (!found.manyRows()) return;
  if (std::find(found.pictureAnswers.begin(), found.pictureAnswers.end(), kPictureOpen) != found.pictureAnswers.end())
    return;
  askKinds(ctx, pages, storedName, found, false);
}

// Whether the session stored the file: every upload record of the name, as
// findListings kept them, names its account.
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
    if (!sameUploader(uploaderFrom(row[1], row[2]), *me)) return false;
    any = true;
  }
  return any;
}

// For a rule's part that SQL cannot hold: the keys of the records of the
// listing that show the picture, a batch at a time in key order (a Source
// at a time, in the order of the index), until the rule opens one.
bool moreOpens(PageContext& ctx, const FileListing& listing, const PictureReaders& readers,
               std::string_view storedName) {
  constexpr long long kBatch = 200;
  for (const std::string& source : sourcesOf(listing)) {
    std::optional<Value> after;
    for (;;) {
      std::vector<Value> params;
      std::string sql = "SELECT f.SourceID AS K FROM " + shownRows(listing, params, storedName, source);
      if (after) {
        sql += " AND f.SourceID > ?";
        params.push_back(*after);
      }
      sql += " ORDER BY f.SourceID LIMIT ?";
      params.emplace_back(kBatch);
      std::vector<Value> keys;
      for (const auto& row : ctx.db().query(sql, params)) keys.push_back(row["K"]);
      if (keys.empty()) break;
      if (readers.more(ctx, keys)) return true;
      if (static_cast<long long>(keys.size()) < kBatch) break;
      after = keys.back();
    }
  }
  return false;
}

bool decide(PageContext& ctx, const PageRegistry& pages, std::string_view storedName, const Found& found) {
  bool listed = false;
  const auto& listings = pages.fileListings();
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const FileListing& listing = listings[i].listing;
    if (!listing.pictureSources.empty()) {
      const int answer = found.pictureAnswers[i];
      if (answer == kPictureOpen) return true;
      if (answer != kPictureClosed) continue;
      listed = true;
      if (listing.readers) {
        const PictureReaders readers = listing.readers(ctx);
        if (readers.more && moreOpens(ctx, listing, readers, storedName)) return true;
      }
      continue;
    }
    const std::vector<FileRow>& rows = found.byListing[i];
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
  // A picture no record shows opens to whoever stored it, so that his
  // editor shows it while he writes, and so does an upload of his that a
  // record keeps without showing it; a file nobody is recorded to have
  // stored opens to no one.
  return (!listed || found.unshownOwn) && isUploader(ctx, storedName, found.uploads);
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
  OwnContext own(env, "FileGuard");
  PageContext& ctx = own.get();
  Session& seen = own.session();
  openPageConnection(ctx);
  const bool staff = session && session->get("islongin").toText() == "true";
  const std::string account = staff ? session->get("UserName").toText() : std::string();
  Found found = findListings(ctx, *env.pages, storedName, account);
  // A staff session whose account can no longer act or receive (removed,
  // departed, disabled), or that a new password has ended, signs in nobody.
  const bool holds = !staff || (hasStanding(found.state, Standing::Staff) &&
                                currentSignIn(ctx, kStaffSignIns, account) ==
                                    session->get(kStaffSignIns.sessionKey).toText());
  if (session && holds)
    for (const std::string_view key : kSignInKeys) seen.set(key, session->get(key));
  answerPictures(ctx, *env.pages, storedName, found);
  return decide(ctx, *env.pages, storedName, found);
}

// The page connection of `ctx` lent to a context of its own, whose session
// holds only the sign-in keys, for as long as it lives.
class LentContext {
 public:
  explicit LentContext(PageContext& ctx) : owner_(ctx), own_(ctx.env, "FileGuard") {
    for (const std::string_view key : kSignInKeys) own_.session().set(key, ctx.session.get(key));
    own_.get().conn = std::move(ctx.conn);
  }
  ~LentContext() { owner_.conn = std::move(own_.get().conn); }
  LentContext(const LentContext&) = delete;
  LentContext& operator=(const LentContext&) = delete;
  PageContext& get() { return own_.get(); }

 private:
  PageContext& owner_;
  OwnContext own_;
};

}  // namespace

bool listedByAnyRecord(PageContext& ctx, std::string_view storedName) {
  if (listedAnywhere(ctx.db(), storedName)) return true;
  if (ctx.env.pages == nullptr) return false;
  const PageRegistry& pages = *ctx.env.pages;
  if (!pages.fileListingSql().empty()) {
    const std::vector<Value> params(pages.fileListingParameters(), Value(std::string(storedName)));
    if (!ctx.db().query(pages.fileListingSql(), params).eof()) return true;
  }
  for (const auto& rule : pages.fileRules())
    if (rule.answer(ctx, storedName) != FileAnswer::NotListed) return true;
  return false;
}

std::vector<std::string> sweepUnlistedPictures(Environment& env, const Date& now) {
  constexpr long long kBatch = 200;
  // A context of the installation's own: no request asks for the sweep.
  OwnContext own(env, "PictureSweep");
  PageContext& ctx = own.get();
  openPageConnection(ctx);
  auto& db = ctx.db();
  const Date before = vb::dateAdd("s", -std::max(env.settings.unlistedPictureSeconds, 0), now);
  std::vector<std::string> removed;
  // Every upload due goes in this call, however many the portal's bounds
  // let its visitors leave; a round that changes nothing ends it.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::string> names;
    for (const auto& row : db.query("SELECT PictureName FROM OA_PictureUpload"
                                    " WHERE UnlistedSince IS NOT NULL AND UnlistedSince < ?"
                                    " ORDER BY UnlistedSince, UploadID LIMIT ?",
                                    {Value(before), Value(kBatch)}))
      names.push_back(row["PictureName"].toText());
    if (names.empty()) break;
    std::vector<std::string> freed;
    {
      auto tx = db.begin();
      holdPictures(db, names);
      for (const std::string& name : names) {
        // Asked again while held: a save may have listed it meanwhile.
        std::vector<Value> ids;
        for (const auto& row : db.query("SELECT UploadID, PictureName FROM OA_PictureUpload WHERE PictureName = ?"
                                        " AND UnlistedSince IS NOT NULL AND UnlistedSince < ?",
                                        {Value(name), Value(before)}))
          if (row["PictureName"].toText() == name) ids.push_back(row["UploadID"]);
        if (ids.empty()) continue;
        changed = true;
        if (listedByAnyRecord(ctx, name)) {
          db.execute("UPDATE OA_PictureUpload SET UnlistedSince = NULL WHERE PictureName = ?", {Value(name)});
          continue;
        }
        db.execute("DELETE FROM OA_PictureUpload WHERE UploadID IN (" + db::placeholders(ids.size()) + ")", ids);
        if (isPlainName(name)) freed.push_back(name);
      }
      tx.commit();
    }
    for (const std::string& name : freed) removeNowOrLater(uploadPath(ctx, {name}));
    removed.insert(removed.end(), freed.begin(), freed.end());
  }
  // The portal's records of what its visitors stored go by the same round.
  forgetPastPortalRecords(db, env.settings, now);
  return removed;
}

bool mayOpenUpload(PageContext& ctx, std::string_view storedName) {
  if (ctx.env.pages == nullptr) return false;
  LentContext lent(ctx);
  Found found = findListings(lent.get(), *ctx.env.pages, storedName, "");
  answerPictures(lent.get(), *ctx.env.pages, storedName, found);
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

std::optional<std::string> storedSpelling(const std::filesystem::path& uploads, std::string_view storedPath) {
  // A folder that does not answer holds up only this save's lookup.
  if (http::notAnswering((uploads / std::string(storedPath)).string())) return std::nullopt;
  const std::filesystem::path file =
      http::resolveUpload(uploads, storedPath, !http::foldersChangesTold(uploads.string()));
  if (file.empty()) return std::nullopt;
  return file.lexically_relative(uploads).generic_string();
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
