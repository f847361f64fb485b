// The marks of the databases an installation's hosts serve.
#include "config/store_mark.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "config/quellin.h"
#include "platform/db/db.h"
#include "platform/value/value.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::config {
namespace {

constexpr std::string_view kProduction = "LumoraOA";
constexpr std::string_view kSample = "LumoraOASample";

db::ConnectionText withDatabase(db::ConnectionText t, const std::string& database) {
  t.database = database;
  return t;
}

// Whether the database is there, asked without opening it: opening it
// would make it.
bool databaseExists(const db::ConnectionText& t) {
  if (t.driver == "sqlite") {
    std::error_code ec;
    return std::filesystem::is_regular_file(db::sqlitePathFor(t), ec);
  }
#ifdef LUMORA_WITH_POSTGRESQL
  return !db::pg::queryOnServer(t, "SELECT 1 FROM pg_database WHERE datname = $1", {t.database}).empty();
#else
  throw db::DbError(db::kProviderError, "This build has no PostgreSQL client");
#endif
}

bool hasRefreshColumn(db::Connection& conn) {
  const std::vector<std::string> columns = conn.columnsOf(kStoreMarkTable);
  return std::any_of(columns.begin(), columns.end(), [](const std::string& c) { return iequals(c, kMarkRefreshColumn); });
}

std::string durationText(long long seconds) {
  if (seconds < 120) return std::to_string(std::max(0LL, seconds)) + " 秒";
  if (seconds < 7200) return std::to_string(seconds / 60) + " 分钟";
  if (seconds < 172800) return std::to_string(seconds / 3600) + " 小时";
  return std::to_string(seconds / 86400) + " 天";
}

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
  std::optional<long long> newest;
  for (const StoreMark& m : v.others)
    if (m.age && (!newest || *m.age < *newest)) newest = m.age;
  if (!newest) return "它是较早版本的服务器标记的，没有记下时间";
  if (*newest <= kMarkLiveSeconds) return "它的Web服务器 " + durationText(*newest) + "前还标记过它";
  return "它的Web服务器最后一次标记它是在 " + durationText(*newest) + "前，那个安装已经停止，但仍然拥有它";
}

}  // namespace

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

std::vector<StoreMark> marksIn(db::Connection& conn, const std::string& database) {
  std::vector<StoreMark> out;
  if (!conn.tableExists(kStoreMarkTable)) return out;
  const std::string table = conn.driver().quoteIdent(kStoreMarkTable);
  const std::string sql = hasRefreshColumn(conn)
                              ? "SELECT StoreID, oa_datediff('s', RefreshTime, oa_now()) AS Age FROM " + table
                              : "SELECT StoreID, NULL AS Age FROM " + table;
  for (const db::Row& r : conn.query(sql)) {
    const Value age = r["Age"];
    out.push_back({database, r["StoreID"].toText(),
                   age.isNull() || age.isEmpty() ? std::nullopt : std::optional<long long>(age.toInt64())});
  }
  return out;
}

