// The marks of the databases an installation's hosts serve.
#include "config/store_mark.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "config/quellin.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/value/value.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::config {
namespace fs = std::filesystem;

// The store's own reading of its id names the value this component writes.
static_assert(sys::kStoreIdPath.starts_with(kQuellinKey) &&
              sys::kStoreIdPath.substr(std::string_view(kQuellinKey).size()) == kStoreIdValue);
namespace {

constexpr std::string_view kProduction = "LumoraOA";
constexpr std::string_view kSample = "LumoraOASample";

db::ConnectionText withDatabase(db::ConnectionText t, const std::string& database) {
  t.database = database;
  return t;
}

}  // namespace

bool noSuchDatabase(const db::DbError& e) {
  // A pooler says it in English, under the code of any refusal of its own.
  return e.sqlState() == "3D000" ||
         (e.sqlState() == "08P01" && std::string_view(e.what()).find("no such database") != std::string_view::npos);
}

bool refusedToThisRole(const db::DbError& e) {
  const std::string state = e.sqlState();
  return state == "28000" || state == "42501";
}

namespace {

// Whether the database is there. An embedded one is asked without opening
// it: opening it would make it. A server's is asked by a connection to it,
// which the server refuses in its own order (pg_hba.conf, the password,
// the database, its rights), so that a role allowed only its own database
// is judged there; the connection stays in the pool for the reads that
// follow.
bool exists(const db::ConnectionText& t) {
  if (t.driver == "sqlite") {
    std::error_code ec;
    return fs::is_regular_file(db::sqlitePathFor(t), ec);
  }
#ifdef LUMORA_WITH_POSTGRESQL
  try {
    db::defaultFactory()->open(t.str());
    return true;
  } catch (const db::DbError& e) {
    if (noSuchDatabase(e)) return false;
    throw;
  }
#else
  throw db::DbError(db::kProviderError, "This build has no PostgreSQL client");
#endif
}

// The columns of the mark table that a build wrote: an earlier one had
// fewer.
struct MarkColumns {
  bool zoned = false, universal = false, place = false, markedIn = false;
  explicit MarkColumns(db::Connection& conn) {
    for (const std::string& c : conn.columnsOf(kStoreMarkTable)) {
      zoned = zoned || iequals(c, kMarkRefreshColumn);
      universal = universal || iequals(c, kMarkUniversalColumn);
      place = place || iequals(c, kPlaceColumn);
      markedIn = markedIn || iequals(c, kMarkedInColumn);
    }
  }
};

std::string names(const std::vector<StoreMark>& marks) {
  std::vector<std::string> seen;
  for (const StoreMark& m : marks)
    if (std::find(seen.begin(), seen.end(), m.database) == seen.end()) seen.push_back(m.database);
  std::string out;
  for (const std::string& n : seen) out += (out.empty() ? "" : "、") + n;
  return out;
}

// When the other installation last marked its database, newest first.
std::string lastSeen(const MarkVerdict& v) {
  const StoreMark* newest = nullptr;
  for (const StoreMark& m : v.others)
    if (m.age && (!newest || *m.age < *newest->age)) newest = &m;
  if (!newest) return "它是较早版本的服务器标记的，没有记下时间";
  const long long age = *newest->age;
  if (newest->zoned && age <= kMarkLiveSeconds)
    return "它是较早版本的Web服务器按所在的时区标记的，看不出它已经停止，视为仍在运行";
  if (age <= kMarkLiveSeconds) return "它的Web服务器 " + durationText(age) + "前还标记过它";
  return std::string("它的Web服务器最后一次标记它是在") + (newest->zoned ? "至少 " : " ") + durationText(age) +
         "前，那个安装已经停止，但仍然拥有它";
}

// DbLinkSetup with its flags, on the store judged for.
std::string setupCommand(const MarkVerdict& v, std::string_view flags) {
  if (!v.store.empty()) return commandLine("DbLinkSetup", v.store, flags);
  return shellWord(programPath("DbLinkSetup").string()) + " " + std::string(flags);
}

// The advice of a refusal: a database of the installation's own, in
// words, and the command that takes the data folder's own where there is
// one to give: a name of its own is the reader's to choose, and so no
// command is printed for it.
struct Advice {
  std::string words;
  std::string command;  // empty: none
  // The words alone, when the line ends with another command.
  std::string inWords() const {
    return command.empty() ? words : words + "（本安装数据文件夹中的数据库：--embedded --folder .）";
  }
  std::string line() const { return command.empty() ? words : commandStep(words + "；要使用本安装数据文件夹中的数据库，请运行", command); }
};

Advice ownDatabaseAdvice(const MarkVerdict& v, MarkReader reader) {
  switch (reader) {
    case MarkReader::CommandLine:
      return v.embedded ? Advice{"请为本安装指定自己的数据库（或用 --folder 指定本安装自己的另一个文件夹）",
                                 setupCommand(v, "--embedded --folder .")}
                        : Advice{"请为本安装指定自己的数据库：用 --postgresql 和 --database 写出本安装自己的数据库名", {}};
    case MarkReader::Window:
      return v.embedded ? Advice{"请把数据库位置改为本安装自己的文件夹（留空即本安装的数据文件夹）", {}}
                        : Advice{"请选择另一个数据库服务器或嵌入式数据库；要使用本服务器上自己的数据库名，"
                                 "请用命令行的 --postgresql 和 --database 写出本安装的数据库名", {}};
    case MarkReader::Host:
      return v.embedded ? Advice{"请为本安装指定自己的数据库（或用 DbLinkSetup 的 --folder 指定本安装自己的另一个文件夹）",
                                 setupCommand(v, "--embedded --folder .")}
                        : Advice{"请用 DbLinkSetup 的 --database 为本安装指定自己的数据库"
                                 "（deploy/hosts.sh 的站点：deploy/hosts.sh start 的 --database）", {}};
  }
  return {};
}

}  // namespace

