// The door of a meeting room, in the pop-up of the room list: a public room
// admits at once; a guarded one asks for its password, compared with the
// stored hash of the exact text, a few guesses at a time. Admission writes
// the chat keys of the session and turns the pop-up into the chat window.
#include "chat/rooms/pages.h"

#include "chat/rooms/room_state.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::chat::rooms {
namespace {

constexpr std::string_view kHead = R"~(<html>
<head>
<title>在线会议室登录</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript">
function check() {
  if (document.form1.PassWord.value == "") {
    alert("请填写密码！");
    document.form1.PassWord.focus();
    return false;
  }
  return true;
}
</script>
</head>
<body bgcolor="#FFFFFF" leftmargin="5" topmargin="5">
)~";

std::string facePicture(runtime::PageContext& ctx) {
  const db::Recordset rs = ctx.db().query("SELECT faceImg FROM ZQ_UserInfor WHERE UserName = ?",
                                          {ctx.session["UserName"]});
  const std::string face = rs.eof() ? std::string() : rs["faceImg"].toText();
  return (face.empty() ? std::string("1") : face) + ".gif";
}

void admit(runtime::PageContext& ctx, long long key, const Value& name, const std::string& photo) {
  const std::string room = std::to_string(key);
  Session& s = ctx.session;
  s.set("room", Value(room));
  s.set("MeetingRoom" + room, Value("YES"));
  s.set("QuellinCurrentRoom", Value(room));
  s.set("ChatRoomName", Value("在线会议室"));
  s.set("RoomName", name);
  s.set("ChatUser", ctx.session["TureName"]);
  s.set("ChatSex", Value());
  s.set("IP", Value(ctx.request.serverVariable("REMOTE_ADDR")));
  s.set("peoplePhoto", Value(photo));
  s.set("now", Value(ctx.now()));
  s.set("Login", Value(true));
  s.set("level", Value(99));
  ctx.response.redirect("chat.asp");
}

void writeForm(runtime::PageContext& ctx, const std::string& key, const Value& name, bool wrong) {
  auto& out = ctx.response;
  out.write(R"~(<form name="form1" method="post" action="?action=CheckPass" onsubmit="return check();">
<center>
<input type="hidden" name="OAID" value=")~" + key + R"~(">
<input type="hidden" name="RoomID" value=")~" + key + R"~(">
<fieldset style="border:1px solid #6699cc;height:87%">
<legend><b><font color="#ff6000">密码登陆</font></b></legend>
<table width="100%" border="0" bgcolor="#f2f8ff">
<tr><td>会议室：)~" + html::text(name) + R"~(</td></tr>
<tr><td>密&nbsp;&nbsp;码：<input type="password" name="PassWord" size="20" maxlength="60" class="middletext" value=""></td></tr>
<tr><td align="center"><input type="submit" name="btnAdd" value="确定" class="buttons02"> <input type="button" name="button" value="关闭" class="buttons02" onclick="window.close();"></td></tr>
</table>
</fieldset>
<br>
<table width="100%" border="1" bgcolor="#f2f8ff">
<tr bgcolor="LightCyan"><td>状态：<font color="red">)~" + std::string(wrong ? "密码错误" : "完成") + R"~(</font></td></tr>
</table>
</center>
</form>
</body>
</html>
)~");
}

}  // namespace

void PQChaispassword::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  const std::string photo = facePicture(ctx);
  const std::optional<long long> key = whole::read(ctx.request["OAID"].toText(), whole::kFormKey);
  const db::Recordset rs = key ? ctx.db().query("SELECT OAID, Name, PassWord FROM OA_ChatRoom WHERE OAID = ?", {*key})
                               : db::Recordset();
  if (!key || rs.eof()) {
    ctx.response.write("对不起存在这个会议室！");
    runtime::endPage();
  }
  const Value stored = rs["PassWord"];
  // The empty text marks a public room; a null stays guarded and opens to
  // no password.
  if (stored.isText() && stored.toText().empty()) admit(ctx, *key, rs["Name"], photo);
  bool wrong = false;
  if (ctx.request["action"].toText() == "CheckPass") {
    // Guesses are counted per account and room; one that must wait is
    // told what a wrong password is told, and tests and counts nothing.
    const runtime::LoginAttempt attempt =
        runtime::roomPasswordAttempt(ctx, ctx.session["UserName"].toText(), *key);
    const runtime::Judged judged = runtime::judgeAttempt(ctx, attempt, [&] {
      return !stored.isNull() && runtime::verifyExactPassword(ctx.request["PassWord"].toText(), stored.toText());
    }).judged;
    if (judged == runtime::Judged::Passes) admit(ctx, *key, rs["Name"], photo);
    wrong = true;
  }
  writeForm(ctx, std::to_string(*key), rs["Name"], wrong);
}

}  // namespace lumora::chat::rooms
