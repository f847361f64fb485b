// The personal settings row SA_SysPersonal: at most one row per user, made
// when first needed by the menus, the settings save page or the user-group
// page. Holds how each reader fills in a missing row or a bad value, so the
// pages that read the row agree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

inline constexpr std::string_view kDefaultSysConfig = "00000000000000000000";

// The stored columns, as stored (Null and empty included).
struct PersonalRow {
  Value RefreshTime, MaxRowPerPage, Sound, SysConfig, MenuType;
  Value UserName;  // the spelling the row holds
};

// The user's row, found by the database's own comparison of names.
std::optional<PersonalRow> loadPersonalRow(db::Connection& conn, const Value& user);

// Column values to write; names are fixed by the calling code, never data.
using PersonalColumns = std::vector<std::pair<std::string_view, Value>>;

// Sets UserName and `always` on the user's row; when there is none, adds one
// with `always` and `whenNew`. Two first requests of one user that meet
// leave one row: the unique key refuses the second insert, which then
// updates the row the first one added.
void savePersonalRow(db::Connection& conn, const Value& user, const PersonalColumns& always,
                     const PersonalColumns& whenNew = {});

enum class MenuKind { Classic, Tree };

// What a menu page stores on every load: MenuType "1" (tree; a new row gets
// 20, 9, "1" and twenty "0") or "0" (classic; a new row gets nothing more),
// with the user's spelling. A row that holds both already is not written.
void storeMenuType(db::Connection& conn, const Value& user, MenuKind kind);

// The menu host: "0" is the classic menu; anything else, or no row, the tree.
MenuKind menuTypeOf(const std::optional<PersonalRow>& row);

// The signed-in user's menu (menuTypeOf the row) on the open page
// connection. The menu host loads with every sign-in view: on the embedded
// engine the answer is kept until this process writes the database (see
// EmbeddedCache); a database server is read every time.
MenuKind storedMenuType(PageContext& ctx);

// The starting point of the writers that change one switch: the stored
// SysConfig when it is exactly 20 characters long, else twenty "0".
std::string writableSysConfig(const std::optional<PersonalRow>& row);

// SysConfig with the character at position pos (from 1) replaced.
std::string withSwitch(std::string sysConfig, int pos, char value);

// The settings form: no row gives 20, 9, 1 and twenty "0"; an empty or
// too small RefreshTime shows 20, an empty MaxRowPerPage 9, an empty Sound
// 1 and an empty SysConfig twenty "0".
PersonalRow settingsFormValues(const std::optional<PersonalRow>& row);

// The tools pane's grouping (position 2): "0" department tree, "1"
// departments, "2" personal groups; no row, a SysConfig that is not 20
// long or any other character gives '0'.
char toolsPaneGrouping(const std::optional<PersonalRow>& row);

// The online list's grouping: '2' personal groups when position 2 says so,
// else '1' departments (no row included).
char onlineListGrouping(const std::optional<PersonalRow>& row);

}  // namespace lumora::runtime::frame
