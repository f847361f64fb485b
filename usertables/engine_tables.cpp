// The shared model of the user-defined tables engine.
#include "usertables/engine_tables.h"

#include <algorithm>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "platform/value/whole.h"

namespace lumora::usertables {

// Turns a table type into what the schema pages need for it: the right that guards it, the data
// table it names, a display name and the new table itself. hasSchemaRight builds on schemaRight,
// and schemaTableOf reads the request's key and confirms it against Usr_Table before it forms a
// table name. columnFor works from texts alone, without the database, and gets a length rule read
// by longestPermitted. No state is kept between calls; the database comes through the page context
// or the connection passed in.
std::string_view schemaRight(std::string_view type) {
  if (type == "I") return "CHKINF00";
  if (type == "A") return "CHKAPP03";
  if (type == "C") return "CHKQAA09";
  if (type == "S") return "CHKASS05";
  return {};
}

bool hasSchemaRight(runtime::PageContext& ctx, std::string_view type) {
  const std::string_view right = schemaRight(type);
  // An unknown type has an empty right and is refused here, before haspower is asked.
  return !right.empty() && runtime::haspower(ctx, Value(right));
}

std::optional<SchemaTable> schemaTableOf(runtime::PageContext& ctx, std::string_view type,
                                         const Value& currentUsrID) {
  if (type == "C") return SchemaTable{"C", "ZQ_Customer", "ZQ_Customer"};
  if (type == "S") return SchemaTable{"S", "Assets", "Assets"};
  if (type != "A" && type != "I") return std::nullopt;
  const std::optional<long long> key = whole::read(currentUsrID, whole::kFormKey);
  if (!key) return std::nullopt;
  const long long n = *key;
  const Value found = ctx.db().scalar(
      "SELECT UsrID FROM Usr_Table WHERE UsrID = ? AND TableType = ?", {n, std::string(type)});
  if (found.isEmpty()) return std::nullopt;
  return SchemaTable{std::string(type), db::userTableName(n), std::to_string(n)};
}

std::string tableDisplayName(runtime::PageContext& ctx, std::string_view type, const Value& key) {
  const std::optional<long long> k = whole::read(key, whole::kFormKey);
  if (!k) return {};
  const long long n = *k;
  if (type == "I") return ctx.db().scalar("SELECT Name FROM Usr_Table WHERE UsrID = ?", {n}).toText();
  if (type == "A")
    return ctx.db()
        .scalar("SELECT ProcessName FROM OA_CheckProSet WHERE CurrentUsrID = ? ORDER BY OAID", {n})
        .toText();
  return {};
}

void createDataTable(db::Connection& conn, std::string_view type, long long n) {
  auto column = [](std::string name, db::ColumnType t, int width = 0,
                   std::optional<std::string> dflt = std::nullopt) {
    db::ColumnDef c;
    c.name = std::move(name);
    c.type = t;
    c.width = width;
    c.defaultSql = std::move(dflt);
    return c;
  };
  const std::string table = db::userTableName(n);
  std::vector<db::ColumnDef> columns{column("UsrID", db::ColumnType::Identity)};
  if (type == "A") {
    columns.push_back(column("UserName", db::ColumnType::VarChar, 30));
    columns.push_back(column("WorkStag", db::ColumnType::Int, 0, "0"));
    columns.push_back(column("ApplyDate", db::ColumnType::DateTime, 0, "NOW"));
  }
  conn.createTable(table, columns);
  if (type != "A") return;
  // The applicant's own list and the approvers' lists look rows up by these.
  auto& d = conn.driver();
  for (const char* c : {"UserName", "WorkStag"})
    conn.execute("CREATE INDEX " + d.quoteIdent("IX_" + table + "_" + c) + " ON " +
                 d.quoteIdent(table) + " (" + d.indexColumnSql(table, c) + ")");
}

void writePopupFrameset(runtime::PageContext& ctx, std::string_view title, const std::string& source) {
  ctx.response.write("<html>\r\n<head>\r\n<title>" + std::string(title) +
                     "</title>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                     "</head>\r\n<frameset rows=\"*,0\" frameborder=\"NO\" border=\"0\" framespacing=\"0\">\r\n"
                     "<frame name=\"top\" scrolling=\"auto\" noresize src=\"" + html::attr(source) +
                     "\">\r\n<frame scrolling=\"no\" noresize src=\"about:blank\">\r\n</frameset>\r\n"
                     "<noframes><body>您的浏览器不支持Frame格式，请下载新版本。</body></noframes>\r\n</html>\r\n");
}

const std::vector<std::string_view> kFieldTypes = {
    "字符型", "数字型", "逻辑型", "图片型", "备注型", "日期时间型",
    "电子邮件型", "下拉列表型", "下载导航型", "省市网点型", "环视影像型"};

bool isFieldType(std::string_view type) {
  return std::find(kFieldTypes.begin(), kFieldTypes.end(), type) != kFieldTypes.end();
}

namespace {

bool isNameChar(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  // U+00D7 and U+00F7, the multiplication and division signs, lie between the accented Latin
  // letters and are cut out of that range.
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F) ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// Twice a count of characters: the widths are counted as the original
// database counted its bytes.
db::ColumnDef varchar(const std::string& name, long long chars) {
  db::ColumnDef c;
  c.name = name;
  c.type = db::ColumnType::VarChar;
  c.width = static_cast<int>(2 * chars);
  return c;
}

}  // namespace

bool isFieldName(std::string_view name) {
  if (!vb::isValidUtf8(name)) return false;
  const std::u32string chars = vb::decodeUtf8(name);
  // all_of is true for an empty range, so the test for empty is what refuses an empty name.
  return !chars.empty() && std::all_of(chars.begin(), chars.end(), isNameChar);
}

std::optional<long long> longestPermitted(std::string_view rule) {
  std::optional<long long> longest;
  std::string number;
  auto take = [&] {
    // A run of more than nine digits is dropped whole, so stoll cannot overflow. An empty run
    // comes from two separators in a row or from one at the end.
    if (number.empty() || number.size() > 9) {
      number.clear();
      return;
    }
    longest = std::max(longest.value_or(0), std::stoll(number));
    number.clear();
  };
  for (const char c : rule) {
    if (c >= '0' && c <= '9') {
      number += c;
    } else {
      take();
    }
  }
  // The loop closes a number at the next non-digit, so one that ends the rule is still open here:
  // in "6,8-10" the comma takes 6, the dash 8 and this call 10.
  take();
  return longest;
}

std::optional<db::ColumnDef> columnFor(const std::string& name, const ColumnSource& s) {
  const std::string& t = s.zdlx;
  if (t == "字符型") {
    std::optional<long long> n;
    if (s.limited) {
      n = longestPermitted(s.zdcd);
    } else if (vb::isNumeric(Value(s.zdcd)) && !vb::trim(s.zdcd).empty()) {
      // A fraction is rounded half to even, so "12.5" gives 12. A number of 1e8 or more leaves n
      // empty, and the field gets no column.
      const double d = Value(s.zdcd).toDouble();
      if (d < 1e8) n = static_cast<long long>(vb::roundHalfEven(d));
    }
    // varchar doubles the count, so the longest permitted 4000 characters become a width of 8000.
    if (!n || *n < 1 || *n > 4000) return std::nullopt;
    return varchar(name, *n);
  }
  if (t == "数字型") return varchar(name, 10);
  if (t == "日期时间型") return varchar(name, 14);
  if (t == "电子邮件型") return varchar(name, 50);
  if (t == "下载导航型" || t == "环视影像型") return varchar(name, 75);
  // Room for both texts and one character more: two texts of one character each give 3, a width of
  // 6.
  if (t == "逻辑型") return varchar(name, vb::len(s.ljxone) + vb::len(s.ljxtwo) + 1);
  if (t == "下拉列表型" || t == "省市网点型") {
    if (s.sqlSource) return varchar(name, 50);
    // The joined items with their "&" bound the width: "ab&cd" counts 5 and gives 10. With no
    // items, 25 characters stand in and give 50.
    const long long n = vb::len(vb::trim(s.items));
    return varchar(name, n == 0 ? 25 : n);
  }
  db::ColumnDef c;
  c.name = name;
  if (t == "备注型") {
    c.type = db::ColumnType::Text;
    return c;
  }
  if (t == "图片型") {
    c.type = db::ColumnType::Image;
    return c;
  }
  return std::nullopt;
}

}  // namespace lumora::usertables
