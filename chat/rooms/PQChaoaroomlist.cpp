// The online meeting rooms: every signed-in user lists and enters them;
// holders of the room right also create, change and delete rooms in the
// settings section above the list. Passwords are kept as hashes and never
// written into the page; the online counts come from the rooms' presence
// values, read in one go.
#include "chat/rooms/pages.h"

#include "chat/rooms/room_state.h"
#include "platform/value/vb.h"
#include "runtime/access/new_password.h"
#include "runtime/access/rights.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::chat::rooms {
namespace {

// Handles one request for the room page in two phases: first the requested change or form fill,
// then the whole page, so that the list already shows the result of a deletion or save. I_init
// picks the work by the posted status and passes a single FormValues through it; getdepinfo and
// save leave in it what writeSettings shows. One HTML form spans the settings and the list:
// writeSettings opens it and I_init closes it after writeList, which is how the ticked rooms are
// posted with it. The right is looked up once and governs both the changes and the controls shown.
constexpr std::string_view kRight = "CHKEHY01";

// The values that fill the settings form.
struct FormValues {
  // An empty key stands for a new room: save then inserts, and with a key it updates. isPublic has
  // an effect in the form only together with a key.
  std::string key, name, subject;
  bool isPublic = false;
  std::string notice;  // a refusal of the save, alerted
};

// Save and delete submit the same form and differ only in the hidden status field they set first.
// Ticking the public box disables both password fields, and a browser does not send disabled
// fields, so save receives an empty password and stores the room as public. Clearing the form also
// empties txt_OAID, so the next save creates a room instead of changing the loaded one. openwin
// uses the room key as the window name, so entering the same room again reuses its pop-up.
constexpr std::string_view kHead = R"~(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta http-equiv="pragma" content="no-cache">
<base target="_self">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript">
function openwin(OAID) {
  window.open("ISPassword.asp?OAID=" + OAID, OAID, "toolbar=no,location=no,directories=no,status=no,menubar=no,scrollbars=no,resizable=yes,width=300,height=170,left=300,top=250");
}
</script>
<script id="clientEventHandlersJS" language="javascript">
function cmd_Save_onclick() {
  var f = document.frm_Meeting;
  if (f.txt_Name.value.replace(" ", "") == "") {
    alert("在线会议室名称不能为空！");
    f.txt_Name.focus();
    return;
  }
  if (!f.ISPublic.checked) {
    if (f.txt_PassWord.value == "") {
      alert("请输入访问密码！");
      f.txt_PassWord.value = "";
      f.txt_PassWord.focus();
      return;
    }
    if (f.txt_PassWord.value != f.txt_PassWord1.value) {
      alert("两次输入的密码不一致，请重新输入！");
      f.txt_PassWord.value = "";
      f.txt_PassWord1.value = "";
      f.txt_PassWord.focus();
      return;
    }
  }
  f.status.value = "save";
  f.submit();
}
function cmd_Clear_onclick() {
  var f = document.frm_Meeting;
  f.txt_OAID.value = "";
  f.txt_Name.value = "";
  f.txt_Subject.value = "";
}
function ISPublic_onclick() {
  var f = document.frm_Meeting, on = f.ISPublic.checked;
  f.txt_PassWord.disabled = on;
  f.txt_PassWord1.disabled = on;
  document.getElementById("trA").style.display = on ? "none" : "";
  document.getElementById("trB").style.display = on ? "none" : "";
}
function cmd_Del_onclick() {
  if (confirm("请确认是否要删除选中的会议室吗?")) {
    document.frm_Meeting.status.value = "delete";
    document.frm_Meeting.submit();
  }
}
</script>
</head>
<body leftmargin="5" rightmargin="5" topmargin="5" bottommargin="0">
)~";

std::string trimmed(const Value& v) { return vb::trim(v.toText()); }

