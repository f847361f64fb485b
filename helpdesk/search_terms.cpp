// The row ticks, the dialog's date check and the term conditions of the
// help desk's searched lists.
#include "helpdesk/search_terms.h"

#include <optional>

#include "runtime/output/trees.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {

// Builds the HTML pieces of the condition dialogs and turns the terms sent back into conditions of
// the list's query. Most builders return markup, while writeDialogTypes writes straight to the
// response. addSharedTerm picks a column by the term's kind and hands text to addContains and
// dates to dialogDay. Keywords and days are bound as parameters, but captions, controls, columns
// and aliases are pasted in as given, so callers pass finished markup and fixed names.
std::string dialogRow(std::string_view caption, const std::string& control) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(caption) +
         "&nbsp;</font></td><td nowrap>" + control + "</td></tr>\n";
}

std::string dialogTextBox(std::string_view name, std::string_view cls, std::string_view more) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" class=\"" +
         std::string(cls) + "\"" + std::string(more) + ">";
}

void writeDialogTypes(runtime::PageContext& ctx, std::string_view caption) {
  auto& out = ctx.response;
  out.write("<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(caption) +
            "&nbsp;</font></td><td nowrap><select name=\"ReqTypeID\" id=\"ReqTypeID\">"
            "<option value=\"\">----所有类型----</option>\n");
  // Each top-level type is followed by its own sub-tree before the next one starts, so the flat
  // options read in tree order.
  for (const auto& t : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = 0 ORDER BY OrderNumber, ReqTypeID")) {
    out.write("<option value=\"" + html::attr(t["ReqTypeID"]) + "\">" + html::text(t["ReqTypeName"]) + "</option>\n");
    runtime::tabshowreqtypechild(ctx, t["ReqTypeID"], Value(0), Value());
  }
  out.write("</select></td></tr>\n");
}

// A namespace-level const is private to its file by default; the extern declaration in the
// included header is what lets other files link to it.
const std::string_view kDialogButtons =
    "<tr><td colspan=\"2\" align=\"center\" height=\"30\"><input type=\"button\" name=\"button\" id=\"button\""
    " value=\"确定\" class=\"buttons02\" onclick=\"doSubmit()\">&nbsp;&nbsp;<input type=\"button\" name=\"button9\""
    " id=\"button9\" value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\"></td></tr>\n";

std::string dialogValuesForm(std::string_view action, std::initializer_list<std::string_view> names) {
  std::string out = "<form name=\"form1\" id=\"form1\" method=\"post\" action=\"" + std::string(action) + "\">\n";
  for (std::string_view name : names) out += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"\">\n";
  return out + "</form>\n</body>\n</html>\n";
}

// The database sees a single backslash, which must be the character escapeLike puts before
// wildcards. An empty keyword gives "%%", which matches every non-null value.
void addContains(runtime::search::Condition& cond, std::string_view column, const std::string& keyword) {
  cond.add(std::string(column) + " LIKE ? ESCAPE '\\'", {Value("%" + runtime::search::escapeLike(keyword) + "%")});
}

Date dialogDay(const std::string& text) {
  const std::optional<Date> d = Date::parse(text);
  if (!d) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  // Any time of day is dropped, so a first day takes in its morning too.
  return {d->year, d->month, d->day, 0, 0, 0};
}

// A false return leaves cond untouched, so the caller can try kinds of its own. StartDate and
// EndDate both 2024-03-05 give >= 2024-03-05 00:00 and < 2024-03-06 00:00, one full day.
bool addSharedTerm(runtime::search::Condition& cond, const runtime::search::Criterion& term, std::string_view alias) {
  const std::string a(alias);
  const std::string& k = term.kind;
  if (k == "UserName") {
    addContains(cond, a + ".UserName", term.keyword);
  } else if (k == "QANumber") {
    addContains(cond, a + ".QANumber", term.keyword);
  } else if (k == "DocName" || k == "ODSubject") {
    addContains(cond, a + ".ODSubject", term.keyword);
  } else if (k == "DocContent") {
    addContains(cond, a + ".ODContent", term.keyword);
  } else if (k == "StartDate") {
    cond.add(a + ".ODDate >= ?", {Value(dialogDay(term.keyword))});
  } else if (k == "EndDate") {
    // The end day counts whole: up to the start of the next.
    cond.add(a + ".ODDate < ?", {Value(Date::fromDayNumber(dialogDay(term.keyword).dayNumber() + 1))});
  } else {
    return false;
  }
  return true;
}

}  // namespace lumora::helpdesk
