// The meeting library.
#include "meetings/meeting_library.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::meetings {
namespace {

namespace search = runtime::search;

// Gives the meeting pages their shared helpers: time and priority texts, request keys, participant
// lists, stored file names, lookups of answers, names and files, and the save of a meeting with
// its pictures. A list page can gather its keys with keysOf and hand them to the lookups, which
// query in chunks and answer from memory, so there is no query per row. Two operations expect
// other users to write at the same time: setMeetingFlag and saveMeetingWithPictures both detect a
// change made since their read and start again, a limited number of times.
std::string joined(const db::Row& m, const char* y, const char* mo, const char* d, const char* h, const char* mi) {
  std::string out;
  out.reserve(24);  // a list writes one per row, so the text is built in place
  out += m[y].toText();
  out += '.';
  out += m[mo].toText();
  out += '.';
  out += m[d].toText();
  out += ' ';
  out += m[h].toText();
  out += ':';
  out += m[mi].toText();
  return out;
}

// "IN (?, ?, ...)" over the keys, in chunks the engines bind comfortably.
template <class F>
void inChunks(const std::vector<long long>& keys, F&& run) {
  // 1200 keys run as 500, 500 and 200. An empty list runs nothing, so "IN ()" is never sent.
  constexpr std::size_t kChunk = 500;
  for (std::size_t at = 0; at < keys.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, keys.size() - at);
    std::string marks;
    std::vector<Value> params;
    for (std::size_t i = 0; i < n; ++i) {
      marks += i == 0 ? "?" : ", ?";
      params.emplace_back(keys[at + i]);
    }
    run("(" + marks + ")", params);
  }
}

// Notice and minutes files share one table and are told apart by the Type mark; the letter only
// enters the stored file name.
runtime::AttachmentTable meetingTable(std::string type, std::string letter) {
  runtime::AttachmentTable t;
  t.table = "OA_MeetingRegAttachments";
  t.ownerColumn = "MeetingID";
  t.marks = {{"Type", std::move(type)}};
  t.ownerTable = "OA_MeetingReg";
  t.ownerKey = "OAID";
  t.titleLength = 255;
  // The letter is captured by copy because the function outlives this call inside the returned
  // table.
  t.storedName = [letter](long long key, long long serial, std::string_view ext) {
    return storedFileName(letter, key, serial, ext);
  };
  return t;
}

}  // namespace

// The layer starts hidden. sendForm in kEditorSendScript shows it by the id wait1, so the two must
// keep the same id.
const std::string_view kWaitLayer = R"HTML(<div id="wait1" name="wait1" style=" LEFT: 5px; POSITION: absolute; RIGHT: 10px; TOP: 0px; WIDTH: 136px; Z-INDEX: 103;display:none;" height="100%">
<table border="0" cellPadding="1" cellSpacing="1" style="HEIGHT: 363px; WIDTH: 546px" width="75%">
<tr><td>
<p align="center"><font color="red">系统正在执行操作，请稍候... </font></p>
<p align="center"><font color="blue">Going 
...</font></p>
</td></tr>
</table>
</div>
)HTML";

// Blank input means no key, and anything else is left to wholeNumber. meetingKey differs in
// returning empty for text that is no whole number.
std::optional<long long> requestKey(const Value& v) {
  if (v.isBlank()) return std::nullopt;
  return runtime::wholeNumber(v);
}

// Stops inside the head element, so a page can add its own scripts after it and has to close the
// head itself.
const std::string_view kListHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)HTML";

// Holds bare script without tags, so it belongs inside a script element. The page must supply
// isselected and a form named searchform with a dellist field.
const std::string_view kTickedDeleteScript = R"HTML(function clickdelete()
{
  isselected();
  if (document.searchform.dellist.value == "") { alert("没有选择删除项"); return; }
  if (confirm("确实要删除选中记录吗？")) window.location.href = "MulMeetingDel.asp?dellist=" + document.searchform.dellist.value;
}
)HTML";