// The rooms ticked for deletion, in one transaction; their live state goes
// after the commit.
void deleteRooms(runtime::PageContext& ctx) {
  // Declared outside the block because the keys are still needed once the transaction is over.
  std::vector<long long> gone;
  {
    auto tx = ctx.db().begin();
    // The tick boxes share one name, and their values are read as a comma-separated list. An item
    // that yields no key is skipped without stopping the others.
    for (const std::string& item : vb::split(ctx.request["chk_Del"].toText(), ",")) {
      const std::optional<long long> key = whole::read(item, whole::kFormKey);
      // Only a key whose row was really deleted is remembered. For "3,3,8" with no room 8, the
      // first 3 removes one row, the second 3 and the 8 remove none, and gone holds 3 once.
      if (key && ctx.db().execute("DELETE FROM OA_ChatRoom WHERE OAID = ?", {*key}) > 0) gone.push_back(*key);
    }
    tx.commit();
  }
  // If a statement or the commit throws, this loop is not reached, so rooms that still exist keep
  // their presence and board.
  for (const long long key : gone) removeRoomState(runtime::sharedValues(ctx), key);
}

// Fills the form from the room of the key, or from the posted form when
// no room has it.
void getdepinfo(runtime::PageContext& ctx, const Value& keyText, FormValues& form) {
  // Serves both the link in the list, with OAID, and the status "get", with the posted txt_OAID.
  runtime::guard(ctx, "getdepinfo", [&] {
    const std::optional<long long> key = whole::read(keyText.toText(), whole::kFormKey);
    // Without a valid key no query is made; the empty recordset then leads to the posted values,
    // just like a key that matches no room.
    const db::Recordset rs = key ? ctx.db().query("SELECT OAID, Name, Subject, PassWord FROM OA_ChatRoom WHERE OAID = ?",
                                                  {*key})
                                 : db::Recordset();
    if (!rs.eof()) {
      form.key = rs["OAID"].toText();
      form.name = trimmed(rs["Name"]);
      form.subject = trimmed(rs["Subject"]);
      // Only the fact that a room is public leaves this query, not the stored hash. A null
      // password is no text and so counts as guarded, as it does at the door.
      form.isPublic = rs["PassWord"].isText() && trimmed(rs["PassWord"]).empty();
      return;
    }
    form.key = trimmed(ctx.request["txt_OAID"]);
    form.name = trimmed(ctx.request["txt_Name"]);
    form.subject = trimmed(ctx.request["txt_Subject"]);
    // A posted form counts as public when it names a room and carries no password; without a key
    // it is treated as a new, guarded room.
    form.isPublic = !form.key.empty() && trimmed(ctx.request["txt_PassWord"]).empty();
  });
}

// Creates a room, or changes the one of the posted key while it exists.
void save(runtime::PageContext& ctx, FormValues& form) {
  // Name and subject are trimmed and shortened before use, so the duplicate test below compares
  // the same text that is stored.
  const std::string name = runtime::shrinklonginput(ctx, Value(trimmed(ctx.request["txt_Name"])), Value(20)).toText();
  const std::string subject =
      runtime::shrinklonginput(ctx, Value(trimmed(ctx.request["txt_Subject"])), Value(60)).toText();
  // The password is deliberately left untrimmed: the door verifies the exact text, so blanks at
  // either end belong to it.
  const std::string password = ctx.request["txt_PassWord"].toText();
  // Three outcomes: no password stores the empty text, which marks the room public; an accepted
  // one stores its hash; a refused one leaves `stored` empty and ends the save below. The same
  // value goes into an update, so each change of a room also sets its password anew.
  const std::optional<std::string> stored =
      password.empty() ? std::optional<std::string>("") : runtime::newExactPasswordHash(password);
  const std::string keyText = trimmed(ctx.request["txt_OAID"]);
  // Refused before the table is touched. Name and subject return to the form for another try; the
  // password has to be typed again.
  if (!stored) {
    form.notice = std::string(runtime::kPasswordNotSetText);
    form.name = name;
    form.subject = subject;
    return;
  }
  if (keyText.empty()) {
    // The subject, not the name, must be new, so two rooms may share a name.
    if (!ctx.db().query("SELECT OAID FROM OA_ChatRoom WHERE Subject = ?", {subject}).eof()) {
      form.notice = "对不起，已经存在相同主题的会议室。";
      form.name = name;
      form.subject = subject;
      return;
    }
    // The creator is taken from the session, not from the form. The persons column starts at 0 and
    // has no part in the list, which counts from the presence values.
    ctx.db().execute("INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES (?, ?, ?, 0, ?)",
                     {name, subject, ctx.session["UserName"], *stored});
  } else {
    // An unreadable key and an update that touches no row get the same answer. The key test comes
    // first, so the optional is not read when it is empty.
    const std::optional<long long> key = whole::read(keyText, whole::kFormKey);
    // A room deleted meanwhile is not made again under a new key.
    if (!key || ctx.db().execute("UPDATE OA_ChatRoom SET Name = ?, Subject = ?, PassWord = ? WHERE OAID = ?",
                                 {name, subject, *stored, *key}) == 0) {
      form.notice = "对不起，您要修改的会议室已经不存在。";
      return;
    }
  }
  // After success the form is emptied, above all the key: if it stayed, the next save would
  // overwrite the room just saved instead of creating another.
  form.key.clear();
  form.name.clear();
  form.subject.clear();
  form.isPublic = false;
}

