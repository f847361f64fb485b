// The chat window's script: composing, sending and polling through the
// window's script element `talk`, and the board effects (tips, scroll
// switch, shake). Every function and global is a window-level name, so the
// service's answers call them after `talk` has been replaced. The user's
// chat name and pictures are the only server values in it.
#include "chat/rooms/pages.h"

#include "runtime/text/html.h"

namespace lumora::chat::rooms {
namespace {

// Picture tags are written "<" + "img" so that no reader of the text takes
// the script for markup. @USER@, @PHOTO@ and @SUB@ stand inside string literals for the session's
// values, written script-encoded.
constexpr std::string_view kScript = R"JS(var Color, BgColor, Face, Bold, Italy, Feel, Hidden;
var WaitTime = 6000;
var AdvNow = 0;
var oldtext = "";
var message = new Array();
var chatroom;
var User, txt, FeelTxt, BoldTxt, ItalyTxt, Pict, ToWho, HiddenWho, HiddenTxt, OnlyTo, tbarr;
var WhoAccount = "";
var TalkSerial = 0;
var TipEvent = null;
var allSupport = !!document.addEventListener;
function setupEventObject(e) {
  if (!e) e = window.event;
  TipEvent = e ? { srcElement: e.target || e.srcElement, toElement: e.relatedTarget || e.toElement,
                   fromElement: e.target || e.srcElement } : null;
}
function checkName(src) {
  while (src != null && src.nodeType == 1) {
    if (src._tip != null) return src;
    src = src.parentElement;
  }
  return null;
}
function getElement(elID) { return document.getElementById(elID); }
function writeContents(el, tip) { el.innerHTML = tip; }
function getOffset(el, which) {
  var amount = which == "Top" ? el.offsetTop + el.offsetHeight : el.offsetLeft;
  el = el.offsetParent;
  while (el != null) {
    amount += which == "Top" ? el.offsetTop : el.offsetLeft;
    el = el.offsetParent;
  }
  return amount;
}
function setPosition(el) {
  var src = TipEvent.srcElement;
  el.style.top = (getOffset(src, "Top") + 15) + "px";
  el.style.left = (getOffset(src, "Left") + 15) + "px";
}
function setVisibility(el, bDisplay) { el.style.visibility = bDisplay ? "visible" : "hidden"; }
function displayContents(tip) {
  var el = getElement("tipBox");
  if (!el) return;
  writeContents(el, tip);
  setPosition(el);
  setVisibility(el, true);
}
function doMouseOver(e) {
  setupEventObject(e);
  if (!TipEvent) return;
  var el = checkName(TipEvent.srcElement);
  if (el != null && el._display != true) {
    displayContents(el._tip);
    el._display = true;
  }
}
function doMouseOut(e) {
  setupEventObject(e);
  if (!TipEvent) return;
  var el = checkName(TipEvent.srcElement);
  if (el == null || el._display != true) return;
  if (!el.contains || !TipEvent.toElement || !el.contains(TipEvent.toElement)) {
    var box = getElement("tipBox");
    if (box) setVisibility(box, false);
    el._display = false;
  }
}
function doLoad() {
  if (!allSupport) return;
  document.onmouseover = doMouseOver;
  document.onmouseout = doMouseOut;
}
function StraightPath(fromX, fromY, toX, toY, n) {
  this.x = fromX;
  this.y = fromY;
  this.startX = fromX;
  this.startY = fromY;
  this.endX = toX;
  this.endY = toY;
  this.steps = n;
  this.totalSteps = n;
  if (n < 1) {
    this.x = toX;
    this.y = toY;
    this.deltaX = 0;
    this.deltaY = 0;
  } else {
    this.deltaX = (toX - fromX) / n;
    this.deltaY = (toY - fromY) / n;
  }
  this.step = function () {
    if (this.steps >= 0) {
      this.steps--;
      this.x += this.deltaX;
      this.y += this.deltaY;
    }
    return this.steps >= 0;
  };
  this.reset = function () {
    if (this.totalSteps < 1) {
      this.steps = 0;
      this.x = this.endX;
      this.y = this.endY;
    } else {
      this.steps = this.totalSteps;
      this.x = this.startX;
      this.y = this.startY;
    }
  };
}
function SwitchScroll() {
  var board = document.getElementById("BlackBoard"), list = document.getElementById("ChatList");
  board.style.width = "100%";
  board.style.paddingRight = "10px";
  board.style.overflowY = "scroll";
  list.style.width = "100%";
  list.style.overflowY = "scroll";
}
function shake_xy(n) {
  if (!self.moveBy) return;
  for (var i = 10; i > 0; i--) {
    for (var j = n; j > 0; j--) {
      self.moveBy(0, i);
      self.moveBy(i, 0);
      self.moveBy(0, -i);
      self.moveBy(-i, 0);
    }
  }
}
function shake_x(n) {
  if (!self.moveBy) return;
  for (var i = 10; i > 0; i--) {
    for (var j = n; j > 0; j--) {
      self.moveBy(i, 0);
      self.moveBy(-i, 0);
    }
  }
}
function shake_y(n) {
  if (!self.moveBy) return;
  for (var i = 10; i > 0; i--) {
    for (var j = n; j > 0; j--) {
      self.moveBy(0, i);
      self.moveBy(0, -i);
    }
  }
}
function TalkTo(address) {
  var old = document.getElementById("talk");
  var el = document.createElement("script");
  TalkSerial++;
  el.type = "text/javascript";
  el.src = address + (address.indexOf("?") < 0 ? "?" : "&") + "t=" + TalkSerial + "_" + new Date().getTime();
  if (old && old.parentNode) old.parentNode.removeChild(old);
  el.id = "talk";
  (document.body || document.documentElement).appendChild(el);
}
function HtmlText(s) {
  return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}
function BoardBox() { return document.getElementsByName("BoardTxt")[0]; }
function popup(page) {
  window.open(page, "adminconsole", "toolbar=0,directories=0,scrollbars=0,status=0,width=250,height=150");
}
function openwin(file, width, height) {
  var left = Math.max(0, (screen.availWidth - width) / 2), top = Math.max(0, (screen.availHeight - height) / 2);
  tbarr = window.open(file, "", "width=" + width + ",height=" + height + ",left=" + left + ",top=" + top +
                      ",scrollbars=no,status=no,resizable=no");
}
function EasyWord(nn) { BoardBox().value = nn; BoardBox().focus(); }
function SetColor(nn) { Color = nn; BoardBox().focus(); }
function SetBgColor(nn) { BgColor = nn; BoardBox().focus(); }
function SetFeel(nn) { Feel = nn; BoardBox().focus(); }
function SetItaly(nn) { Italy = !Italy; BoardBox().focus(); }
function SetBold(nn) { Bold = !Bold; BoardBox().focus(); }
function SetHidden(nn) { Hidden = !Hidden; BoardBox().focus(); }
function OnSend() {
  if (BoardBox().value != "") {
    WriteBoard();
    BoardBox().value = "";
  }
  BoardBox().focus();
}
// The list hands over the name shown and the account a private line goes to.
function SelectWho(name, UserName, photo) {
  document.getElementById("who").textContent = name;
  WhoAccount = UserName;
  document.getElementById("peoplePhoto").value = photo;
  BoardBox().focus();
}
function OnEnter(e) {
  e = e || window.event;
  var code = e.keyCode || e.which;
  if (code == 13 && e.ctrlKey) code = 10;
  if (code != 13 && code != 10) return;
  var box = BoardBox();
  if (box.value == "") {
    alert("请输入文字！");
    box.focus();
  }
  if (box.value == oldtext) {
    alert("请不要重复发言！");
    box.value = "";
    box.focus();
    return false;
  }
  if (box.value == "") return false;
  WriteBoard();
  oldtext = box.value;
  if (code == 13) box.value = "";
  else box.select();
  return false;
}
// Ctrl+Enter: browsers give it no key press of its own, so it is taken
// on the way down (and the press it may still bring is stopped).
function OnEnterDown(e) {
  e = e || window.event;
  if (!e.ctrlKey || (e.keyCode != 13 && e.keyCode != 10)) return;
  if (e.preventDefault) e.preventDefault();
  return OnEnter(e);
}
function WriteBoard() {
  var target = document.getElementById("who").textContent;
  User = "<" + "img src=../image/face/" + HtmlText("@PHOTO@") + " height=18 width=18><font color=black>[" +
         HtmlText("@USER@") + "] </font>";
  txt = BoardBox().value;
  FeelTxt = ""; BoldTxt = ""; ItalyTxt = ""; Pict = ""; ToWho = ""; HiddenWho = ""; HiddenTxt = ""; OnlyTo = "";
  if (Feel != null) FeelTxt = "<font color =888888> " + HtmlText(Feel) + " </font>";
  if (Face != null) Pict = "<font class=pict>" + HtmlText(Face) + "</font>";
  HiddenWho = "<" + "img src=../image/face/" + HtmlText("@PHOTO@") + " height=18 width=18>" + HtmlText("@USER@");
  if (Hidden && target != "全部") {
    HiddenTxt = "<font color= ff8888>悄悄</font>";
    OnlyTo = WhoAccount;
  }
  if (Bold) BoldTxt = "&Bold=1";
  if (Italy) ItalyTxt = "&Italy=1";
  if (target != "全部")
    ToWho = HiddenTxt + "<font color =black>" + "对<" + "img src=../image/face/" +
            HtmlText(document.getElementById("peoplePhoto").value) + " height=18 width=18>[" + HtmlText(target) +
            " ]</font>";
  TalkTo("chatout.asp?onlyto=" + encodeURIComponent(OnlyTo) + "&who=" + encodeURIComponent(HiddenWho) + BoldTxt +
         ItalyTxt + "&txt=" + encodeURIComponent(User + ToWho + FeelTxt + "<font color=" + HtmlText(Color) + ">:") +
         "&body=" + encodeURIComponent(txt) + "&EndTxt=" + encodeURIComponent(Pict + "</font> <br>"));
  window.status = "\u3000";
}
function Leave() {
  if (!confirm("注意! 确定离开会议室 ?")) return;
  User = " <font color=blue><font class=font8>" + HtmlText("@SUB@") + "</font><" + "img src=../image/face/" +
         HtmlText("@PHOTO@") + " height=18 width=18>[" + HtmlText("@USER@") + "]</font>";
  var address = "chatout.asp?txt=" +
      encodeURIComponent("<" + "img src=../images/fun.gif width=20 height=20 align=absmiddle><font color=red>系统信息" + User) +
      "&body=" + encodeURIComponent("离开会议室了.... ") + "&endtxt=" + encodeURIComponent("</font> <br>");
  // The notice must leave before the window closes.
  if (window.fetch) fetch(address, { keepalive: true, credentials: "same-origin" });
  else TalkTo(address);
  window.status = "\u3000";
  window.close();
}
function LoadList() {
  TalkTo("chatlist.asp");
  window.status = "\u3000";
  setTimeout(LoadList, WaitTime);
}
function LoadBoard() {
  TalkTo("chatout.asp");
  window.status = "\u3000";
  setTimeout(LoadBoard, WaitTime);
}
function init() {
  User = " <font color=black><font class=font8>" + HtmlText("@SUB@") + "</font><" + "img src=../image/face/" +
         HtmlText("@PHOTO@") + " height=18 width=18>[" + HtmlText("@USER@") + "] </font>";
  TalkTo("chatout.asp?txt=" +
         encodeURIComponent("<" + "img src=../images/fun.gif width=20 height=20 align=absmiddle><font color=red>系统信息</font>" +
                            User + "<font color=blue>") +
         "&body=" + encodeURIComponent("进入会议室了....") + "&endtxt=" + encodeURIComponent("</font> <br>"));
  BoardBox().onkeypress = OnEnter;
  BoardBox().onkeydown = OnEnterDown;
  setTimeout(LoadBoard, WaitTime);
}
function Up(div, nn, cc) { window.scroll(div, 50); BoardBox().focus(); }
function Down(div, nn, cc) { if (div && div.style) div.style.scroll = 10; BoardBox().focus(); }
function initialize() {
  Color = "000000";
  doLoad();
}
initialize();
)JS";

void replaceAll(std::string& s, std::string_view from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

void PQChatmeetinglib::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setExpires(0);
  out.setCacheControl("no-cache");
  out.setContentType("application/javascript; charset=utf-8");
  std::string script(kScript);
  // Names first: a name may hold the other markers' text.
  std::string user = js::str(ctx.session["ChatUser"]), photo = js::str(ctx.session["peoplePhoto"]),
              sub = js::str(ctx.session["sub"]);
  replaceAll(user, "@", "\\x40");
  replaceAll(photo, "@", "\\x40");
  replaceAll(sub, "@", "\\x40");
  replaceAll(script, "@USER@", user);
  replaceAll(script, "@PHOTO@", photo);
  replaceAll(script, "@SUB@", sub);
  replaceAll(script, "\n", "\r\n");
  out.write(script);
}

}  // namespace lumora::chat::rooms
