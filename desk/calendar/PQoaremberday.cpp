// The remembered-day editor: the user's own days and, for keepers of the
// company calendar, every company day, in one inline list with an edit row
// and an add row. Company days are added, changed and deleted only with
// the right; values are checked here as well as in the browser.
#include "desk/calendar/pages.h"

#include "desk/inline_list.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::calendar {
namespace {

// Handles the posts of an inline list, then draws the list again from the database. The right
// named here is looked up once per request, and the resulting keeper flag decides which rows are
// read, which columns and links appear and what the post handling is told. runCompanyRowPosts
// receives the check, the insert and the update as callbacks and returns the key of the row to
// show as a form. Fields of the add row carry the suffix "A", those of the edit row none, which
// lets one check serve both.
constexpr std::string_view kCompanyRight = "CHKSYS11";
constexpr std::string_view kNoChangeRight = "对不起，您没有修改公司万年历的权限！";
constexpr std::string_view kNoDeleteRight = "对不起，您没有删除公司万年历的权限！";
constexpr std::string_view kEmptyName = "纪念日名称不能为空！";
constexpr std::string_view kBadDay = "对不起，纪念日的类别、日期或名称不正确！";

// These checks catch just an empty name; ranges and types are tested by refusalOf on the server.
// The form names frmAdd and modi must match those written by showcontent.
constexpr std::string_view kChecksScript = R"HTML(<script language="javascript">
function CheckAdd()
{
  if (document.frmAdd.FeastNameA.value.length == 0) {
    alert("纪念日名称不能为空！");
    document.frmAdd.FeastNameA.focus();
    return false;
  }
  return true;
}
function CheckEdit()
{
  if (document.modi.FeastName.value.length == 0) {
    alert("纪念日名称不能为空！");
    document.modi.FeastName.focus();
    return false;
  }
  return true;
}
</script>
)HTML";

// One stored day, copied out of the recordset. A recordType of "0" is personal and "1" company; a
// dayType of "0" is lunar and "1" solar; monthDay is "MMDD" text.
struct DayRow {
  Value key, owner, recordType, dayType, monthDay, name;
};

// "00" + value, its last two characters: month 7 and day 3 give "0703".
std::string twoDigits(const Value& v) {
  // The leading zeros guarantee two characters, so the subtraction cannot go below zero even for
  // an empty value, which gives "00". A longer value loses its front, 123 becoming "23", so the
  // range check has to come first.
  const std::string s = "00" + v.toText();
  return s.substr(s.size() - 2);
}

// What a form sends is stored only when it is one of the values the form
// offers: types "0"/"1", month 1 to 12, day 1 to 31, a name of 1 to 50
// characters. The answer is the refusal text, or "" when it may be stored.
std::string_view refusalOf(const Request& rq, std::string_view suffix) {
  const std::string s(suffix);
  const std::string record = rq["RecordType" + s].toText(), day = rq["DayType" + s].toText();
  const std::string name = rq["FeastName" + s].toText();
  // The empty name is tested first because it has a message of its own; the other failures share
  // one.
  if (name.empty()) return kEmptyName;
  // Text that is no number gives an empty optional, which is why the condition tests month and
  // date before it reads them.
  const auto month = rq.number("Month" + s), date = rq.number("Day" + s);
  // The day is not compared with the month's length, so "0230" passes. For a solar day the
  // calendar script then finds position 29 outside February and shows nothing.
  const bool ok = (record == "0" || record == "1") && (day == "0" || day == "1") && month && *month >= 1 &&
                  *month <= 12 && date && *date >= 1 && *date <= 31 && vb::len(name) <= 50;
  return ok ? std::string_view{} : kBadDay;
}

// Keepers get their own rows plus the company days of all users. Others get the rows under their
// own name, which may include company days they once entered; showcontent lists those without
// links.
std::vector<DayRow> listedRows(runtime::PageContext& ctx, bool keeper) {
  const Value user = ctx.session.get("UserName");
  const db::Recordset rs =
      keeper ? ctx.db().query("SELECT OAID, Username, RecordType, DayType, MonthDay, FeastName FROM OA_RemberDay"
                              " WHERE Username = ? OR RecordType = ? ORDER BY DayType, RecordType, OAID",
                              {user, "1"})
             : ctx.db().query("SELECT OAID, Username, RecordType, DayType, MonthDay, FeastName FROM OA_RemberDay"
                              " WHERE Username = ? ORDER BY DayType, RecordType, OAID",
                              {user});
  std::vector<DayRow> rows;
  // The values are copied because the recordset ends with this function.
  for (const auto& r : rs)
    rows.push_back({r["OAID"], r["Username"], r["RecordType"], r["DayType"], r["MonthDay"], r["FeastName"]});
  return rows;
}

