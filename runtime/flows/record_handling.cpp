// The handlers' form, save and history of a record's flow.
#include "runtime/flows/record_handling.h"

#include <map>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/output/editor/editor.h"
#include "runtime/output/picture_listing.h"
#include "runtime/output/record_sheet.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"

namespace lumora::runtime::flows::record_handling {
namespace {

// Renders the form in which a handler edits their record at a work point, stores its post, and
// lists the records already passed on. The form and the save find the handler's record by the same
// three values: record number, user name and point key. The save runs its checks first, then does
// the database work in one step and settles the files after the commit. Its ContinueNext flag
// links it to the history, which reads just the rows where that flag is '1'. Table and column
// names come from the HandlingRecords constants and are joined into the SQL text, while posted
// values are bound as parameters.
std::string n(std::string_view s) { return std::string(s); }

// One click posts the form once: the first passing check marks it sent.
constexpr std::string_view kCheck = R"HTML(<script language="javascript">
var posted = false;
function check(op)
{
  var f = document.form1;
  if (posted) return false;
  f.operate.value = op;
  f.ODContent.value = frames.message.document.body.innerHTML;
  if (f.ODContent.value.length == 0) {
    alert(emptyText);
    return false;
  }
  if (!checkAttachments(f)) return false;
  posted = true;
  document.getElementById("wait1").style.display = "";
  document.getElementById("a1").style.display = "none";
  return true;
}
function passOn()
{
  if (check("1")) document.form1.submit();
}
</script>
)HTML";

// The two buttons reach the check by different routes. btnNext is a plain button, so passOn() runs
// check("1") and then submits by script. btnOK is a real submit button, so the form's onsubmit
// runs check('0').
constexpr std::string_view kButtons =
    "<input type=\"button\" name=\"btnNext\" id=\"btnNext\" value=\"执行下一流程\" class=\"buttons02\""
    " title=\"保存当前的工作，继续执行下一流程\" onclick=\"passOn()\">&nbsp;&nbsp;<input type=\"submit\" name=\"btnOK\""
    " id=\"btnOK\" value=\" 保存当前工作 \" class=\"buttons02\" title=\"保存当前的工作，不继续下一流程\">";

// The stored column holds one letter.
std::string priority(const Value& posted) {
  // Anything but an exact "A" or "B" is stored as "C", so an empty text or a lower-case "a" also
  // ends up as the normal degree.
  const std::string p = posted.toText();
  return p == "A" || p == "B" ? p : "C";
}

// The first record of the record, handler and point is rewritten; without
// one a record is added. Returns its key.
Value saveRecord(PageContext& ctx, UpLoadClass& up, const HandlingRecords& r, const Value& number,
                 const std::string& user, long long at, bool passOn) {
  const record_flow::FlowTables& t = r.flow;
  // The order here must match the column list and the SET list below, since the values are bound
  // by position. The note is cut to 50 and the subject to 255 before they are stored.
  const std::vector<Value> values{number,
                                  Value(vb::left(up.Form(r.idea).toText(), 50)),
                                  Value(vb::left(up.Form("ODSubject").toText(), 255)),
                                  up.Form("ODContent"),
                                  Value(user),
                                  Value(priority(up.Form("ImpDegree"))),
                                  Value(passOn ? "1" : "0"),
                                  Value(at),
                                  Value(ctx.now())};
  // Ordering by key makes the choice repeatable: if several rows match, the lowest key is taken,
  // which is also the row writeHandlingForm shows.
  const db::Recordset found = ctx.db().query("SELECT " + n(t.key) + " AS RecordKey FROM " + n(t.accepts) + " WHERE " +
                                                 n(t.number) + " = ? AND Acceptor = ? AND CurrentStag = ? ORDER BY " +
                                                 n(t.key),
                                             {number, Value(user), Value(at)});
  const std::string columns = n(t.number) + ", " + n(r.idea) +
                              ", ODSubject, ODContent, Acceptor, ImpDegree, ContinueNext, CurrentStag, ODDate";
  // The nine values fill the nine placeholders of the insert. The new row's key is handed back
  // because the attachments and the picture list are stored under it.
  if (found.eof()) {
    ctx.db().execute("INSERT INTO " + n(t.accepts) + " (" + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
    return ctx.db().lastInsertId(t.accepts);
  }
  // The update takes the same nine values plus the row key as a tenth for its WHERE. ContinueNext
  // is rewritten too, so a plain save after a pass-on at the same point sets it back to "0" and
  // the record leaves the history.
  std::vector<Value> update = values;
  update.push_back(found["RecordKey"]);
  ctx.db().execute("UPDATE " + n(t.accepts) + " SET " + n(t.number) + " = ?, " + n(r.idea) +
                       " = ?, ODSubject = ?, ODContent = ?, Acceptor = ?, ImpDegree = ?, ContinueNext = ?,"
                       " CurrentStag = ?, ODDate = ? WHERE " + n(t.key) + " = ?",
                   update);
  return found["RecordKey"];
}

// A degree other than A, B or C gives an empty string, so the cell is written without label or
// picture.
std::string priorityCell(const std::string& degree, std::string_view assets) {
  const auto picture = [&](const char* src, const char* alt) {
    return "优先级：<img src=\"" + n(assets) + src + "\" alt=\"" + alt + "\">";
  };
  if (degree == "C") return picture("images/normal.GIF", "普通");
  if (degree == "B") return picture("images/limportant.GIF", "重要");
  if (degree == "A") return picture("images/important.GIF", "首要");
  return {};
}

using Rows = std::vector<db::Row>;

// The records passed on, by point key, in key order, with the handler's name.
std::map<long long, Rows> passedRecords(db::Connection& conn, const HandlingRecords& r, const Value& number) {
  // The left join keeps a record whose handler has no row in ZQ_UserInfor; its TureName is then
  // null. Rows arrive in key order and are appended, so each point's list keeps that order.
  const record_flow::FlowTables& t = r.flow;
  std::map<long long, Rows> records;
  for (const auto& row : conn.query("SELECT a." + n(t.key) + " AS RecordKey, a.CurrentStag, a.ODSubject, a.ODContent, a." +
                                        n(r.idea) + " AS Idea, a.ImpDegree, a.Acceptor, a.ODDate, u.TureName FROM " +
                                        n(t.accepts) + " a LEFT JOIN ZQ_UserInfor u ON u.UserName = a.Acceptor WHERE a." +
                                        n(t.number) + " = ? AND a.ContinueNext = '1' ORDER BY a." + n(t.key),
                                    {number}))
    records[row["CurrentStag"].toInt64()].push_back(row);
  return records;
}

// The files of every record passed on, by record key, in serial order.
std::map<long long, Rows> filesOf(db::Connection& conn, const HandlingRecords& r, const Value& number) {
  // One query fetches the files for the whole history, so writeHistory needs no query per record.
  // Module and SendOrAccept are matched as well as the key, because XingWenID alone does not tell
  // which kind of record a file belongs to.
  const record_flow::FlowTables& t = r.flow;
  std::map<long long, Rows> files;
  for (const auto& row : conn.query("SELECT f.XingWenID, f.FileName, f.FileTitle FROM OA_XingWenAttach f JOIN " +
                                        n(t.accepts) + " a ON a." + n(t.key) + " = f.XingWenID WHERE a." + n(t.number) +
                                        " = ? AND a.ContinueNext = '1' AND f.Module = ? AND f.SendOrAccept = ?"
                                        " ORDER BY f.XingWenID, f.SerialNumber, f.OAID",
                                    {number, n(r.files.module), n(r.files.letter)}))
    files[row["XingWenID"].toInt64()].push_back(row);
  return files;
}

// Writes one record as rows of the history table that writeHistory has opened. The suffix ends the
// element ids, so the fold links and the hidden text box belong to this record.
void writeRecord(PageContext& ctx, const HistoryPage& page, const db::Row& rec, const std::string& stage,
                 const std::string& suffix, const Rows& files, bool framed) {
  // This id must be the same in the two links and on the table they fold. The table is written
  // without a display style, so a record starts unfolded.
  const std::string body = "trReqHistory" + suffix;
  const std::string assets(page.assets);
  auto& out = ctx.response;
  out.write("<tr><td bgcolor=\"#BFBFBF\">&nbsp;工作点：" + html::text(stage) + "&nbsp;&nbsp;主题：" +
            html::richText(ctx.request, rec["ODSubject"].toText()) + "</td></tr>\n");
  out.write("<tr><td bgcolor=\"#F5F5F5\" valign=\"top\"><table width=\"100%\" border=\"0\">\n");
  out.write("<tr><td width=\"40%\" colspan=\"2\">" + priorityCell(rec["ImpDegree"].toText(), assets) + "</td></tr>\n");
  out.write("<tr><td colspan=\"2\"><hr size=\"1\" noshade></td></tr>\n");
  const std::string copy = page.copyBox && framed ? "<img src=\"" + assets +
                                                        "images/copy.gif\" alt=\"将正文复制到剪贴板\" style=\"cursor:pointer\""
                                                        " onclick=\"tavikcopy(" + suffix + ")\">"
                                                  : std::string();
  out.write("<tr><td colspan=\"2\" align=\"center\"><table width=\"95%\" bgcolor=\"Gainsboro\"><tr><td>"
            "<font color=\"red\">" + n(page.textLabel) + "</font>" + (page.copyBox ? "<!--" + copy + "-->" : "") +
            "</td><td align=\"right\"><a href=\"#\" onclick=\"document.getElementById('" + body +
            "').style.display='none';return false;\">最小化</a>&nbsp;<a href=\"#\" onclick=\"document.getElementById('" +
            body + "').style.display='';return false;\">显示</a></td></tr></table>\n");
  out.write("<table width=\"95%\" name=\"" + body + "\" id=\"" + body + "\">\n");
  // The hidden box carries the text through html::text, while the visible cell below shows the
  // same column through html::richText.
  const std::string box = page.copyBox ? "<textarea id=\"docContent" + suffix + "\" name=\"docContent" + suffix +
                                             "\" rows=\"2\" cols=\"20\" style=\"display:none\">" +
                                             html::text(rec["ODContent"]) + "</textarea>"
                                       : std::string();
  out.write("<tr><td bgcolor=\"#FFFFFF\">" + html::richText(ctx.request, rec["ODContent"].toText()) + box +
            "</td></tr>\n");
  out.write("<tr><td bgcolor=\"#F5F5F5\"><font color=\"red\">" + n(page.ideaLabel) + "</font></td></tr>\n");
  out.write("<tr><td bgcolor=\"#FFFFFF\">" + displaytext(ctx, rec["Idea"]).toText() + "</td></tr>\n");
  std::string list;
  int k = 0;
  // Files are numbered from 1 within the record. The path is escaped first as a script string and
  // then as an attribute; the browser undoes these in reverse order, so the two calls must stay
  // nested this way.
  for (const db::Row& f : files)
    list += "<br>附件" + std::to_string(++k) + "：<span style=\"cursor:pointer\" onclick=\"" +
            html::attr("openWin('" + js::str(assets + "file/" + f["FileName"].toText()) + "')") + "\">" +
            html::text(f["FileTitle"]) + "</span>";
  out.write("<tr><td bgcolor=\"#FFFFFF\">" + list + "</td></tr>\n</table></td></tr>\n");
  // The link carries the login name from Acceptor, encoded for a query, while the visible text is
  // TureName from the joined user row.
  const std::string person =
      page.personLink ? "<a href=\"" + html::attr(assets + "PeopleInforDis.asp?UserName=" + url::param(rec["Acceptor"])) +
                            "\">" + html::text(rec["TureName"]) + "</a>"
                      : html::text(rec["TureName"]);
  out.write("<tr><td width=\"30%\" colspan=\"2\">&nbsp;" + n(page.personLabel) + person +
            "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td><td width=\"70%\" align=\"right\"><font size=\"2\">&nbsp;&nbsp; 时间：" +
            html::text(rec["ODDate"]) + "</font></td></tr>\n");
  out.write("<tr><td height=\"7\" colspan=\"2\"></td></tr>\n</table></td></tr>\n");
}

}  // namespace

void writeHandlingForm(PageContext& ctx, const HandlingRecords& records, const HandlingForm& form,
                       const Value& number, const std::string& subject, const std::string& content, const Value& stag) {
  const record_flow::FlowTables& t = records.flow;
  const std::string user = ctx.session.get("UserName").toText();
  // Stays blank unless the handler already has a record at this point; the attachment rows at the
  // end of the form depend on it.
  Value key;
  std::string ownSubject, text = content, idea;
  // The same search and order as in saveRecord, so the form shows the row that the save will
  // rewrite. A change to one needs the same change in the other.
  const db::Recordset own = ctx.db().query("SELECT " + n(t.key) + " AS RecordKey, ODSubject, ODContent, " +
                                               n(records.idea) + " AS Idea FROM " + n(t.accepts) + " WHERE " +
                                               n(t.number) + " = ? AND Acceptor = ? AND CurrentStag = ? ORDER BY " +
                                               n(t.key),
                                           {number, Value(user), stag});
  if (!own.eof()) {
    key = own["RecordKey"];
    ownSubject = own["ODSubject"].toText();
    text = own["ODContent"].toText();
    idea = own["Idea"].toText();
  }
  auto& out = ctx.response;
  out.write(form.head);
  out.write(kAttachmentScript);
  std::string check(kCheck);
  // Puts the module's alert text, as a quoted script string, in place of the first "emptyText" in
  // the script; 9 is the length of that word. If the word were renamed in kCheck, find would
  // return npos and replace would throw std::out_of_range.
  check.replace(check.find("emptyText"), 9, "\"" + js::str(form.emptyText) + "\"");
  out.write(check);
  out.write("</head>\n<body marginheight=\"25\" marginwidth=\"0\" topmargin=\"10\" leftmargin=\"0\">\n");
  out.write(kSendingLayer);
  out.write("<div id=\"a1\" align=\"center\">\n");
  // Submitting by script does not fire onsubmit, so passOn() calls the check itself and "operate"
  // keeps its "1". The multipart encoding is needed for the posted files.
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"" + n(form.action) +
            "\" enctype=\"multipart/form-data\" onsubmit=\"return check('0')\">\n");
  // The field is named after the number column, and saveHandling reads it back by the same
  // t.number.
  out.write("<input type=\"hidden\" name=\"" + n(t.number) + "\" id=\"" + n(t.number) + "\" value=\"" +
            html::attr(number) + "\">\n");
  out.write("<input type=\"hidden\" name=\"operate\" value=\"\">\n");
  out.write("<input type=\"hidden\" name=\"CurrentStag\" value=\"" + html::attr(stag) + "\">\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#F5F5F5\">\n");
  out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">\n");
  out.write("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;&nbsp;" +
            html::text(n(form.title) + number.toText() + n(form.numberLabel) + subject + " 】") +
            "</font></td></tr>\n<tr><td>\n");
  out.write("<table width=\"100%\" border=\"0\">\n");
  out.write("<tr><td width=\"115\">优先级</td><td width=\"495\"><input type=\"radio\" name=\"ImpDegree\" value=\"A\">"
            "<font color=\"red\">！</font>非常紧急&nbsp;&nbsp;&nbsp;<input type=\"radio\" name=\"ImpDegree\" value=\"B\">"
            "<font color=\"blue\">！</font>紧急&nbsp;&nbsp;&nbsp;<input type=\"radio\" name=\"ImpDegree\" value=\"C\" checked>"
            "一般</td></tr>\n");
  // The value comes from the handler's own record alone, so a first visit shows an empty subject,
  // even though the text below starts with the record's content.
  out.write("<tr><td width=\"115\">" + n(form.subjectLabel) + "<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"ODSubject\" id=\"ODSubject\" class=\"longtext\" size=\"50\" maxlength=\"25\""
            " value=\"" + html::attr(ownSubject) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\">" + n(form.textLabel) + "<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  writeEditorBlock(ctx, {text, "ODContent", 550, form.editorHeight});
  out.write("</td></tr>\n");
  const std::string hint = "<font color=\"gray\">最多允许填写100个字符，即50个汉字。</font>";
  // The box is named after the note column because saveRecord reads the post by records.idea.
  const std::string box = "<textarea name=\"" + n(records.idea) + "\" id=\"" + n(records.idea) + "\" rows=\"2\" cols=\"" +
                          std::to_string(form.ideaColumns) + "\">" + html::text(idea) + "</textarea>";
  if (form.ideaAcross)
    out.write("<tr><td colspan=\"2\">" + n(form.ideaLabel) + hint + "<br>" + box + "</td></tr>\n");
  else
    out.write("<tr><td width=\"115\">" + n(form.ideaLabel) + "</td><td>" + hint + "</td></tr>\n<tr><td width=\"115\"></td><td>" +
              box + "</td></tr>\n");
  // Files hang on the key of a stored record, so before the first save there are none to list.
  if (!key.isBlank()) writeAttachmentRows(ctx, records.files, key, true, form.fileFolder);
  out.write(attachmentFormTail(kButtons));
}