void writeSettings(runtime::PageContext& ctx, const FormValues& form) {
  // A new room starts with the box unticked and the password rows visible, whatever isPublic says.
  const bool ticked = !form.key.empty() && form.isPublic;
  // Hides the same two rows as ISPublic_onclick, so that a public room looks on loading as it does
  // after a click on the box.
  const std::string hidden = ticked ? " style=\"display:none;\"" : "";
  // The form tag is left open on purpose, see I_init. Stored texts go through html::attr because
  // they stand inside quoted attributes, and both password fields are always sent empty.
  ctx.response.write(R"~(<tr bgcolor="Gainsboro"><td height="30"><table><tr><td><b><font color="#ff6000">在线会议室设定</font></b></td></tr></table></td></tr>
<tr bgcolor="#f2f8ff"><td align="center">
<form method="post" action="OA_RoomList.asp" id="frm_Meeting" name="frm_Meeting">
<table border="1" cellspacing="0" cellpadding="3">
<tr><td align="right" width="150"><font color="#ff6000">在线会议室名称：</font></td><td><input type="hidden" name="txt_OAID" maxlength="6" value=")~" +
                     html::attr(form.key) + R"~("><input type="text" name="txt_Name" maxlength="20" tabindex="1" style="width:350px;height:21px" value=")~" +
                     html::attr(form.name) + R"~("></td></tr>
<tr><td align="right" width="150"><font color="#ff6000">会议室主题：</font></td><td><input type="text" name="txt_Subject" maxlength="100" tabindex="2" style="width:350px;height:21px" value=")~" +
                     html::attr(form.subject) + R"~("></td></tr>
<tr><td align="right" width="150"><font color="#ff6000">会议室公开：</font></td><td><input type="checkbox" name="ISPublic" onclick="ISPublic_onclick()")~" +
                     (ticked ? " checked" : "") + R"~(></td></tr>
<tr id="trA" name="trA")~" + hidden + R"~(><td align="right" width="150"><font color="#ff6000">访问密码：</font></td><td><input type="password" name="txt_PassWord" maxlength="60" tabindex="2" style="width:350px;height:21px" value=""></td></tr>
<tr id="trB" name="trB")~" + hidden + R"~(><td align="right" width="150"><font color="#ff6000">确认密码：</font></td><td><input type="password" name="txt_PassWord1" maxlength="60" tabindex="2" style="width:350px;height:21px" value=""></td></tr>
</table>
<br>
<input type="button" name="cmd_Save" value="保　存" tabindex="3" class="buttons02" onclick="cmd_Save_onclick()"> <input type="button" name="cmd_Clear" value="清　空" tabindex="4" class="buttons02" onclick="cmd_Clear_onclick()"><input type="hidden" name="status" value="">
<br><br>
</td></tr>
)~");
}

