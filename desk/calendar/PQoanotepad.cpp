// The notepad: deletes or saves the note a request carries, then shows the
// user's notes as small windows, four to a row, in the order asked for.
#include "desk/calendar/pages.h"

#include "desk/calendar/notepad_script.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::calendar {
namespace {

// Applies the change a request carries, then reads the user's notes and turns each into a script
// statement that opens a small window. Deleting and saving come before the query, so the windows
// show the result, and a request that carries both does both in that order. The sort key picks one
// fixed entry, which supplies the ORDER BY text as well as the toolbar button shown as active.
struct SortChoice {
  std::string_view key, orderBy, button;
};
// The orderBy text is joined into the SQL, so it comes from this table and the request's own text
// is just compared with the keys. OAID as second column keeps notes with equal dates in a steady
// order. Each button value must be an id from kButtons, as the closing script uses it as an
// element.
constexpr SortChoice kSorts[] = {
    {"timedown", "CreateDate DESC, OAID DESC", "tbltimedownButton"},
    {"timeup", "CreateDate, OAID", "tbltimeupButton"},
    {"up", "UpdateDate, OAID", "tblupButton"},
};
// Serves "down", which is not listed in kSorts, and likewise a missing or unknown key.
constexpr SortChoice kDefaultSort{"down", "UpdateDate DESC, OAID DESC", "tbldownButton"};

struct ToolButton {
  std::string_view id, key, tip, sign, label;
};
// The id becomes the table's HTML id and the key goes to BtnClick; the four sort keys have to
// match those of the sort choices.
constexpr ToolButton kButtons[] = {
    {"tblnewButton", "new", "新建文档", "※", "新建"},
    {"tbldownButton", "down", "最近更新时间降序排列", "↓", "更新时间降序"},
    {"tblupButton", "up", "最近更新时间升序排列", "↑", "更新时间升序"},
    {"tbltimedownButton", "timedown", "创建时间降序排列", "↓", "创建时间降序"},
    {"tbltimeupButton", "timeup", "创建时间升序排列", "↑", "创建时间升序"},
};

// The request's OAID is four leading characters followed by the number: "abcd12" means note 12, as
// mid counts from 1. The user name in the WHERE clause keeps the deletion to the user's own notes.
void deleteNote(runtime::PageContext& ctx) {
  const std::string id = ctx.request["OAID"].toText();
  // Fewer than four characters fails as the key's cut would.
  if (vb::len(id) < 4) throw VbError(vberr::kInvalidCall, "无效的过程调用或参数");
  // A rest that gives no key leaves the notes as they are, and the page goes on to list them.
  const std::optional<long long> key = whole::read(vb::mid(id, 5), whole::kKey);
  if (!key) return;
  ctx.db().execute("DELETE FROM OA_NotePad WHERE OAID = ? AND UserName = ?", {*key, ctx.session.get("UserName")});
}

// A numeric OAID updates that note; without one a new note is added. The value is read whole here,
// without the four-character cut of deleteNote.
void saveNote(runtime::PageContext& ctx) {
  const Value user = ctx.session.get("UserName");
  // One reading of the clock serves both columns, so a new note has equal creation and update
  // dates.
  const Value now(ctx.now());
  if (const auto key = ctx.request.number("OAID")) {
    const long long changed = ctx.db().execute(
        "UPDATE OA_NotePad SET Content = ?, FileName = ?, UpdateDate = ? WHERE OAID = ? AND UserName = ?",
        {ctx.request["Content"], ctx.request["FileName"], now, *key, user});
    // No row changed means the key names none of this user's notes, for instance one deleted in
    // another window. The user is told, and no new note is made from the text.
    if (changed == 0) {
      ctx.conn.reset();
      runtime::messageBoxNone(ctx, 0, "对不起，您修改的文档已经不存在！");
      runtime::endPage();
    }
    return;
  }
  ctx.db().execute(
      "INSERT INTO OA_NotePad (UserName, Content, FileName, CreateDate, UpdateDate) VALUES (?, ?, ?, ?, ?)",
      {user, ctx.request["Content"], ctx.request["FileName"], now, now});
}

// A missing date gives an empty text, so the tip keeps its label with nothing after it.
std::string dateText(const Value& v) { return v.isNull() || v.isEmpty() ? "" : vb::formatGeneral(v.toDate()); }

}  // namespace