SaveOutcome saveHandling(PageContext& ctx, UpLoadClass& up, const HandlingRecords& records) {
  const record_flow::FlowTables& t = records.flow;
  const std::string user = ctx.session.get("UserName").toText();
  // Looks the posted number up and goes on with the stored value, so the later statements do not
  // depend on how the post spelled it.
  const db::Recordset row = ctx.db().query("SELECT " + n(t.number) + " AS Number FROM " + n(t.records) + " WHERE " +
                                               n(t.number) + " = ?",
                                           {up.Form(t.number)});
  if (row.eof() || !up.FormItem) return SaveOutcome::Ignored;
  const Value number = row["Number"];
  // Only a handler of the point the record stands at saves anything.
  const std::optional<record_flow::WorkPoint> point = record_flow::currentPoint(ctx.db(), t, number);
  // This test comes before the stale test, which decides the outcome for an old form. Say the
  // record moved from point 7 to 9 and a form for 7 is posted: a handler of 9 gets Stale, anyone
  // else gets Ignored.
  if (!point || !record_flow::isHandler(*point, user)) return SaveOutcome::Ignored;
  if (record_flow::postedPoint(up.Form("CurrentStag")) != point->key) return SaveOutcome::Stale;
  // The pointer is dereferenced without a test, so a HandlingRecords given to this function must
  // have its pictures set; its default is null. Both constants in the header set it.
  const PictureDraft pictures =
      readPictures(ctx, *records.pictures, {up.Form("ODContent").toText()}, up.Form("ContentPicture").toText());
  stagePostedFiles();  // no file is written inside the step's transaction
  // Declared outside the try block so that the catch can undo the file work and the commit below
  // it can finish it.
  FileChanges files;
  try {
    // The point is checked again inside the step, because another handler may have moved the
    // record since the check above. Returning here leaves nothing to clean up: no row has been
    // written and the file list is still empty.
    auto step = record_flow::stepAt(ctx.db(), t, number, point->key);
    if (!step.isCurrent()) return SaveOutcome::Stale;
    const bool passOn = up.Form("operate").toText() == "1";
    // Must come first in the step: a new record gets its key from this insert, and the attachment
    // and picture calls need that key.
    const Value key = saveRecord(ctx, up, records, number, user, point->key, passOn);
    removeTickedAttachments(ctx, up, records.files, key, files);
    storePostedAttachments(ctx, up, records.files, key, files);
    listPictures(ctx, key, pictures);
    // Runs after the record is stored with ContinueNext "1" and before the commit, so the pass-on
    // and any move of the flow take effect together or not at all.
    if (passOn) record_flow::advanceWhenPassed(ctx.db(), t, step, number, *point, records.idle);
    step.commit();
  } catch (...) {
    // The commit is inside the try block, so a failed commit also discards the files. The
    // exception is thrown on, so the caller never takes a failure for one of the outcomes.
    discardFiles(ctx, files);
    throw;
  }
  // Reached only once the database has accepted the step, since files cannot be rolled back with
  // it.
  commitFiles(ctx, files);
  return SaveOutcome::Saved;
}