// attachmentsReady pairs a file field with its title by what follows the first six characters of
// the field's name: a rest of "3" leads to AttachTitle3. sendForm checks nothing itself and needs
// elements with the ids wait1 and a1.
const std::string_view kEditorSendScript = R"HTML(function attachmentsReady(f)
{
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type != "file") continue;
    if (e.value.replace(/^\s+|\s+$/g, "") == "") { alert("请选择附件！"); e.focus(); return false; }
    var t = document.getElementById("AttachTitle" + e.name.substring(6));
    if (t != null && t.value.replace(/^\s+|\s+$/g, "") == "") { alert("请填写附件标题"); t.focus(); return false; }
  }
  return true;
}
function sendForm(f)
{
  document.getElementById("wait1").style.display = "";
  document.getElementById("a1").style.display = "none";
  f.submit();
  return true;
}
)HTML";

// Reads a key without raising an error: 12 and 12.0 both give 12, while 12.5, null and non-numeric
// text give no key.
std::optional<long long> meetingKey(const Value& v) {
  if (v.isNull()) return std::nullopt;
  // An integer is returned directly, so it neither passes through a double nor meets the limit
  // below.
  if (v.kind() == Value::Kind::Int) return v.toInt64();
  if (!vb::isNumeric(v)) return std::nullopt;
  const double d = v.toDouble();
  // The limit lies just under 2 to the power 53, up to which a double holds every whole number
  // exactly. It also keeps the cast below within range.
  if (std::floor(d) != d || std::fabs(d) >= 9.0e15) return std::nullopt;
  return static_cast<long long>(d);
}

// The parts appear as stored, with no zeros added: 2024, 3, 5, 9 and 0 give "2024.3.5 9:0".
std::string startText(const db::Row& m) { return joined(m, "SYear", "SMonth", "SDay", "SHour", "SMinute"); }
std::string endText(const db::Row& m) { return joined(m, "EYear", "EMonth", "EDay", "EHour", "EMinute"); }
std::string listTime(const db::Row& m) {
  std::string out = startText(m);
  out += "—";
  out += endText(m);
  return out;
}
// Unlike listTime, this puts a space on each side of the dash.
std::string displayTime(const db::Row& m) { return startText(m) + " — " + endText(m); }

// Only the capitals A, B and C have an image; any other degree gives empty text. The caller's
// choice sets both the alt text and the wrapping: "B" is a bare image with 紧急 for a list, and an
// image in a left-aligned paragraph with 重要 for a display.
std::string priorityImage(std::string_view degree, PriorityTexts texts) {
  const bool list = texts == PriorityTexts::List;
  const auto image = [&](const char* file, const char* listText, const char* displayText) {
    const std::string img = std::string("<img src=\"../images/") + file + "\" alt=\"" + (list ? listText : displayText) +
                            "\">";
    return list ? img : "<p align=\"left\">" + img + "</p>";
  };
  if (degree == "A") return image("important.GIF", "非常紧急", "首要");
  if (degree == "B") return image("limportant.GIF", "紧急", "重要");
  if (degree == "C") return image("normal.GIF", "一般", "普通");
  return {};
}

// One asterisk is taken off each end, so that "*a-0*b-1*" splits into "a-0" and "b-1" without
// empty items around them. The emptiness is tested again before back() because a lone "*" is
// already used up by the first step.
std::vector<std::string> statusItems(std::string_view list) {
  if (!list.empty() && list.front() == '*') list.remove_prefix(1);
  if (!list.empty() && list.back() == '*') list.remove_suffix(1);
  if (list.empty()) return {};
  return vb::split(list, "*");
}

// An item without a hyphen is returned whole, since find then gives npos and substr takes
// everything.
std::string itemAccount(std::string_view item) { return std::string(item.substr(0, item.find('-'))); }

// The whole participant list is one column, so two users marking their own items at once would
// overwrite each other. Each attempt therefore writes only if the list is still the text it read.
// False means that nothing was written: the meeting or its list is missing, or mark refused the
// account.
bool setMeetingFlag(db::Connection& db, long long meeting, std::string_view account, runtime::StatusField field) {
  constexpr int kAttempts = 50;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const db::Recordset rs = db.query("SELECT CanYuRen FROM OA_MeetingReg WHERE OAID = ?", {Value(meeting)});
    if (rs.eof() || rs["CanYuRen"].isNull()) return false;
    const std::string stored = rs["CanYuRen"].toText();
    runtime::RecipientList list(stored);
    if (!list.mark(account, field)) return false;
    // No updated row means the list changed, or the meeting went, after the SELECT. The next turn
    // reads again, and a deleted meeting then ends at the eof test.
    if (db.execute("UPDATE OA_MeetingReg SET CanYuRen = ? WHERE OAID = ? AND CanYuRen = ?",
                   {Value(list.text()), Value(meeting), Value(stored)}) > 0)
      return true;
  }
  // Reached only when fifty updates in a row matched nothing.
  throw db::DbError(db::kRowChanged, "The participant list kept changing; the flag is set on a later visit.");
}