// Numbers of a stored "MMDD"; nullopt when it has no such form.
std::optional<std::pair<int, int>> monthAndDay(const std::string& md) {
  // The digit test comes first so that stoi cannot throw. "0703" gives 7 and 3; the range is not
  // tested, so "9999" gives 99 and 99.
  if (md.size() != 4 || md.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::pair{std::stoi(md.substr(0, 2)), std::stoi(md.substr(2))};
}

// A selected value of 0 matches no option, and the browser then shows the first one, 1.
std::string numberOptions(int last, int selected) {
  std::string o;
  for (int i = 1; i <= last; ++i) {
    const std::string v = std::to_string(i);
    o += "<option value=\"" + v + "\"" + (i == selected ? " selected" : "") + ">" + v + "</option>";
  }
  return o;
}

// The type column appears just for keepers and must match the header's column count. A stored date
// that is not four digits leaves its cell empty, and a row that may not be changed gets an empty
// last cell.
std::string plainRow(const DayRow& r, bool keeper, bool changeable) {
  std::string o(kInlineListRow);
  if (keeper) o += "<td align=\"center\" nowrap>" + std::string(r.recordType.toText() == "0" ? "个人" : "公司") + "</td>";
  o += "<td align=\"center\" nowrap>" + std::string(r.dayType.toText() == "0" ? "阴历" : "公历") + "</td>";
  const auto md = monthAndDay(r.monthDay.toText());
  o += "<td align=\"center\" nowrap>" +
       (md ? std::to_string(md->first) + "月" + std::to_string(md->second) + "日" : std::string()) + "</td>";
  o += "<td align=\"left\" nowrap>" + html::text(r.name) + "</td><td align=\"center\" nowrap>";
  if (changeable) {
    o += rowLinks("OA_RemberDay.asp", "OAID", r.key);
  }
  return o + "</td></tr>\n";
}

// The fields have the names without suffix that the update and refusalOf read. Without the right,
// the type is sent as a hidden "0" in place of the two radio buttons.
std::string editRow(const DayRow& r, bool keeper) {
  std::string o(kInlineListRow);
  const bool personal = r.recordType.toText() == "0";
  if (keeper)
    o += "<td align=\"center\" nowrap>" + radio("RecordType", "1", !personal, "公司") +
         radio("RecordType", "0", personal, "个人") + "</td>";
  else
    o += "<input type=\"hidden\" name=\"RecordType\" id=\"RecordType\" value=\"0\">";
  const bool lunar = r.dayType.toText() == "0";
  o += "<td align=\"center\" nowrap>" + radio("DayType", "0", lunar, "阴历") + radio("DayType", "1", !lunar, "公历") +
       "</td>";
  // An unreadable date becomes 0 and 0, so both lists stand at 1 and saving the row unchanged
  // would store "0101".
  const auto md = monthAndDay(r.monthDay.toText()).value_or(std::pair{0, 0});
  o += "<td align=\"center\" nowrap><select name=\"month\" id=\"month\" size=\"1\">" + numberOptions(12, md.first) +
       "</select>月<select name=\"day\" id=\"day\" size=\"1\">" + numberOptions(31, md.second) + "</select>日</td>";
  o += "<td align=\"left\" nowrap><input type=\"text\" name=\"FeastName\" id=\"FeastName\" value=\"" +
       html::attr(r.name) + "\"></td>";
  o += "<td align=\"center\" nowrap>" + editButtons("OA_RemberDay.asp") + "</td></tr>\n";
  return o;
}

// The list is built in one string and written at the end, so an exception while building it leaves
// no half-written table. The edit row and the add row belong to two separate forms, because each
// is submitted with its own fields and check.
void showcontent(runtime::PageContext& ctx, const std::vector<DayRow>& rows, bool keeper, const std::string& editKey) {
  runtime::guard(ctx, "showcontent", [&] {
    // Must equal the number of head calls below, four plus the type column for keepers, since the
    // list's top, filler rows and end are given this count.
    const int columns = keeper ? 5 : 4;
    std::string o = companyListTop("纪念日维护", columns) + "<tr height=\"25\">";
    const auto head = [&](std::string_view text, bool left = false) {
      o += std::string("<td nowrap bgcolor=\"#336699\" align=\"") + (left ? "left" : "center") +
           "\"><font color=\"#FFFFFF\">" + (left ? "&nbsp;" : "") + std::string(text) + "</font></td>";
    };
    if (keeper) head("类别");
    head("纪念日类型");
    head("日期");
    head("纪念日名称", true);
    head("操作");
    o += "</tr>\n<form method=\"post\" action=\"OA_remberDay.asp\" id=\"modi\" name=\"modi\" onsubmit=\"return CheckEdit()\">"
         "<input type=\"hidden\" name=\"OAID\" id=\"OAID\" value=\"" + html::attr(editKey) + "\">\n";
    long long count = 0;
    for (const DayRow& r : rows) {
      const bool changeable = keeper || r.recordType.toText() == "0";
      // A row becomes the form when its key equals editKey as text and the user may change it; a
      // key of a company day sent by someone without the right still gives a plain row.
      o += changeable && r.key.toText() == editKey ? editRow(r, keeper) : plainRow(r, keeper, changeable);
      ++count;
    }
    o += fillerRowsToMultipleOfTen(count, columns, kInlineListRow);
    o += "</form>\n<form method=\"post\" action=\"OA_remberDay.asp\" id=\"frmAdd\" name=\"frmAdd\" onsubmit=\"return CheckAdd();\">"
         "<tr width=\"100%\" height=\"23\" bgcolor=\"#ffffff\">";
    if (keeper)
      o += "<td align=\"center\" nowrap>" + radio("RecordTypeA", "0", true, "个人") +
           radio("RecordTypeA", "1", false, "公司") + "</td>";
    else
      o += "<input type=\"hidden\" name=\"RecordTypeA\" id=\"RecordTypeA\" value=\"0\">";
    o += "<td align=\"center\" nowrap>" + radio("DayTypeA", "0", false, "阴历") + radio("DayTypeA", "1", true, "公历") +
         "</td>";
    o += "<td align=\"center\" nowrap><select name=\"monthA\" id=\"monthA\" size=\"1\">" + numberOptions(12, 0) +
         "</select>月<select name=\"dayA\" id=\"dayA\" size=\"1\">" + numberOptions(31, 0) + "</select>日</td>";
    o += "<td align=\"center\" nowrap><input type=\"text\" name=\"FeastNameA\" id=\"FeastNameA\" class=\"middletext\" maxlength=\"50\"></td>";
    o += "<td align=\"center\" nowrap><input type=\"submit\" name=\"submit\" id=\"submit\" value=\"加\" class=\"buttonsShort\"></td></tr>\n"
         "</form>\n" + companyListEnd(columns);
    ctx.response.write(o);
  });
}

}  // namespace