void PQoanotepad::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (ctx.request["operate"].toText() == "delete") deleteNote(ctx);
  if (ctx.request["SaveFile"].toText() == "true") saveNote(ctx);

  const std::string sortKey = ctx.request["sort"].toText();
  SortChoice sort = kDefaultSort;
  for (const SortChoice& s : kSorts)
    if (s.key == sortKey) sort = s;

  std::string windows;
  // Both counters begin at 1. Note 6 gets column 2 and row 2, hence left 15 + 155 = 170 and top 40
  // + 180 = 220.
  long long position = 0, row = 1;
  for (const auto& note : ctx.db().query("SELECT OAID, FileName, CreateDate, UpdateDate FROM OA_NotePad"
                                         " WHERE UserName = ? ORDER BY " + std::string(sort.orderBy),
                                         {ctx.session.get("UserName")})) {
    ++position;
    const long long column = position % 4 == 0 ? 4 : position % 4;
    const std::string name = note["FileName"].toText();
    const std::string title = vb::len(name) <= 5 ? name : vb::mid(name, 1, 5) + "...";
    const std::string tip = "文件名称:" + name + "\n创建时间:" + dateText(note["CreateDate"]) + "\n最近更新时间:" +
                            dateText(note["UpdateDate"]);
    windows += "  a" + std::to_string(position) + " = new xWin(\"" + js::str(note["OAID"]) + "\", 150, 160, " +
               std::to_string(15 + 155 * (column - 1)) + ", " + std::to_string(40 + 180 * (row - 1)) + ", \"" +
               js::str(title) + "\", \"" + js::str(tip) + "\");\n";
    // The row moves on after the fourth note is placed, so note 4 is still in row 1 and note 5
    // opens row 2.
    if (column == 4) ++row;
  }

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title>便纸条</title>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n");
  out.write(runtime::pickerScriptTag());
  out.write(kNotepadToolbarScript);
  out.write(kNoteWindowScript);
  // The windows are created on load, when the document's body exists.
  out.write("<script language=\"javascript\">\nfunction initialize()\n{\n" + windows +
            "}\nwindow.onload = initialize;\n</script>\n</head>\n");
  out.write("<body topmargin=\"0\" leftmargin=\"0\" onselectstart=\"return false\" background=\"images/bg.gif\">\n"
            "<table id=\"tblCoolbar\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
            "onselectstart=\"return false\">\n<tr valign=\"middle\">\n<td width=\"20\">&nbsp;</td>\n");
  for (const ToolButton& b : kButtons) {
    const std::string tip(b.tip);
    out.write("<td><table id=\"" + std::string(b.id) + "\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" title=\"" +
              tip + "\" onclick=\"BtnClick('" + std::string(b.key) +
              "')\" onmouseover=\"button_over(this, event)\" onmouseout=\"button_out(this, event)\" "
              "onmousedown=\"button_down(this)\" onmouseup=\"button_up(this)\">"
              "<tr valign=\"middle\"><td nowrap><span title=\"" + tip + "\">" + std::string(b.sign) + "</span>&nbsp;" +
              std::string(b.label) + "</td></tr></table></td>\n");
  }
  out.write("<td width=\"100%\"></td>\n</tr>\n</table>\n"
            "<form name=\"formsave\" id=\"formsave\" method=\"post\">\n"
            "<input type=\"hidden\" name=\"filename\" value=\"\">\n"
            "<input type=\"hidden\" name=\"SaveFile\" value=\"true\">\n"
            "<input type=\"hidden\" name=\"OAID\" value=\"\">\n"
            "<input type=\"hidden\" name=\"content\" value=\"\">\n</form>\n");
  // The button's id is used as a script variable, which browsers provide for elements with an id.
  // The script must therefore follow the toolbar in the page.
  const std::string active(sort.button);
  out.write("<script language=\"javascript\">\nbutton_over(" + active + ");\nbutton_up(" + active + ");\nbutton_out(" +
            active + ");\n</script>\n</body>\n</html>\n");
}

}  // namespace lumora::desk::calendar
