// The personal settings row and its readers' rules.
#include "runtime/frame/personal_settings.h"

#include "runtime/frame/embedded_cache.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::frame {
namespace {

// Characters, not bytes: a stored value may hold any text.
std::size_t charCount(std::string_view s) {
  std::size_t n = 0;
  // In UTF-8 each byte of the form 10xxxxxx continues a character, so only the others count: a
  // two-byte letter adds one.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Column names go into the statement as text and only values are bound, so callers must pass fixed
// names. The result is the row count, by which savePersonalRow knows whether a row exists.
long long updateRow(db::Connection& conn, const Value& user, const PersonalColumns& always) {
  std::string sql = "UPDATE SA_SysPersonal SET UserName = ?";
  std::vector<Value> params{user};
  for (const auto& [name, value] : always) {
    sql += ", " + std::string(name) + " = ?";
    params.push_back(value);
  }
  sql += " WHERE UserName = ?";
  // The user is bound twice, first for SET and last for WHERE, with the column values between them
  // in the order of their marks. Setting UserName too gives the row the caller's spelling.
  params.push_back(user);
  return conn.execute(sql, params);
}

void insertRow(db::Connection& conn, const Value& user, const PersonalColumns& always,
               const PersonalColumns& whenNew) {
  std::string names = "UserName", marks = "?";
  std::vector<Value> params{user};
  // Names, marks and values grow in step. A column in both lists would be named twice in the
  // INSERT.
  for (const PersonalColumns* cols : {&always, &whenNew}) {
    for (const auto& [name, value] : *cols) {
      names += ", " + std::string(name);
      marks += ", ?";
      params.push_back(value);
    }
  }
  conn.execute("INSERT INTO SA_SysPersonal (" + names + ") VALUES (" + marks + ")", params);
}

}  // namespace

std::optional<PersonalRow> loadPersonalRow(db::Connection& conn, const Value& user) {
  const db::Recordset rs = conn.query(
      "SELECT RefreshTime, MaxRowPerPage, Sound, SysConfig, MenuType, UserName FROM SA_SysPersonal"
      " WHERE UserName = ?",
      {user});
  if (rs.eof()) return std::nullopt;
  // The values fill the struct by position, so their order must follow its members.
  return PersonalRow{rs["RefreshTime"], rs["MaxRowPerPage"], rs["Sound"], rs["SysConfig"],
                     rs["MenuType"], rs["UserName"]};
}

void savePersonalRow(db::Connection& conn, const Value& user, const PersonalColumns& always,
                     const PersonalColumns& whenNew) {
  // The update goes first because the row usually exists after the first save; whenNew is used
  // only by the insert, so an existing row keeps its own values there.
  if (updateRow(conn, user, always) > 0) return;
  try {
    insertRow(conn, user, always, whenNew);
  } catch (const db::DbError&) {
    // Another first request of the same user added the row in between; any
    // other failure leaves no row to update and is raised again.
    if (updateRow(conn, user, always) == 0) throw;
  }
}

void storeMenuType(db::Connection& conn, const Value& user, MenuKind kind) {
  // Every view of a menu would otherwise write, and sync, the database.
  const std::string_view type = kind == MenuKind::Classic ? "0" : "1";
  // The spelling is compared exactly as well, so a row found under another spelling of the name is
  // still written and takes on the session's.
  if (const auto row = loadPersonalRow(conn, user);
      row && row->MenuType.isText() && row->MenuType.text() == type && row->UserName.isText() &&
      user.isText() && row->UserName.text() == user.text())
    return;
  // A new row made for the classic menu gets no further values, while one made for the tree menu
  // below also gets starting settings.
  if (kind == MenuKind::Classic) {
    savePersonalRow(conn, user, {{"MenuType", "0"}});
    return;
  }
  savePersonalRow(conn, user, {{"MenuType", "1"}},
                  {{"RefreshTime", 20}, {"MaxRowPerPage", 9}, {"Sound", "1"},
                   {"SysConfig", std::string(kDefaultSysConfig)}});
}

MenuKind menuTypeOf(const std::optional<PersonalRow>& row) {
  // Only the text "0" means classic; a missing row, NULL or any other value gives the tree.
  if (row && row->MenuType.isText() && row->MenuType.text() == "0") return MenuKind::Classic;
  return MenuKind::Tree;
}

MenuKind storedMenuType(PageContext& ctx) {
  // One cache serves all sessions, so its key must tell the accounts apart.
  static EmbeddedCache<MenuKind> kept(std::chrono::seconds(2), 4096);
  const Value user = ctx.session.get("UserName");
  // The account as the database compares it.
  return keptOnEmbedded(ctx, kept, accountKey(user.toText()),
                        [&](bool&) { return menuTypeOf(loadPersonalRow(ctx.db(), user)); });
}

std::string writableSysConfig(const std::optional<PersonalRow>& row) {
  if (row && !row->SysConfig.isNull()) {
    std::string stored = row->SysConfig.toText();
    // Only a value of exactly 20 characters is kept; NULL, a shorter or a longer one gives way to
    // the default.
    if (charCount(stored) == 20) return stored;
  }
  return std::string(kDefaultSysConfig);
}

std::string withSwitch(std::string sysConfig, int pos, char value) {
  // Positions count from 1: position 2 with '1' turns "0000" into "0100". One outside the string
  // changes nothing.
  if (pos >= 1 && static_cast<std::size_t>(pos) <= sysConfig.size()) sysConfig[pos - 1] = value;
  return sysConfig;
}

PersonalRow settingsFormValues(const std::optional<PersonalRow>& row) {
  PersonalRow v{20, 9, 1, std::string(kDefaultSysConfig), "1"};
  if (!row) return v;
  const PersonalRow& r = *row;
  // A refresh time below 20 counts as unset: 15 becomes 20, while 45 stays.
  if (!r.RefreshTime.isBlank() && r.RefreshTime.toDouble() >= 20) v.RefreshTime = r.RefreshTime;
  if (!r.MaxRowPerPage.isBlank()) v.MaxRowPerPage = r.MaxRowPerPage;
  if (!r.Sound.isBlank()) v.Sound = r.Sound;
  if (!r.SysConfig.isBlank()) v.SysConfig = r.SysConfig;
  // Unlike the fields above, this is taken even when blank, so the default "1" holds only without
  // a row.
  v.MenuType = r.MenuType;
  return v;
}

char toolsPaneGrouping(const std::optional<PersonalRow>& row) {
  if (!row || row->SysConfig.isNull()) return '0';
  const std::string s = row->SysConfig.toText();
  // Both counts must be 20, so each character is one byte and s[1] is surely the second switch.
  if (charCount(s) != 20 || s.size() != 20) return '0';
  return (s[1] == '1' || s[1] == '2') ? s[1] : '0';
}

char onlineListGrouping(const std::optional<PersonalRow>& row) {
  if (!row || row->SysConfig.isNull()) return '1';
  const std::string s = row->SysConfig.toText();
  // Here two bytes are enough, and anything but '2' gives '1', even a '0'.
  return (s.size() >= 2 && s[1] == '2') ? '2' : '1';
}

}  // namespace lumora::runtime::frame