std::string durationText(long long seconds) {
  if (seconds < 120) return std::to_string(std::max(0LL, seconds)) + " 秒";
  if (seconds < 7200) return std::to_string(seconds / 60) + " 分钟";
  if (seconds < 172800) return std::to_string(seconds / 3600) + " 小时";
  return std::to_string(seconds / 86400) + " 天";
}

fs::path storePathOf(const fs::path& registryRoot) {
  std::error_code ec;
  fs::path out = fs::absolute(registryRoot, ec);
  out = (ec ? registryRoot : out).lexically_normal();
  if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
  return out;
}

bool isStoreAt(const fs::path& store, const fs::path& root) {
  const fs::path here = storePathOf(root), there = storePathOf(store);
  if (here == there) return true;
  const std::string identity = sys::folderIdentity(here);
  return !identity.empty() && sys::folderIdentity(there) == identity;
}

OwnerIs whoOwns(const PlaceOwner& owner, const fs::path& root, std::string_view mine) {
  if (owner.storeId.empty() || owner.store.empty()) return OwnerIs::Nobody;
  // Another id is another installation's, whatever has become of the path
  // it names (moved, deleted, unreadable, or this store's now): its place
  // is never free by that.
  if (owner.storeId != mine) return OwnerIs::Another;
  const fs::path there = storePathOf(owner.store);
  if (isStoreAt(there, root)) return OwnerIs::This;
  // This store's own id: its own, moved here since, unless another folder
  // holds a store of that id still.
  // One that cannot be read may hold the id, and two installations of one
  // id are worse than a refusal.
  const FoundStore found = storeIn(there);
  if (!found || (found.kind == FoundStore::Kind::Store && found.id != owner.storeId)) return OwnerIs::This;
  return OwnerIs::Twin;
}

bool MarkVerdict::gone() const {
  return std::all_of(others.begin(), others.end(),
                     [](const StoreMark& m) { return !m.age || *m.age >= kMarkGoneSeconds; });
}

std::vector<std::string> judgedDatabases(const std::string& connectString) {
  const std::string named = db::ConnectionText::parse(connectString).database;
  if (iequals(named, kProduction) || iequals(named, kSample))
    return {std::string(iequals(named, kProduction) ? kProduction : kSample),
            std::string(iequals(named, kProduction) ? kSample : kProduction)};
  return {named};
}

