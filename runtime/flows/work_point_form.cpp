// The work-point form of the flows and the handler lists it shows and stores.
#include "runtime/flows/work_point_form.h"

#include <algorithm>

#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::runtime::flows::work_point {
namespace {

// A depth of 0 gives an empty prefix, so links stay relative to the page's own folder; a depth of
// 2 gives "../../".
std::string up(int depth) {
  std::string prefix;
  for (int i = 0; i < depth; ++i) prefix += "../";
  return prefix;
}

// Nothing is escaped here, so the arguments must be fixed texts, as they are in
// writeWorkPointRows.
std::string radio(std::string_view name, std::string_view id, std::string_view value, bool on, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" id=\"" + std::string(id) + "\" value=\"" +
         std::string(value) + "\"" + (on ? " checked" : "") + ">" + std::string(label);
}

}  // namespace

// The caller must already have opened the <head>, because the output begins with its links. It
// ends inside the open form1, so the caller adds its own fields and rows and then closes the form.
void writeWorkPointHead(PageContext& ctx, const WorkPointForm& form) {
  auto& out = ctx.response;
  const std::string prefix = up(form.depth);
  out.write("<link rel=\"stylesheet\" href=\"" + prefix + "style.css\" type=\"text/css\"" +
            (form.styleTitled ? " title=\"style\"" : "") + ">\n");
  out.write("<link rel=\"stylesheet\" href=\"" + prefix + "table.css\" type=\"text/css\">\n");
  out.write("<script language=\"javascript\" src=\"" + prefix + "type.js\"></script>\n");
  out.write(pickerScriptTag(form.depth) + "\n");
  // This write leaves check() open. The optional stage test goes into its body next, and the write
  // after that adds the handler test and the closing brace.
  out.write("<script language=\"javascript\">\nfunction GoBack()\n{\n  window.history.back();\n}\nfunction check()\n{\n");
  // The select has no empty option, and a browser preselects the first one when none is marked.
  // WorkStag is therefore empty only when the module has no stages at all.
  if (form.stageRequired)
    out.write("  if (document.form1.WorkStag.value == \"\") {\n    alert(\"请选择工作点！\");\n    return false;\n  }\n");
  // The test looks at the hidden account list, not the visible names, because an account without a
  // recorded name can leave the names box empty.
  out.write("  if (document.form1.EmailTo.value == \"\") {\n    alert(\"请选择办理人员！\");\n    return false;\n  }\n"
            "  return true;\n}\n");
  // The picker answers with the accounts and their names, "$#@&!" between
  // them; closed without saving it answers nothing and the fields stay.
  out.write("function openWin(url)\n{\n  pickerOpen(url, {width: " + std::to_string(form.pickerWidth) +
            ", height: " + std::to_string(form.pickerHeight) + "}, function (value) {\n"
            "    if (value == null || value === undefined || value === \"\") return;\n"
            "    var parts = String(value).split(\"$#@&!\");\n"
            "    document.form1.EmailTo.value = parts[0];\n"
            "    document.form1.EmailToDis.value = parts.length > 1 ? parts[1] : \"\";\n  });\n}\n</script>\n</head>\n");
  out.write(std::string(form.bodyTag) + "\n<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" +
            std::string(form.action) + "\" onsubmit=\"return check()\">\n");
}

// Writes only rows of two cells, so the caller must have a two-column table open.
void writeWorkPointRows(PageContext& ctx, const WorkPointForm& form, const WorkPointRows& rows) {
  auto& out = ctx.response;
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点名称<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><select name=\"WorkStag\" id=\"WorkStag\">\n");
  // Fixed names of the caller's module, never request text.
  const std::string key(form.stages.key);
  // The key is read by position, as the first selected column, since its name differs between
  // modules. A stored stage that no longer exists matches no option, so none is marked.
  for (const db::Row& row : ctx.db().query("SELECT " + key + ", StagName FROM " + std::string(form.stages.table) +
                                           " ORDER BY OrderNumber, " + key))
    out.write("<option value=\"" + html::attr(row[0]) + "\"" +
              (rows.stage != 0 && row[0].toInt64() == rows.stage ? " selected" : "") + ">" +
              html::text(row["StagName"]) + "</option>\n");
  out.write("</select></td>\n</tr>\n");
  // EmailTo carries the accounts that are posted for storing, while EmailToDis only shows their
  // names. The picker address lands unescaped in a single-quoted script string inside a
  // double-quoted attribute, so it must contain neither kind of quote.
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\"><input type=\"button\" name=\"sendto\" id=\"Button1\""
            " value=\"选择办理人员\" title=\"选择办理人员\" class=\"buttons02\" onclick=\"openWin('" +
            std::string(form.picker) + "')\"><font color=\"red\">*</font></td>\n<td width=\"495\">"
            "<input type=\"text\" name=\"EmailToDis\" class=\"" + std::string(form.namesClass) + "\" readonly value=\"" +
            html::attr(rows.names) + "\"><input type=\"hidden\" name=\"EmailTo\" value=\"" + html::attr(rows.userList) +
            "\"></td>\n</tr>\n");
  // The second radio of each pair gets the negated flag, so exactly one of the two is checked.
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流程维护</td>\n<td width=\"495\">" +
            radio("IsInsert", "Radio1", "1", rows.insertAllowed, "允许") + "&nbsp;" +
            radio("IsInsert", "Radio2", "0", !rows.insertAllowed, "禁止") + "</td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流转方式</td>\n<td width=\"495\">" +
            radio("ContinueType", "Radio7", "1", rows.oneFinishes, "一人完成继续") + "&nbsp;" +
            radio("ContinueType", "Radio8", "0", !rows.oneFinishes, "全部完成继续") + "</td>\n</tr>\n");
}

