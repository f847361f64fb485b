// The message service of the meeting rooms. The chat window loads it as
// script every 6 s and once per message: each call keeps the caller in his
// room's presence, stores his message, and answers with statements that
// replace the window's people list and board. The room state lives in the
// shared values, so every host serves one room.
#include "chat/rooms/pages.h"

#include <algorithm>

#include "chat/rooms/room_state.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/account_lists.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::chat::rooms {
namespace {

constexpr std::string_view kTimeOut =
    "alert('超出等待时间，你将暂时离开会议室！');\r\nlocation.href ='login.asp';\r\n";
constexpr std::string_view kDataChanged =
    "alert('系統资料更改，请重新登录！');\r\nlocation.href ='login.asp';\r\n";
constexpr long long kLongestBody = 200;

bool isWord(std::string_view v, std::size_t most) {
  return !v.empty() && v.size() <= most && std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' || c == '_';
  });
}

bool isDigits(std::string_view v) { return v.size() <= 4 && whole::is(v, whole::kKey); }

// The pictures the room script puts into a line: a face or the notice sign.
bool isChatPicture(std::string_view src) {
  if (src == "../images/fun.gif") return true;
  constexpr std::string_view kFace = "../image/face/";
  if (src.substr(0, kFace.size()) != kFace || src.size() < kFace.size() + 5) return false;
  const std::string_view rest = src.substr(kFace.size());
  return rest.substr(rest.size() - 4) == ".gif" && isDigits(rest.substr(0, rest.size() - 4));
}

// What the room script writes around a typed text, and nothing else.
const std::vector<html::NarrowElement>& lineMarkup() {
  static const std::vector<html::NarrowElement> k = {
      {"font",
       {{"color", [](std::string_view v) { return isWord(v, 20); }},
        {"class", [](std::string_view v) { return isWord(v, 20); }}}},
      {"img",
       {{"src", isChatPicture},
        {"width", isDigits},
        {"height", isDigits},
        {"align", [](std::string_view v) { return isWord(v, 20); }}}},
      {"b", {}},
      {"i", {}},
      {"br", {}},
  };
  return k;
}

// The board line of a message: the head and tail as the script sends them,
// the typed text as text.
std::string boardLine(runtime::PageContext& ctx, const std::string& body) {
  std::string styled = html::text(body);
  if (ctx.request.queryString()["Bold"].toText() == "1") styled = "<b>" + styled + "</b>";
  if (ctx.request.queryString()["Italy"].toText() == "1") styled = "<i>" + styled + "</i>";
  html::SanitizeOptions narrow;
  narrow.only = &lineMarkup();
  return html::sanitize(ctx.request.queryString()["txt"].toText() + styled +
                            ctx.request.queryString()["endtxt"].toText(),
                        narrow);
}

std::string peopleList(const std::vector<Member>& members) {
  std::string list = "&nbsp;&nbsp;<br>线上：" + std::to_string(members.size()) + " 人<br>";
  list += "<a href=\"#\" onclick=\"SelectWho('全部','全部','1.gif');return false;\">"
          "<img src=\"../images/L_Menu_RSZD.gif\" width=\"16\" height=\"16\" border=\"0\">全体聊友</a><br>";
  for (const Member& m : members) {
    list += "<a href=\"#\" title=\"" + html::attr("姓 名： " + m.name + "\nIP地址：" + m.ip) +
            "\" onclick=\"" +
            html::attr("SelectWho('" + js::str(m.name) + "','" + js::str(m.account) + "','" + js::str(m.photo) +
                       "');return false;") +
            "\"><img src=\"../images/L_Menu_ZJKH.gif\" width=\"16\" height=\"16\" border=\"0\"> " +
            html::text(m.name) + "</a><br>";
  }
  return list;
}

// A private line reaches its addressee's account and its sender's only:
// display names can be changed and shared.
std::string boardText(const Board& board, const std::string& reader) {
  std::string text;
  for (const BoardSlot& s : board) {
    if (!s.to.empty() && !runtime::sameAccount(s.to, reader) && !runtime::sameAccount(s.from, reader)) continue;
    text += s.line + "\n";
  }
  return text;
}

bool roomExists(runtime::PageContext& ctx, long long room) {
  return !ctx.db().query("SELECT OAID FROM OA_ChatRoom WHERE OAID = ?", {room}).eof();
}

}  // namespace

void PQChachatout::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setExpires(0);
  out.setCacheControl("no-cache");
  out.setBuffer(true);
  out.setContentType("application/javascript; charset=utf-8");
  if (ctx.request.serverVariable("HTTP_REFERER").empty()) out.redirect("login.asp");
  // The connection decides where the shared values live.
  runtime::PQSysdbconn2I_init(ctx);
  const std::string user = ctx.session["ChatUser"].toText();
  const std::string account = ctx.session["UserName"].toText();
  const std::optional<long long> room = whole::read(ctx.session["room"].toText(), whole::kFormKey);
  if (user.empty() || !runtime::isStaffSignedIn(ctx) || !room || !roomExists(ctx, *room)) {
    out.write(kTimeOut);
    runtime::endPage();
  }
  const Member caller{user, ctx.session["ChatSex"].toText(), ctx.session["IP"].toText(),
                      ctx.session["peoplePhoto"].toText(), 0, account};
  runtime::SharedValues& values = runtime::sharedValues(ctx);
  const std::vector<Member> members = touchPresence(values, *room, caller, ctx.env.clock->seconds());
  out.write("ChatList.innerHTML=\"" + js::str(peopleList(members)) + "\";\r\n");
  const Value login = ctx.session["Login"];
  if (!(login.kind() == Value::Kind::Bool && login.toBool())) out.write(kDataChanged);
  const RoomReading read = readRoom(values, *room);
  if (const std::optional<std::string> removal = takeRemoval(values, *room, account, read.lock)) {
    ctx.session.set("Login", Value(false));
    out.setCookie({"dozi_LOCK", "True", Date::fromDayNumber(ctx.now().dayNumber() + 1)});
    out.write("shake_xy(5);\r\nalert('" + js::str(*removal) + "');\r\nlocation.href ='login.asp';\r\n");
    runtime::endPage();
  }
  const std::string body = ctx.request.queryString()["body"].toText();
  // A longer text than the bar lets one type is not stored.
  const Board board = !body.empty() && vb::len(body) <= kLongestBody
                          ? storeLine(values, *room, {boardLine(ctx, body), ctx.request.queryString()["OnlyTo"].toText(), account})
                          : unpackBoard(read.board);
  out.write("BlackBoard.innerHTML=\"" + js::str(boardText(board, account)) + "\";");
}

}  // namespace lumora::chat::rooms