// Letter M, meeting 12, serial 3 and "pdf" give "M-12-3.pdf". An extension that is empty, longer
// than ten characters or not purely alphanumeric is dropped but its dot stays: "M-12-3.".
std::string storedFileName(std::string_view letter, long long meeting, long long serial, std::string_view extension) {
  // Taking unsigned char matters: isalnum is undefined for the negative values a plain char can
  // have for non-ASCII bytes.
  const bool plain = !extension.empty() && extension.size() <= 10 &&
                     std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
  return std::string(letter) + "-" + std::to_string(meeting) + "-" + std::to_string(serial) + "." +
         (plain ? std::string(extension) : std::string());
}

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// Its files have Type "1" and names starting with "M-".
const runtime::AttachmentTable& noticeFiles() {
  static const runtime::AttachmentTable table = meetingTable("1", "M");
  return table;
}

// The counterpart for the minutes: Type "2" and names starting with "H-".
const runtime::AttachmentTable& minutesFiles() {
  static const runtime::AttachmentTable table = meetingTable("2", "H");
  return table;
}

// The number given to each delete box starts at 1 and follows the order of the stored files. The
// box carries the file name, meeting and serial that identify the file.
void writeStoredFileRows(runtime::PageContext& ctx, const runtime::AttachmentTable& kind, long long meeting) {
  std::size_t n = 0;
  for (const auto& a : runtime::storedAttachments(ctx.db(), kind, meeting)) {
    ctx.response.write(
        "<tr><td width=\"115\">" +
        runtime::deleteBox(++n,
                           {{"DelFile", a.fileName}, {"AttachOAID", std::to_string(meeting)},
                            {"SerialNumber", std::to_string(a.serial)}},
                           runtime::FieldIds::Named) +
        "</td><td align=\"left\"><script language=\"javascript\">\nfunction openWinAttach(url)\n{\n  window.open(url,"
        " \"\", \"directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,"
        "height=330\");\n}\n</script><a style=\"cursor:pointer;\" onclick=\"" +
        html::attr("openWinAttach('" + js::str("../file/" + a.fileName) + "')") + "\">" + html::text(a.title) +
        "</a></td></tr>\n");
  }
}

// Keeps the row order and any repeated keys; the rows must have an OAID column.
std::vector<long long> keysOf(const db::Recordset& rows) {
  std::vector<long long> keys;
  for (const auto& row : rows) keys.push_back(row["OAID"].toInt64());
  return keys;
}

// A meeting without files is simply absent from the set, which also merges the results of the
// chunks.
std::set<long long> meetingsWithFiles(db::Connection& db, const std::vector<long long>& meetings) {
  std::set<long long> out;
  inChunks(meetings, [&](const std::string& in, const std::vector<Value>& params) {
    for (const auto& row : db.query("SELECT DISTINCT MeetingID FROM OA_MeetingRegAttachments WHERE MeetingID IN " + in,
                                    params))
      out.insert(row["MeetingID"].toInt64());
  });
  return out;
}

// Starts from the participant table, so it needs no list of keys. A meeting whose EndDay equals
// endDay is included.
std::set<long long> attendedMeetingsWithFiles(db::Connection& db, std::string_view account, long long endDay) {
  std::set<long long> out;
  for (const auto& row : db.query("SELECT DISTINCT a.MeetingID FROM OA_MeetingParticipant p"
                                  " JOIN OA_MeetingRegAttachments a ON a.MeetingID = p.MeetingID"
                                  " WHERE p.Account = ? AND p.EndDay >= ?",
                                  {std::string(account), endDay}))
    out.insert(row["MeetingID"].toInt64());
  return out;
}