bool databaseExists(const std::string& connectString) { return exists(db::ConnectionText::parse(connectString)); }

bool databasePrepared(const std::string& connectString) {
  const db::ConnectionText t = db::ConnectionText::parse(connectString);
  if (!exists(t)) return false;
  return db::defaultFactory()->open(t.str())->tableExists("ZQ_UserInfor");
}

std::vector<StoreMark> marksIn(db::Connection& conn, const std::string& database) {
  std::vector<StoreMark> out;
  if (!conn.tableExists(kStoreMarkTable)) return out;
  const MarkColumns has(conn);
  std::string sql = "SELECT StoreID";
  sql += has.universal ? ", oa_datediff('s', RefreshUtc, oa_utcnow()) AS UtcAge" : ", NULL AS UtcAge";
  sql += has.zoned ? ", oa_datediff('s', RefreshTime, oa_now()) AS ZoneAge" : ", NULL AS ZoneAge";
  sql += has.place ? ", StorePlace" : ", NULL AS StorePlace";
  sql += has.markedIn ? ", MarkedIn" : ", NULL AS MarkedIn";
  const auto given = [](const Value& v) { return !v.isNull() && !v.isEmpty(); };
  for (const db::Row& r : conn.query(sql + " FROM " + conn.driver().quoteIdent(kStoreMarkTable))) {
    // A copy of another database, made on its server, carries that one's
    // mark: none of its own until a host serves it.
    if (given(r["MarkedIn"]) && !iequals(r["MarkedIn"].toText(), database)) continue;
    StoreMark m{database, r["StoreID"].toText(), std::nullopt};
    if (given(r["UtcAge"])) {
      m.age = std::max(0LL, r["UtcAge"].toInt64());
    } else if (given(r["ZoneAge"])) {
      m.zoned = true;
      m.age = std::max(0LL, r["ZoneAge"].toInt64() - kZoneSpreadSeconds);
    }
    if (given(r["StorePlace"])) m.place = r["StorePlace"].toText();
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<StoreMark> readMarks(const std::string& connectString) {
  const db::ConnectionText text = db::ConnectionText::parse(connectString);
  std::vector<StoreMark> out;
  const std::vector<std::string> judged = judgedDatabases(connectString);
  for (const std::string& database : judged) {
    const db::ConnectionText t = withDatabase(text, database);
    try {
      if (!exists(t)) continue;
    } catch (const db::DbError& e) {
      // A partner the server refuses this role (pg_hba.conf, no CONNECT)
      // is one this role's hosts never serve: passed over. The named one
      // is judged by its own connection.
      if (database == judged.front() || !refusedToThisRole(e)) throw;
      continue;
    }
    {
      auto conn = db::defaultFactory()->open(t.str());
      const std::vector<StoreMark> in = marksIn(*conn, database);
      out.insert(out.end(), in.begin(), in.end());
    }
#ifdef LUMORA_WITH_POSTGRESQL
    // No handle stays open on the partner, which its own installation may
    // need to copy or drop.
    if (t.driver == "postgresql" && database != judged.front()) db::pg::closeIdle(database);
#endif
  }
  return out;
}

MarkVerdict judgeMarks(const std::string& connectString, const std::vector<StoreMark>& marks, std::string_view mine,
                       const fs::path& root) {
  MarkVerdict v;
  v.store = root;
  const std::vector<std::string> judged = judgedDatabases(connectString);
  v.database = judged.front();
  v.embedded = db::ConnectionText::parse(connectString).driver == "sqlite";
  std::vector<StoreMark> namedOthers, partnerOthers, twins;
  for (const StoreMark& m : marks) {
    const bool named = iequals(m.database, v.database);
    if (m.storeId == mine) {
      if (!root.empty() && whoOwns({m.storeId, m.place}, root, mine) == OwnerIs::Twin) {
        twins.push_back(m);
        continue;
      }
      if (named) v.own = true;
      continue;
    }
    (named ? namedOthers : partnerOthers).push_back(m);
  }
  if (!twins.empty()) {
    v.kind = MarkVerdict::Kind::Twin;
    v.own = false;
    v.others = twins;
    return v;
  }
  if (!v.own && !namedOthers.empty()) {
    v.kind = MarkVerdict::Kind::Foreign;
    v.earlier = partnerOthers.empty() &&
                std::all_of(namedOthers.begin(), namedOthers.end(), [](const StoreMark& m) { return !m.age; });
  } else if (!partnerOthers.empty()) {
    v.kind = v.own ? MarkVerdict::Kind::Shared : MarkVerdict::Kind::Foreign;
  }
  if (v.kind == MarkVerdict::Kind::Foreign) {
    v.others = namedOthers;
    v.others.insert(v.others.end(), partnerOthers.begin(), partnerOthers.end());
  } else {
    v.others = partnerOthers;
  }
  return v;
}

std::string foreignMarkText(const MarkVerdict& v, MarkReader reader) {
  std::string out = "数据库 " + names(v.others) + " 属于另一个安装（数据库中记着注册表存储 " + v.others.front().storeId +
                    " 的标记，" + lastSeen(v) + "）";
  const std::string where = v.embedded ? "同一文件夹中" : "同一数据库服务器上";
  if (!iequals(names(v.others), v.database)) out += "，它与 " + v.database + " 是" + where + "的一对";
  out += "：" + where + "的 LumoraOA 和 LumoraOASample 属于同一个安装，本安装不能使用 " + v.database + "。";
  if (reader == MarkReader::Host) out += "服务器没有启动，也没有改动任何数据库或文件。";
  // An earlier build's mark does not say which database it was written in,
  // so a copy made on the server carries it as its source's own.
  if (!v.embedded && std::any_of(v.others.begin(), v.others.end(), [](const StoreMark& m) { return m.zoned || !m.age; }))
    out += "若 " + v.database + " 是在数据库服务器上从另一个数据库复制来的（CREATE DATABASE … TEMPLATE），"
           "请先让源数据库所属安装的本版本Web服务器启动一次（它会重写标记），再重新复制。";
  const Advice advice = ownDatabaseAdvice(v, reader);
  // One line, one command at its end: the take-over once it may be made.
  if (v.gone())
    return commandStep(out + advice.inWords() + "；若那个安装已经不再使用，要接管它的数据库（见 README），请运行",
                       v.takeOver.empty() ? setupCommand(v, "--take-over") : v.takeOver);
  out += "那个安装的Web服务器超过 " + durationText(kMarkGoneSeconds) +
         "没有标记它之后，若它已不再使用，才能用 --take-over 接管（见 README）。";
  return out + advice.line() + (advice.command.empty() ? "。" : "");
}

std::string twinMarkText(const MarkVerdict& v, MarkReader reader) {
  const StoreMark& twin = v.others.front();
  std::string out = "数据库 " + names(v.others) + " 由文件夹 " + twin.place.parent_path().string() +
                    " 中的安装使用（数据库中记着它的注册表存储 " + twin.place.string() +
                    "），它与本安装的注册表存储编号相同：两者原是同一个安装，一个是另一个的副本或移走的原件，它先启动，"
                    "本安装不能使用 " + v.database + "。";
  if (reader == MarkReader::Host)
    out += "服务器没有启动，没有改动那个安装的任何数据库或文件，本安装已取得新的注册表存储编号。";
  const Advice advice = ownDatabaseAdvice(v, reader);
  return out + advice.line() + (advice.command.empty() ? "。" : "");
}

std::string sharedPairText(const MarkVerdict& v) {
  return "数据库 " + names(v.others) + " 属于另一个安装（注册表存储 " + v.others.front().storeId + "），与本安装的 " +
         v.database +
         " 同在一个数据库服务器上，这一对数据库由两个安装共用：本安装继续使用 " + v.database +
         "，但不能备份或还原它。请按 README 中“共用一对数据库的两个安装”一步，为其中一个安装换一个自己的数据库。";
}

namespace {

// The columns a mark row sets beside StoreID, as this table has them, with
// their values' SQL and bound values.
struct MarkValues {
  std::vector<std::pair<std::string, std::string>> columns;  // name, value SQL
  std::vector<Value> values;
  MarkValues(const MarkColumns& has, const PlaceOwner& owner, const std::string& database, bool timesOnly) {
    if (has.zoned) columns.emplace_back(kMarkRefreshColumn, "oa_now()");
    if (has.universal) columns.emplace_back(kMarkUniversalColumn, "oa_utcnow()");
    if (timesOnly) return;
    if (has.place) {
      columns.emplace_back(kPlaceColumn, "?");
      values.emplace_back(storePathOf(owner.store).string());
    }
    if (has.markedIn) {
      columns.emplace_back(kMarkedInColumn, "?");
      values.emplace_back(database);
    }
  }
  // UPDATE ... SET of the row of `id`; the rows changed.
  long long update(db::Connection& conn, const std::string& table, const std::string& id) const {
    if (columns.empty())
      return conn.query("SELECT StoreID FROM " + table + " WHERE StoreID = ?", {Value(id)}).eof() ? 0 : 1;
    std::string set;
    for (const auto& [name, sql] : columns) set += (set.empty() ? "" : ", ") + name + " = " + sql;
    std::vector<Value> bound = values;
    bound.emplace_back(id);
    return conn.execute("UPDATE " + table + " SET " + set + " WHERE StoreID = ?", bound);
  }
  void insert(db::Connection& conn, const std::string& table, const std::string& id) const {
    std::string names = "StoreID", sqls = "?";
    for (const auto& [name, sql] : columns) {
      names += ", " + name;
      sqls += ", " + sql;
    }
    std::vector<Value> bound = values;
    bound.insert(bound.begin(), Value(id));
    conn.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + sqls + ")", bound);
  }
};

}  // namespace

void writeMark(db::Connection& conn, const PlaceOwner& owner, const std::string& database) {
  const std::string table = conn.driver().quoteIdent(kStoreMarkTable);
  const MarkValues mark(MarkColumns(conn), owner, database, false);
  std::vector<std::string> ids;
  for (const db::Row& r : conn.query("SELECT StoreID FROM " + table)) ids.push_back(r["StoreID"].toText());
  auto tx = conn.begin();
  if (ids.size() == 1 && ids[0] == owner.storeId) {
    mark.update(conn, table, owner.storeId);
  } else {
    conn.execute("DELETE FROM " + table);
    mark.insert(conn, table, owner.storeId);
  }
  tx.commit();
}

MarkRefresh refreshMark(db::Connection& conn, const PlaceOwner& owner, const std::string& database) {
  const std::string table = conn.driver().quoteIdent(kStoreMarkTable);
  const MarkColumns has(conn);
  if (MarkValues(has, owner, database, true).update(conn, table, owner.storeId) > 0) return MarkRefresh::Refreshed;
  auto tx = conn.begin();
  conn.holdUntilCommit("store-mark", "refresh");
  if (!conn.query("SELECT StoreID FROM " + table).eof()) return MarkRefresh::Another;
  MarkValues(has, owner, database, false).insert(conn, table, owner.storeId);
  tx.commit();
  return MarkRefresh::Rewritten;
}

void takeOverMarks(const std::string& connectString, const PlaceOwner& owner) {
  MarkVerdict v = judgeMarks(connectString, readMarks(connectString), owner.storeId);
  v.store = owner.store;
  if (!v.others.empty() && !v.gone()) throw std::runtime_error(foreignMarkText(v, MarkReader::CommandLine));
  const db::ConnectionText text = db::ConnectionText::parse(connectString);
  bool marked = false;
  for (const std::string& database : judgedDatabases(connectString)) {
    const db::ConnectionText t = withDatabase(text, database);
    if (!exists(t)) continue;
    auto conn = db::defaultFactory()->open(t.str());
    if (!conn->tableExists(kStoreMarkTable)) continue;
    writeMark(*conn, owner, database);
    marked = true;
  }
  if (!marked)
    throw std::runtime_error("数据库 " + v.database + " 还没有安装标记，无需接管：本安装的Web服务器启动时会标记它。");
}

}  // namespace lumora::config