std::vector<StoreMark> readMarks(const std::string& connectString) {
  const db::ConnectionText text = db::ConnectionText::parse(connectString);
  std::vector<StoreMark> out;
  const std::vector<std::string> judged = judgedDatabases(connectString);
  for (const std::string& database : judged) {
    const db::ConnectionText t = withDatabase(text, database);
    if (!databaseExists(t)) continue;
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

MarkVerdict judgeMarks(const std::string& connectString, const std::vector<StoreMark>& marks, std::string_view mine) {
  MarkVerdict v;
  const std::vector<std::string> judged = judgedDatabases(connectString);
  v.database = judged.front();
  v.embedded = db::ConnectionText::parse(connectString).driver == "sqlite";
  std::vector<StoreMark> namedOthers, partnerOthers;
  for (const StoreMark& m : marks) {
    const bool named = iequals(m.database, v.database);
    if (m.storeId == mine) {
      if (named) v.own = true;
      continue;
    }
    (named ? namedOthers : partnerOthers).push_back(m);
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
  switch (reader) {
    case MarkReader::CommandLine:
      out += v.embedded ? "请为本安装指定自己的数据库，例如 DbLinkSetup --embedded（本安装数据文件夹中的数据库）"
                          "或 DbLinkSetup --embedded --folder 本安装的文件夹"
                        : "请为本安装指定自己的数据库，例如 DbLinkSetup --postgresql --database 本安装的数据库名";
      break;
    case MarkReader::Window:
      out += v.embedded ? "请把数据库位置改为本安装自己的文件夹（留空即本安装的数据文件夹）"
                        : "请选择另一个数据库服务器或嵌入式数据库；要使用本服务器上自己的数据库名，请用命令行 "
                          "DbLinkSetup --postgresql --database 本安装的数据库名";
      break;
    case MarkReader::Host:
      out += "服务器没有启动，也没有改动任何数据库或文件。";
      out += v.embedded ? "请用 DbLinkSetup --embedded 为本安装指定它数据文件夹中的数据库"
                        : "请用 DbLinkSetup --database 本安装的数据库名 为本安装指定自己的数据库"
                          "（deploy/hosts.sh 的站点：deploy/hosts.sh start 文件夹 --pg … --database 本安装的数据库名）";
      break;
  }
  if (v.gone())
    out += "；若那个安装已经不再使用，可以用 DbLinkSetup --take-over 接管它的数据库（见 README）";
  else
    out += "；那个安装的Web服务器超过 " + durationText(kMarkGoneSeconds) + "没有标记它之后，若它已不再使用，"
           "才能用 DbLinkSetup --take-over 接管（见 README）";
  return out + "。";
}

std::string sharedPairText(const MarkVerdict& v) {
  return "数据库 " + names(v.others) + " 属于另一个安装（注册表存储 " + v.others.front().storeId + "），与本安装的 " +
         v.database +
         " 同在一个数据库服务器上，这一对数据库由两个安装共用：本安装继续使用 " + v.database +
         "，但不能备份或还原它。请按 README 中“共用一对数据库的两个安装”一步，为其中一个安装换一个自己的数据库。";
}

void writeMark(db::Connection& conn, const std::string& storeId) {
  const std::string table = conn.driver().quoteIdent(kStoreMarkTable);
  const bool refreshed = hasRefreshColumn(conn);
  std::vector<std::string> ids;
  for (const db::Row& r : conn.query("SELECT StoreID FROM " + table)) ids.push_back(r["StoreID"].toText());
  auto tx = conn.begin();
  if (ids.size() == 1 && ids[0] == storeId) {
    if (refreshed) conn.execute("UPDATE " + table + " SET RefreshTime = oa_now() WHERE StoreID = ?", {Value(storeId)});
  } else {
    conn.execute("DELETE FROM " + table);
    if (refreshed)
      conn.execute("INSERT INTO " + table + " (StoreID, RefreshTime) VALUES (?, oa_now())", {Value(storeId)});
    else
      conn.execute("INSERT INTO " + table + " (StoreID) VALUES (?)", {Value(storeId)});
  }
  tx.commit();
}

MarkRefresh refreshMark(db::Connection& conn, const std::string& storeId) {
  const std::string table = conn.driver().quoteIdent(kStoreMarkTable);
  if (conn.execute("UPDATE " + table + " SET RefreshTime = oa_now() WHERE StoreID = ?", {Value(storeId)}) > 0)
    return MarkRefresh::Refreshed;
  auto tx = conn.begin();
  conn.holdUntilCommit("store-mark", "refresh");
  if (!conn.query("SELECT StoreID FROM " + table).eof()) return MarkRefresh::Another;
  conn.execute("INSERT INTO " + table + " (StoreID, RefreshTime) VALUES (?, oa_now())", {Value(storeId)});
  tx.commit();
  return MarkRefresh::Rewritten;
}

void takeOverMarks(const std::string& connectString, const std::string& mine) {
  const MarkVerdict v = judgeMarks(connectString, readMarks(connectString), mine);
  if (!v.others.empty() && !v.gone()) throw std::runtime_error(foreignMarkText(v, MarkReader::CommandLine));
  const db::ConnectionText text = db::ConnectionText::parse(connectString);
  bool marked = false;
  for (const std::string& database : judgedDatabases(connectString)) {
    const db::ConnectionText t = withDatabase(text, database);
    if (!databaseExists(t)) continue;
    auto conn = db::defaultFactory()->open(t.str());
    if (!conn->tableExists(kStoreMarkTable)) continue;
    writeMark(*conn, mine);
    marked = true;
  }
  if (!marked)
    throw std::runtime_error("数据库 " + v.database + " 还没有安装标记，无需接管：本安装的Web服务器启动时会标记它。");
}

}  // namespace lumora::config
