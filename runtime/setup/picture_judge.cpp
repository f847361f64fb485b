// The judgement of stored bodies' pictures in sets.
#include "runtime/setup/picture_judge.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/sys/clock.h"
#include "platform/sys/eventlog.h"
#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/file_access.h"
#include "runtime/frame/own_context.h"
#include "runtime/frame/sign_ins.h"

namespace lumora::runtime::setup {
namespace {

// Names a statement: both engines bound the values of one.
constexpr std::size_t kNames = 200;

// What the records and the modules' other listings say of a name, before
// the step writes anything. Names are compared as the database compares
// them (the guard looks them up so), by their folded form.
struct Listed {
  bool anyRow = false;                 // a picture row of any record, shown or not
  bool unshownOwn = false;             // an own upload a record keeps without showing it
  bool owned = false;                  // a record has it as its own
  std::set<std::string> shownSources;  // the Sources of the rows of records that show it
  std::map<std::size_t, std::vector<FileRow>> listings;  // the rows of the other listings, by their place
  bool any() const { return anyRow || !listings.empty(); }
};

std::string fold(std::string_view name) {
  std::string_view kept = name;
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  return toLowerAscii(kept);
}

template <class Each>
void inParts(const std::vector<std::string>& names, std::size_t size, Each each) {
  for (std::size_t at = 0; at < names.size(); at += size) {
    const std::size_t n = std::min(size, names.size() - at);
    each(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(at),
                                  names.begin() + static_cast<std::ptrdiff_t>(at + n)));
  }
}

std::vector<Value> valuesOf(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

// The writer of bodies as the guard sees a session of his: the sign-in
// keys a sign-in of his would set now, none when his account cannot sign
// in. The context borrows the step's connection, inside its transaction.
class Writer {
 public:
  Writer(Environment& env, db::Connection& conn, const Uploader& who)
      : own_(env, "PictureUpgrade"), ctx_(own_.get()), session_(own_.session()) {
    // Lent, never owned: released before the context ends.
    ctx_.conn.reset(&conn);
    if (who.kind == UploaderKind::Staff) {
      const db::Recordset u = conn.query("SELECT UserName, DepartMentID, TureName, Duty, AccountState FROM ZQ_UserInfor"
                                         " WHERE " + accountIsSql("UserName"),
                                         {who.account});
      if (u.eof() || !hasStanding(u["AccountState"], Standing::Staff)) return;
      staff_ = true;
      session_.set("UserName", u["UserName"]);
      session_.set("DepartMentID", u["DepartMentID"]);
      session_.set("TureName", u["TureName"]);
      session_.set("OADuty", u["Duty"]);
      session_.set("islongin", "true");
      session_.set(kStaffSignIns.sessionKey, currentSignIn(ctx_, kStaffSignIns, u["UserName"].toText()));
      return;
    }
    const db::Recordset c = conn.query("SELECT UserName FROM ZQ_Customer WHERE " + accountIsSql("UserName"), {who.account});
    if (c.eof()) return;
    session_.set(kCustomerKey, c["UserName"]);
    session_.set(kCustomerSignInKey, currentSignIn(ctx_, kCustomerSignIns, c["UserName"].toText()));
  }
  ~Writer() { (void)ctx_.conn.release(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  PageContext& ctx() { return ctx_; }
  bool isStaff() const { return staff_; }

 private:
  OwnContext own_;
  PageContext& ctx_;
  Session& session_;
  bool staff_ = false;
};

std::string writerKey(const Uploader& who) {
  return std::string(who.kind == UploaderKind::Customer ? "C" : "S") + accountKey(who.account);
}

}  // namespace

class PictureJudge::Impl {
 public:
  Impl(db::Connection& conn, std::filesystem::path folder, const PageRegistry* pages)
      : conn_(conn), folder_(std::move(folder)), pages_(pages) {
    env_.pages = pages;
    env_.clock = &clock_;
    env_.log = &log_;
  }

  std::vector<PictureVerdict> judge(const std::vector<BodyPictures>& bodies);

 private:
  bool hasFile(const std::string& name);
  bool hasTable(const std::string& table);
  std::unordered_map<std::string, Listed> listedOf(const std::vector<std::string>& names);
  Writer& writer(const Uploader& who);
  void learnOpens(const Uploader& who, const std::vector<std::string>& names,
                  const std::unordered_map<std::string, Listed>& listed);
  bool opens(const Uploader& who, const std::string& name) const {
    const auto it = opens_.find(writerKey(who) + '\0' + name);
    return it != opens_.end() && it->second;
  }

  db::Connection& conn_;
  std::filesystem::path folder_;
  const PageRegistry* pages_;
  sys::SystemClock clock_;
  sys::MemoryEventLog log_;
  Environment env_;
  std::unordered_map<std::string, bool> files_;
  std::unordered_map<std::string, bool> tables_;  // no step makes or drops a listing's table
  std::unordered_set<std::string> claimed_;  // given as a body's own in this step
  std::map<std::string, std::unique_ptr<Writer>> writers_;
  std::unordered_map<std::string, bool> opens_;  // writer key, '\0', name
};

bool PictureJudge::Impl::hasTable(const std::string& table) {
  const auto known = tables_.find(table);
  if (known != tables_.end()) return known->second;
  return tables_[table] = conn_.tableExists(table);
}

bool PictureJudge::Impl::hasFile(const std::string& name) {
  if (folder_.empty()) return false;
  const auto known = files_.find(name);
  if (known != files_.end()) return known->second;
  std::error_code ec;
  const bool there = isPlainName(name) && std::filesystem::is_regular_file(folder_ / name, ec);
  files_.emplace(name, there);
  return there;
}

// The picture rows of the names grouped, so that a picture many records
// list costs a few rows; the other listings' rows, a statement a listing.
// Each name is first looked for alone (perNameSql), so that no plan reads a
// whole table for a batch; the rows of those found are read in sets.
std::unordered_map<std::string, Listed> PictureJudge::Impl::listedOf(const std::vector<std::string>& names) {
  std::unordered_map<std::string, Listed> out;
  const auto found = [&](const std::string& lookup) {
    std::vector<std::string> hits;
    inParts(names, kNames, [&](const std::vector<std::string>& part) {
      for (const auto& row : conn_.query(perNameSql(part.size(), lookup), valuesOf(part)))
        if (!row["Found"].isBlank()) hits.push_back(row["Name"].toText());
    });
    return hits;
  };
  const std::vector<std::string> rowed =
      found("(SELECT f.PictureName FROM OA_PictureFile f WHERE f.PictureName = n.column1 LIMIT 1) AS Found");
  inParts(rowed, kNames, [&](const std::vector<std::string>& part) {
    for (const auto& row : conn_.query("SELECT PictureName, Source, Shown FROM OA_PictureFile WHERE " +
                                           conn_.textInSql("PictureName", part.size()) +
                                           " GROUP BY PictureName, Source, Shown",
                                       valuesOf(part))) {
      Listed& l = out[fold(row["PictureName"].toText())];
      const std::string source = row["Source"].toText();
      l.anyRow = true;
      if (row["Shown"].toText() == "1") l.shownSources.insert(source);
      if (isOwnSource(source)) {
        l.owned = true;
        if (row["Shown"].toText() != "1") l.unshownOwn = true;
      }
    }
  });
  if (!pages_) return out;
  const auto& listings = pages_->fileListings();
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const FileListing& listing = listings[i].listing;
    if (!listing.pictureSources.empty()) continue;
    if (!hasTable(listing.from.substr(0, listing.from.find(' ')))) continue;
    const std::string condition = listing.condition.empty() ? "" : " AND (" + listing.condition + ")";
    const std::vector<std::string> hits = found("(SELECT " + listing.nameColumn + " FROM " + listing.from + " WHERE " +
                                                    listing.nameColumn + " = n.column1" + condition + " LIMIT 1) AS Found");
    std::string select = listing.nameColumn + " AS N";
    for (std::size_t c = 0; c < listing.columns.size(); ++c)
      select += ", " + listing.columns[c] + " AS V" + std::to_string(c);
    inParts(hits, kNames, [&](const std::vector<std::string>& part) {
      for (const auto& row : conn_.query("SELECT " + select + " FROM " + listing.from + " WHERE " +
                                             conn_.textInSql(listing.nameColumn, part.size()) + condition,
                                         valuesOf(part))) {
        FileRow r;
        for (std::size_t c = 0; c < listing.columns.size() && c < r.size(); ++c)
          r[c] = row["V" + std::to_string(c)];
        out[fold(row["N"].toText())].listings[i].push_back(r);
      }
    });
  }
  return out;
}

Writer& PictureJudge::Impl::writer(const Uploader& who) {
  std::unique_ptr<Writer>& w = writers_[writerKey(who)];
  if (!w) w = std::make_unique<Writer>(env_, conn_, who);
  return *w;
}

// Which of the names the writer opens through a record that lists them, a
// statement per kind for all of them: the kind's rule for his session is a
// condition of the look-up, as the guard asks it.
void PictureJudge::Impl::learnOpens(const Uploader& who, const std::vector<std::string>& names,
                                    const std::unordered_map<std::string, Listed>& listed) {
  const std::string key = writerKey(who) + '\0';
  std::vector<std::string> asked;
  for (const std::string& name : names)
    if (opens_.emplace(key + name, false).second) asked.push_back(name);
  if (asked.empty() || !pages_) return;
  PageContext& ctx = writer(who).ctx();
  const auto facts = [&](const std::string& name) -> const Listed* {
    const auto it = listed.find(fold(name));
    return it == listed.end() ? nullptr : &it->second;
  };
  const auto open = [&](const std::string& name) { opens_[key + name] = true; };
  const auto isOpen = [&](const std::string& name) { return opens_[key + name]; };
  const auto& listings = pages_->fileListings();
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const FileListing& listing = listings[i].listing;
    std::vector<std::string> candidates;
    if (listing.pictureSources.empty()) {
      for (const std::string& name : asked)
        if (const Listed* l = facts(name); l && l->listings.count(i) && !isOpen(name) &&
                                           listing.decide(ctx, l->listings.at(i)) == FileAnswer::Open)
          open(name);
      continue;
    }
    if (!listing.readers) continue;
    for (const std::string& name : asked) {
      const Listed* l = facts(name);
      if (!l || isOpen(name)) continue;
      if (std::any_of(listing.pictureSources.begin(), listing.pictureSources.end(),
                      [&](const std::string& s) { return l->shownSources.count(s) > 0; }))
        candidates.push_back(name);
    }
    if (candidates.empty()) continue;
    const PictureReaders readers = listing.readers(ctx);
    if (readers.reach == PictureReaders::Reach::Nobody) continue;
    if (readers.reach == PictureReaders::Reach::Everyone) {
      for (const std::string& name : candidates) open(name);
      continue;
    }
    inParts(candidates, kNames, [&](const std::vector<std::string>& part) {
      std::string sql;
      std::vector<Value> params;
      for (const std::string& name : part) {
        sql += std::string(sql.empty() ? "SELECT n.Name FROM (" : " UNION ALL ") + "SELECT ? AS Name";
        params.emplace_back(name);
      }
      sql += ") n WHERE ";
      // A look-up a Source, so that the index of the rows is sought by the
      // name, the Source and the record alike.
      bool first = true;
      for (const std::string& source : listing.pictureSources) {
        sql += std::string(first ? "" : " OR ") + "EXISTS (SELECT 1 FROM OA_PictureFile f JOIN " + listing.from +
               " ON " + listing.nameColumn + " = f.SourceID WHERE f.PictureName = n.Name AND f.Shown = '1'" +
               " AND f.Source = ?";
        params.emplace_back(source);
        if (!listing.condition.empty()) sql += " AND (" + listing.condition + ")";
        sql += " AND (" + readers.where + "))";
        params.insert(params.end(), readers.params.begin(), readers.params.end());
        first = false;
      }
      for (const auto& row : conn_.query(sql, params)) open(row["Name"].toText());
    });
    if (!readers.more) continue;
    // The part of the rule SQL cannot hold: the records that show the
    // picture, a batch at a time.
    for (const std::string& name : candidates) {
      if (isOpen(name)) continue;
      for (const std::string& source : listing.pictureSources) {
        std::optional<Value> after;
        for (bool more = true; more && !isOpen(name);) {
          std::string sql = "SELECT f.SourceID AS K FROM OA_PictureFile f JOIN " + listing.from + " ON " +
                            listing.nameColumn + " = f.SourceID WHERE f.PictureName = ? AND f.Shown = '1' AND f.Source = ?";
          std::vector<Value> params = {Value(name), Value(source)};
          if (!listing.condition.empty()) sql += " AND (" + listing.condition + ")";
          if (after) {
            sql += " AND f.SourceID > ?";
            params.push_back(*after);
          }
          sql += " ORDER BY f.SourceID LIMIT 200";
          std::vector<Value> keys;
          for (const auto& row : conn_.query(sql, params)) keys.push_back(row["K"]);
          if (!keys.empty() && readers.more(ctx, keys)) open(name);
          more = keys.size() == 200;
          if (more) after = keys.back();
        }
      }
    }
  }
}

std::vector<PictureVerdict> PictureJudge::Impl::judge(const std::vector<BodyPictures>& bodies) {
  std::vector<std::string> names, stored;
  std::unordered_set<std::string> seen;
  for (const BodyPictures& b : bodies)
    for (const std::string& name : b.names)
      if (seen.insert(name).second) {
        names.push_back(name);
        if (hasFile(name)) stored.push_back(name);
      }
  const auto uploaders = uploadersOf(conn_, names);
  const auto listed = listedOf(stored);
  const Listed none;
  const auto facts = [&](const std::string& name) -> const Listed& {
    const auto it = listed.find(fold(name));
    return it == listed.end() ? none : it->second;
  };

  // Whose rules to ask, and of which names: those a record shows or
  // another listing lists, where the writer's own upload does not decide.
  std::map<std::string, std::pair<Uploader, std::vector<std::string>>> asks;
  for (const BodyPictures& b : bodies) {
    if (!b.author) continue;
    for (const std::string& name : b.names) {
      const Listed& l = facts(name);
      if (!hasFile(name) || (l.shownSources.empty() && l.listings.empty())) continue;
      auto& [who, wanted] = asks[writerKey(*b.author)];
      who = *b.author;
      wanted.push_back(name);
    }
  }
  for (auto& [key, ask] : asks) learnOpens(ask.first, ask.second, listed);

  std::vector<PictureVerdict> out;
  for (const BodyPictures& b : bodies) {
    PictureVerdict v;
    for (const std::string& name : b.names) {
      const auto uploader = uploaders.find(name);
      if (!hasFile(name)) {
        (uploader != uploaders.end() ? v.recordedMissing : v.unknown).push_back(name);
        continue;
      }
      if (!b.author) continue;
      const Listed& l = facts(name);
      const bool mine = uploader != uploaders.end() && sameUploader(uploader->second, *b.author);
      if (mine && !l.owned && claimed_.insert(name).second) {
        v.own.push_back(name);
        continue;
      }
      bool may = opens(*b.author, name);
      // His own upload opens to him where no record shows it, or where a
      // record keeps it unshown.
      if (mine) may = may || (l.shownSources.empty() && l.listings.empty()) || l.unshownOwn;
      // One nobody is recorded to have stored, which no record lists,
      // opened to every staff member.
      if (uploader == uploaders.end() && !l.any() && b.author->kind == UploaderKind::Staff)
        may = may || writer(*b.author).isStaff();
      if (may) v.shown.push_back(name);
    }
    out.push_back(std::move(v));
  }
  return out;
}

PictureJudge::PictureJudge(db::Connection& conn, std::filesystem::path uploadFolder, const PageRegistry* pages)
    : impl_(std::make_unique<Impl>(conn, std::move(uploadFolder), pages)) {}

PictureJudge::~PictureJudge() = default;

std::vector<PictureVerdict> PictureJudge::judge(const std::vector<BodyPictures>& bodies) { return impl_->judge(bodies); }

}  // namespace lumora::runtime::setup