// Entries are stored under the meeting and the accountKey form of the user name. isAgree and
// feedDis search with the same pair, so a change to the key must be made in all of them.
Answers Answers::of(db::Connection& db, const std::vector<long long>& meetings) {
  Answers a;
  inChunks(meetings, [&](const std::string& in, const std::vector<Value>& params) {
    for (const auto& row : db.query(
             "SELECT MeetingID, Username, IsAgree, FeedDis FROM OA_MeetingFeedback WHERE MeetingID IN " + in, params))
      a.rows_.emplace(std::pair{row["MeetingID"].toInt64(), runtime::accountKey(row["Username"].toText())},
                      std::pair{row["IsAgree"].toText(), row["FeedDis"].toText()});
  });
  return a;
}

Answers Answers::ofAccount(db::Connection& db, const std::vector<long long>& meetings, std::string_view account) {
  Answers a;
  // The parameters are taken by value because the account is added to them. It must come last, as
  // its mark follows the IN list in the statement.
  inChunks(meetings, [&](const std::string& in, std::vector<Value> params) {
    params.emplace_back(std::string(account));
    for (const auto& row : db.query("SELECT MeetingID, Username, IsAgree, FeedDis FROM OA_MeetingFeedback"
                                    " WHERE MeetingID IN " + in + " AND " + runtime::accountIsSql("Username"),
                                    params))
      a.rows_.emplace(std::pair{row["MeetingID"].toInt64(), runtime::accountKey(row["Username"].toText())},
                      std::pair{row["IsAgree"].toText(), row["FeedDis"].toText()});
  });
  return a;
}

// The account is bound twice, once to find the meetings attended and once to pick the answers.
// Without the second test the join would bring in the other participants' answers too.
Answers Answers::ofAttendee(db::Connection& db, std::string_view account, long long endDay) {
  Answers a;
  for (const auto& row : db.query("SELECT f.MeetingID, f.Username, f.IsAgree, f.FeedDis FROM OA_MeetingParticipant p"
                                  " JOIN OA_MeetingFeedback f ON f.MeetingID = p.MeetingID"
                                  " WHERE p.Account = ? AND p.EndDay >= ? AND " + runtime::accountIsSql("f.Username"),
                                  {std::string(account), endDay, std::string(account)}))
    a.rows_.emplace(std::pair{row["MeetingID"].toInt64(), runtime::accountKey(row["Username"].toText())},
                    std::pair{row["IsAgree"].toText(), row["FeedDis"].toText()});
  return a;
}

// A missing answer and a stored empty one both give empty text.
std::string Answers::isAgree(long long meeting, std::string_view account) const {
  const auto it = rows_.find({meeting, runtime::accountKey(account)});
  return it == rows_.end() ? std::string() : it->second.first;
}

std::string Answers::feedDis(long long meeting, std::string_view account) const {
  const auto it = rows_.find({meeting, runtime::accountKey(account)});
  return it == rows_.end() ? std::string() : it->second.second;
}

// Repeated accounts are reduced first, so a page may pass the same person several times. With no
// accounts, no query runs.
Names Names::of(db::Connection& db, const std::vector<std::string>& accounts) {
  Names n;
  const std::vector<std::string> distinct = runtime::distinctAccounts(accounts);
  constexpr std::size_t kChunk = 500;
  for (std::size_t at = 0; at < distinct.size(); at += kChunk) {
    // The same count sizes the parameters and is given to accountInSql, so the values and the
    // condition stay in step.
    const std::size_t count = std::min(kChunk, distinct.size() - at);
    std::vector<Value> params(distinct.begin() + static_cast<long>(at),
                              distinct.begin() + static_cast<long>(at + count));
    for (const auto& row : db.query("SELECT UserName, TureName FROM ZQ_UserInfor WHERE " +
                                        runtime::accountInSql("UserName", count),
                                    params))
      n.names_[runtime::accountKey(row["UserName"].toText())] = row["TureName"].toText();
  }
  return n;
}

// An account that was not found gives empty text, not the account itself.
std::string Names::of(std::string_view account) const {
  const auto it = names_.find(runtime::accountKey(account));
  return it == names_.end() ? std::string() : it->second;
}