void writeHistory(PageContext& ctx, const HandlingRecords& records, const HistoryPage& page, const Value& number,
                  bool allowed) {
  const record_flow::FlowTables& t = records.flow;
  const bool framed = !ctx.request["none"].isBlank();
  auto& out = ctx.response;
  out.write(page.head);
  out.write("<table align=\"center\" width=\"100%\" border=\"1\" class=\"ISSUETBL\" bordercolorlight=\"#054B92\""
            " style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n");
  out.write("<tr><td height=\"20\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">&nbsp;" + n(page.numberLabel) +
            html::text(number) + "</font></td></tr>\n");
  // Counts the records written, not the points, so a flow whose points have no passed record still
  // gets the noneText box.
  long long shown = 0;
  if (allowed) {
    // The left join keeps a point whose stage row is gone, with a null StagName that is replaced
    // by unknownStage below. The key breaks ties between equal order numbers.
    const db::Recordset points = ctx.db().query("SELECT s." + n(t.key) + " AS PointKey, w.StagName FROM " + n(t.points) +
                                                    " s LEFT JOIN " + n(records.stages.table) + " w ON w." + n(records.stages.key) +
                                                    " = s.WorkStag WHERE s." + n(t.number) +
                                                    " = ? ORDER BY s.OrderNumber, s." + n(t.key),
                                                {number});
    // Both maps are filled before the loop and looked up by key, so the number of queries stays
    // the same however long the flow is. A record whose CurrentStag matches none of the points
    // listed is not shown.
    const auto passed = passedRecords(ctx.db(), records, number);
    const auto files = filesOf(ctx.db(), records, number);
    long long p = 0;
    for (const auto& point : points) {
      // Counted before the skip below, so the number is the point's position in the flow,
      // including points without records.
      ++p;
      const auto at = passed.find(point["PointKey"].toInt64());
      if (at == passed.end()) continue;
      const std::string stage = point["StagName"].isNull() ? n(page.unknownStage) : point["StagName"].toText();
      long long k = 0;
      for (const db::Row& rec : at->second) {
        const auto own = files.find(rec["RecordKey"].toInt64());
        // The suffix joins point and record number as text: the second record of the third point
        // gets "32" and the id trReqHistory32. A record without files gets an empty list.
        writeRecord(ctx, page, rec, stage, std::to_string(p) + std::to_string(++k),
                    own == files.end() ? Rows{} : own->second, framed);
        ++shown;
      }
    }
  }
  // Covers three cases alike: the caller did not allow the history, the flow has no points, or
  // nothing was passed on yet.
  if (shown == 0)
    out.write("<tr><td><table align=\"center\" width=\"306\" cellspacing=\"1\" cellpadding=\"4\" bgcolor=\"#336699\""
              " height=\"100\"><tr><td bgcolor=\"#F5F5F5\" class=\"main1\" width=\"292\" height=\"53\"><p align=\"center\">" +
              n(page.noneText) + "</p></td></tr></table></td></tr>\n");
  out.write("</table>\n");
  if (!framed)
    out.write("<table align=\"center\" width=\"90%\"><tr><td align=\"center\"><input type=\"button\" name=\"B1\""
              " value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\"></td></tr></table>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::runtime::flows::record_handling