// Posts are handled before listedRows runs, so the list shows the new state.
void PQoaremberday::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Request& rq = ctx.request;
  // One value serves the posts, the query and the drawing, so the three cannot disagree within a
  // request.
  const bool keeper = runtime::haspower(ctx, kCompanyRight);
  // The callbacks capture by reference and use the request of this call. Month 7 and day 3 are
  // stored as "0703", the form monthAndDay and the calendar script expect.
  const std::string editKey = runCompanyRowPosts(
      ctx, {"OA_RemberDay", keeper, keeper, "RecordTypeA", kNoChangeRight, kNoDeleteRight,
            [&](bool add) { return refusalOf(rq, add ? "A" : ""); },
            [&] {
              // The session's user becomes the owner of the new day, company days included.
              ctx.db().execute(
                  "INSERT INTO OA_RemberDay (DayType, Username, RecordType, MonthDay, FeastName) VALUES (?, ?, ?, ?, ?)",
                  {rq["DayTypeA"], ctx.session.get("UserName"), rq["RecordTypeA"],
                   twoDigits(rq["MonthA"]) + twoDigits(rq["DayA"]), rq["FeastNameA"]});
            },
            [&](long long key) {
              // Username is left out, so a company day keeps its first owner when another keeper
              // changes it.
              ctx.db().execute(
                  "UPDATE OA_RemberDay SET DayType = ?, RecordType = ?, MonthDay = ?, FeastName = ? WHERE OAID = ?",
                  {rq["DayType"], rq["RecordType"], twoDigits(rq["Month"]) + twoDigits(rq["Day"]), rq["FeastName"],
                   key});
            }});
  writeEditorHead(ctx, "万年历---纪念日维护", kChecksScript);
  showcontent(ctx, listedRows(ctx, keeper), keeper, editKey);
  ctx.response.write("</body></html>\n");
}

}  // namespace lumora::desk::calendar