// The delete button calls clickdelete, which kTickedDeleteScript defines, so a page with this bar
// needs that script as well.
void writeTitleBar(runtime::PageContext& ctx, const search::BarState& state, std::string_view subject,
                   std::string_view newRecord) {
  const search::KindOption kinds[] = {{"Title", subject}};
  const std::string lead = "<input type=\"button\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" class=\"buttons02\""
                           " onclick=\"clickdelete()\">\n<input type=\"button\" id=\"BtnClear\" name=\"BtnClear\" value=\"" +
                           std::string(newRecord) +
                           "\" class=\"buttons02\" onclick=\"window.location.href='meetingInfor.asp'\">\n";
  search::BarOptions bar;
  bar.kinds = kinds;
  bar.radios = search::RadioOrder::ResultFirst;
  bar.inText = " 在";
  bar.findText = " 中查找";
  bar.pagingLead = lead;
  bar.assets = "../";
  search::writeBar(ctx, state, bar);
}

namespace {

// A try whose other body changed after it was read.
struct OtherBodyChanged {};

// Names the column of the body that is not being saved. otherBody puts it directly into SQL text,
// so it has to remain a fixed name.
std::string_view otherColumn(MeetingBody saved) {
  return saved == MeetingBody::Notice ? "HeaderContent" : "MeetingDis";
}

// A missing row reads as an empty body, the same value a new meeting starts with.
std::string otherBody(runtime::PageContext& ctx, MeetingBody saved, long long meeting) {
  const db::Recordset rs = ctx.db().query("SELECT " + std::string(otherColumn(saved)) + " AS Body FROM OA_MeetingReg"
                                          " WHERE OAID = ?",
                                          {Value(meeting)});
  return rs.eof() ? std::string() : rs["Body"].toText();
}

}  // namespace

MeetingPictures::MeetingPictures(runtime::PageContext& ctx, MeetingBody saved, std::string_view body,
                                 std::string_view posted, std::optional<long long> meeting)
    : saved_(saved), other_(meeting ? otherBody(ctx, saved, *meeting) : std::string()) {
  const bool notice = saved == MeetingBody::Notice;
  // The saved body comes from the caller and the other from the database, but readPictures gets
  // the notice first and the minutes second in either case.
  const std::string_view noticeBody = notice ? body : std::string_view(other_);
  const std::string_view minutesBody = notice ? std::string_view(other_) : body;
  draft_ = runtime::readPictures(ctx, runtime::kMeetingPictures, {noticeBody, minutesBody}, posted);
}

// Meant to be called by the save function after it has written the meeting row, since the
// comparison relies on that write holding the row. The exception thrown here makes
// saveMeetingWithPictures start over.
void MeetingPictures::list(runtime::PageContext& ctx, long long meeting) const {
  // The row is held by the save's write now: the other body stays as it is
  // read here until the commit.
  if (otherBody(ctx, saved_, meeting) != other_) throw OtherBodyChanged{};
  runtime::listPictures(ctx, Value(meeting), draft_);
}

// The save function can run up to ten times, so it must not count on state left by an earlier
// attempt. It has to call list on the pictures it is given, because that is where a change to the
// other body is noticed.
void saveMeetingWithPictures(runtime::PageContext& ctx, MeetingBody saved, const runtime::UpLoadClass& up,
                             std::optional<long long> meeting,
                             const std::function<void(runtime::FileChanges&, const MeetingPictures&)>& save) {
  constexpr int kAttempts = 10;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Built anew on each attempt, so that the other body is read again. The form field is
    // MeetingDis whichever body is being saved.
    const MeetingPictures pictures(ctx, saved, up.Form("MeetingDis").toText(), up.Form("ContentPicture").toText(),
                                   meeting);
    try {
      runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) { save(files, pictures); });
      return;
    } catch (const OtherBodyChanged&) {
      // Rolled back before any file was stored: read both bodies again.
    }
  }
  // Reached only after ten attempts that each found the other body changed; any other exception
  // leaves the loop at once.
  throw db::DbError(db::kRowChanged, "The meeting kept changing while it was saved; save it again.");
}

}  // namespace lumora::meetings
