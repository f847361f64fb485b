// The two-list user picker that the multi-user picker and the mail
// wizard's recipient step share: the department select's options and the
// client routines that filter and move users between the lists
// `SourceUser` and `TargetUser` of the page's form.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The top-level departments by OrderNumber, each followed by its subtree
// ("|--" once per level), as options of the select `DepartMentID`.
void writeDepartmentOptions(PageContext& ctx);
// The same below one department: its option and its subtree; nothing when
// no department has that key.
void writeDepartmentOptions(PageContext& ctx, long long top);

// The users a picker offers (active staff, states "1" and "2") as script:
// a JSON array of [account "#" department id, name] pairs that fills
// UserArray, TotalCount and the list `SourceUser` at load.
std::string userPickerData(PageContext& ctx);
// The same narrowed to the users of the departments given.
std::string userPickerData(PageContext& ctx, std::span<const long long> departments);

// The one-person picker of the meeting and work-plan folders, a page one
// folder below the root, whole (title, start-ups, dialog, script): the
// department filter over every active member of staff by account, headed by
// the entry "不设置发布者"; 确定 or a double click hands back the account,
// "-" and the name shown ("0-不设置发布者" for the entry) through
// pickerClose, 取消 nothing. The users come as a JSON block, so no stored
// text can end the script.
void writePersonPicker(PageContext& ctx);

// One user a picker offers: the account, its department key (the filter
// compares it) and the name shown.
struct PickerUser {
  std::string account;
  std::string department;
  std::string name;
};

// The whole multi-user picker page, from its title on (the start-ups have
// run): the department filter, the candidates `users` in the given order,
// the two lists with their move buttons, and 保存, which hands back the
// chosen accounts and names each joined by ";", "$#@&!" between the two, or
// 取消. Values are script-encoded where they land.
// The recipient picker's look is the default; the handler picker of the
// document flow links its head files in another order, keeps its right
// margin and writes its title in a paragraph.
// `depth` is the page's folder depth below the root, which its head files'
// addresses climb.
enum class PickerLayout { Recipients, Handlers };
void writeMultiUserPicker(PageContext& ctx, const std::vector<PickerUser>& users,
                          PickerLayout layout = PickerLayout::Recipients, int depth = 0);

// The handlers a flow's picker offers: the active staff who hold a position
// whose FunList grants `right`, each once (account and department), at the
// place of the first such position by key. A user holds a position when an
// item of Duty (blanks at its ends ignored) has its key before the first
// "*", so "15*3*" never names 5.
std::vector<PickerUser> rightHolderCandidates(db::Connection& db, std::string_view right);

// ChangeDepart, doSeleOne, doDeSeleOne, doSeleAll and doDeSeleAll with
// their helpers, over the page's script globals UserArray (row 1 the
// account "#" department id, row 2 the name, columns 1 to TotalCount) and
// TotalCount. The routines tell a user by the account before the first
// "#", so the option values written at load ("a#7") and those added later
// ("a") agree; addOption(list, value, text) appends one option;
// chosenUsers() gives the chosen accounts and names, each joined by ";",
// or null after "请选择用户！" when nobody is chosen.
inline constexpr std::string_view kUserPickerRoutines = R"~(function accountOf(value) {
  var at = value.indexOf("#");
  return at < 0 ? value : value.substring(0, at);
}
function hasAccount(list, account) {
  for (var i = 0; i < list.options.length; i++) if (accountOf(list.options[i].value) == account) return true;
  return false;
}
function addOption(list, value, text) { list.options[list.options.length] = new Option(text, value); }
function ChangeDepart() {
  var source = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  var dept = document.getElementById("DepartMentID").value;
  while (source.options.length > 0) source.remove(0);
  for (var k = 1; k <= TotalCount; k++) {
    var item = UserArray[1][k], account = accountOf(item);
    if ((dept == "ALL" || item.substring(item.indexOf("#") + 1) == dept) && !hasAccount(target, account))
      addOption(source, account, UserArray[2][k]);
  }
}
function doSeleOne() {
  var source = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  if (source.selectedIndex < 0) { alert("请选择要增加的用户！"); return; }
  var option = source.options[source.selectedIndex], account = accountOf(option.value);
  if (!hasAccount(target, account)) addOption(target, account, option.text);
  source.remove(source.selectedIndex);
}
function doDeSeleOne() {
  var source = document.getElementById("SourceUser"), target = document.getElementById("TargetUser");
  if (target.selectedIndex < 0) { alert("请选择要删除的用户！"); return; }
  var option = target.options[target.selectedIndex], account = accountOf(option.value);
  if (!hasAccount(source, account)) addOption(source, account, option.text);
  target.remove(target.selectedIndex);
}
function moveAll(from, to) {
  var count = from.options.length;
  if (count == 0) return;
  for (var i = 0; i < count; i++) {
    var account = accountOf(from.options[i].value);
    if (!hasAccount(to, account)) addOption(to, account, from.options[i].text);
  }
  for (i = 0; i < count; i++) from.remove(0);
}
function doSeleAll() { moveAll(document.getElementById("SourceUser"), document.getElementById("TargetUser")); }
function doDeSeleAll() { moveAll(document.getElementById("TargetUser"), document.getElementById("SourceUser")); }
function chosenUsers() {
  var target = document.getElementById("TargetUser");
  if (target.options.length == 0) { alert("请选择用户！"); return null; }
  var accounts = [], names = [];
  for (var i = 0; i < target.options.length; i++) {
    accounts.push(target.options[i].value);
    names.push(target.options[i].text);
  }
  return [accounts.join(";"), names.join(";")];
}
)~";

// The routines of the one-user pickers (the staff picker, the asset owner
// picker) over the same globals: addOption(list, value, text) and
// AddEntry(value, text), which appends to `SourceUser`; ChangeDepart, which
// lists the no-user entry ("0#0", "不选择用户") and the users of the chosen
// department (each valued by its account alone); SaveAndExit, which hands back the chosen account (the value
// before its first "#") "#" the entry's text, or asks "请选择用户！".
inline constexpr std::string_view kOneUserPickerRoutines = R"~(function addOption(list, value, text) { list.options[list.options.length] = new Option(text, value); }
function AddEntry(value, text) { addOption(document.getElementById("SourceUser"), value, text); }
function ChangeDepart() {
  var list = document.getElementById("SourceUser");
  var dept = document.getElementById("DepartMentID").value;
  while (list.options.length > 0) list.remove(0);
  AddEntry("0#0", "不选择用户");
  for (var k = 1; k <= TotalCount; k++) {
    var item = UserArray[1][k], at = item.indexOf("#");
    if (dept == "ALL" || item.substring(at + 1) == dept) AddEntry(item.substring(0, at), UserArray[2][k]);
  }
  list.selectedIndex = -1;
}
function SaveAndExit() {
  var list = document.getElementById("SourceUser");
  if (list.selectedIndex < 0) {
    alert("请选择用户！");
    return;
  }
  var entry = list.options[list.selectedIndex];
  var at = entry.value.indexOf("#");
  window.returnValue = (at < 0 ? entry.value : entry.value.substring(0, at)) + "#" + entry.text;
  pickerClose(window.returnValue);
}
)~";

}  // namespace lumora::runtime::output