// Leaves its outer row and cell open on both ways out; I_init closes them. A maintainer also gets
// the names as links into the settings form and a delete column.
void writeList(runtime::PageContext& ctx, bool maintainer) {
  auto& out = ctx.response;
  out.write("<tr bgcolor=\"#C0C0C0\"><td height=\"30\"><b><font color=\"#ff6000\">在线会议室列表</font></b></td></tr>\n"
            "<tr><td>\n");
  const db::Recordset rooms = ctx.db().query("SELECT OAID, Name, Subject, PassWord FROM OA_ChatRoom ORDER BY OAID");
  if (rooms.eof()) {
    out.write("<table width=\"100%\" border=\"0\" cellspacing=\"1\" bgcolor=\"#336699\"><tr>"
              "<td class=\"main1\" bgcolor=\"#F5F5F5\" height=\"50\" align=\"center\">暂时没有在线会议室</td></tr></table>\n");
    return;
  }
  // The rooms are walked twice: first to collect the names of their presence values for a single
  // getMany, then to write the rows.
  std::vector<std::string> names;
  for (const db::Row& r : rooms) names.push_back(presenceName(r["OAID"].toInt64()));
  const runtime::SharedValues::Found present = runtime::sharedValues(ctx).getMany(names);
  out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n"
            "<tr bgcolor=\"#f2f8ff\" align=\"center\" height=\"25\">"
            "<td align=\"left\"><font color=\"#ff6000\">会议室名称</font></td>"
            "<td align=\"left\" width=\"25\" nowrap><font color=\"#ff6000\">操作</font></td>"
            "<td align=\"center\"><font color=\"#ff6000\">会议室主题</font></td>"
            "<td align=\"center\"><font color=\"#ff6000\">在线人数</font></td>");
  if (maintainer)
    out.write("<td align=\"center\" width=\"30\"><input type=\"button\" id=\"cmd_Del\" name=\"cmd_Del\" value=\"删除\""
              " title=\"删除选中会议室\" tabindex=\"5\" class=\"buttons02\" onclick=\"cmd_Del_onclick()\"></td>");
  out.write("</tr>\n");
  for (const db::Row& r : rooms) {
    const std::string key = r["OAID"].toText();
    // The same rule as at the door: only an empty text is public, and a null is shown as guarded.
    const bool open = r["PassWord"].isText() && r["PassWord"].toText().empty();
    const auto found = present.find(presenceName(r["OAID"].toInt64()));
    // A room without a presence value has nobody in it and shows 0.
    const long long online = found == present.end() ? 0 : memberCount(found->second);
    out.write("<tr valign=\"middle\"><td align=\"left\">");
    out.write(open ? "<font color=\"green\">【公开】</font>" : "<font color=\"red\">【密码】</font>");
    // The OAID in the link is what loads the room into the form; I_init has no branch for the
    // status Link.
    if (maintainer)
      out.write("<a href=\"OA_RoomList.asp?status=Link&OAID=" + key + "\">" + html::text(r["Name"]) + "</a>&nbsp;");
    else
      out.write(html::text(r["Name"]));
    out.write("</td><td width=\"10\"><input type=\"button\" id=\"button1\" name=\"button1\" value=\"进入\""
              " class=\"buttons02\" onclick=\"javascript:openwin(" + key + ")\"></td>"
              "<td align=\"left\">" + html::text(r["Subject"]) + "&nbsp;</td>"
              "<td align=\"left\">" + std::to_string(online) + "&nbsp;</td>");
    // The value is the room key, which deleteRooms reads back from the posted list.
    if (maintainer)
      out.write("<td align=\"center\"><input type=\"checkbox\" id=\"chk_Del\" name=\"chk_Del\" value=\"" + key +
                "\"></td>");
    out.write("</tr>\n");
  }
  out.write("</table>\n");
}

}  // namespace

void PQChaoaroomlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Looked up after the start-up calls and before any change, then reused for the rest of the
  // request.
  const bool maintainer = runtime::haspower(ctx, kRight);
  const std::string status = ctx.request["status"].toText();
  // The status comes from the request and can arrive without the buttons having been shown, so the
  // right is tested here as well as in the markup.
  if (status == "delete" && maintainer) deleteRooms(ctx);
  FormValues form;
  // Both fills may run in one request; "get" comes second, so its values replace those of the
  // link.
  if (!ctx.request["OAID"].toText().empty()) getdepinfo(ctx, ctx.request["OAID"], form);
  if (status == "get") getdepinfo(ctx, ctx.request["txt_OAID"], form);
  if (status == "save" && maintainer) save(ctx, form);

  auto& out = ctx.response;
  out.write(kHead);
  // The notice stands inside a quoted script string, hence js::str and not the HTML escaping.
  if (!form.notice.empty())
    out.write("<script language=\"javascript\">alert(\"" + js::str(form.notice) + "\");</script>\n");
  out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\">\n");
  if (maintainer) writeSettings(ctx, form);
  writeList(ctx, maintainer);
  out.write("</td></tr>\n");
  // Written under the same condition as writeSettings, which opened the form; moving it above
  // writeList would leave the ticked rooms out of the post.
  if (maintainer) out.write("</form>\n");
  out.write("</table>\n</body>\n</html>\n");
}

}  // namespace lumora::chat::rooms