// The rules differ only for values other than "1" and "0": a blank is on under On and off under
// Off.
bool isFlagOn(const Value& stored, FlagDefault rule) {
  const std::string text = stored.toText();
  return rule == FlagDefault::On ? text != "0" : text == "1";
}

// Produces only the two values that isFlagOn reads alike under either default. A post without the
// radio is stored as "0".
std::string pointFlag(const Value& posted) { return posted.toText() == "1" ? "1" : "0"; }

// "a**b" gives "a", "" and "b", and "a*" gives "a" and "". The early return is needed because the
// loop would turn an empty list into one empty account.
std::vector<std::string> splitHandlers(std::string_view userList) {
  std::vector<std::string> out;
  if (userList.empty()) return out;
  std::size_t from = 0;
  while (true) {
    const std::size_t star = userList.find('*', from);
    out.emplace_back(userList.substr(from, star == std::string_view::npos ? std::string_view::npos : star - from));
    if (star == std::string_view::npos) break;
    from = star + 1;
  }
  return out;
}

// If department 12 has the active accounts c and d, "a;b;12#" becomes "a*b*c*d". The result holds
// accounts only, so later changes in the department do not alter a list already stored.
std::string handlerListOf(db::Connection& db, std::string_view picked) {
  std::string list;
  auto append = [&list](std::string_view account) {
    if (!list.empty()) list += '*';
    list += account;
  };
  std::size_t from = 0;
  // A missing ";" is clamped to the end of the text, which sets `from` past the end and stops the
  // loop. `from` must advance before the `continue` statements, or a skipped item would be read
  // forever.
  while (from <= picked.size()) {
    const std::size_t semi = std::min(picked.find(';', from), picked.size());
    const std::string_view item = picked.substr(from, semi - from);
    from = semi + 1;
    if (item.empty()) continue;
    // back() needs a non-empty item, which the test above ensures. A stored list such as "a*b" has
    // no ";" and is appended whole, its "*" untouched.
    if (item.back() != '#') {
      append(item);
      continue;
    }
    // A department id that is no number names no department.
    const std::optional<long long> department = whole::read(item.substr(0, item.size() - 1), whole::kKey);
    if (!department) continue;
    // Sorting by name makes the same members always expand in the same order. A department without
    // active accounts adds nothing, and an account also picked by itself appears twice.
    for (const db::Row& row : db.query(
             "SELECT UserName FROM ZQ_UserInfor WHERE DepartMentID = ? AND " + standingSql(Standing::Acts) +
                 " ORDER BY UserName",
             {*department}))
      append(row["UserName"].toText());
  }
  return list;
}

std::map<std::string, std::string, ILess> handlerNames(db::Connection& db,
                                                       const std::vector<std::string>& accounts) {
  std::map<std::string, std::string, ILess> names;
  std::vector<Value> params;
  for (const std::string& a : distinctAccounts(accounts)) params.emplace_back(a);
  // Without accounts there is nothing to put into the IN condition, so the query is skipped.
  if (params.empty()) return names;
  // accountInSql is told the number of distinct accounts, which must equal the number of values
  // bound.
  for (const db::Row& row : db.query(
           "SELECT UserName, TureName FROM ZQ_UserInfor WHERE " + accountInSql("UserName", params.size()), params))
    names.emplace(row["UserName"].toText(), row["TureName"].toText());
  return names;
}

// For accounts a, b, c named A, none and C, Gap gives "A、、C" and Skipped gives "A、C". If the first
// account is the nameless one, both give just the names that follow.
std::string handlerNamesText(db::Connection& db, std::string_view userList, MissingName missing) {
  const std::vector<std::string> accounts = splitHandlers(userList);
  const auto known = handlerNames(db, accounts);
  std::string names;
  for (const std::string& account : accounts) {
    const auto found = known.find(account);
    const std::string name = found == known.end() ? "" : found->second;
    // An account with no user row and one whose recorded name is empty are treated alike from here
    // on.
    if (name.empty() && missing == MissingName::Skipped) continue;
    names += names.empty() ? name : "、" + name;
  }
  return names;
}

}  // namespace lumora::runtime::flows::work_point
