// The chat window of a meeting room: a static shell whose life comes from
// its script element `talk` (first lib.asp, then the message service).
// The input bar is written by the include start-up, which bottom.asp also
// serves alone. The list and board cells hold their spans, so that the
// board's full height never covers the bar.
#include "chat/rooms/pages.h"

#include "runtime/text/html.h"

namespace lumora::chat::rooms {
namespace {

// Writes a meeting window by sending fixed markup pieces in a set order, with the session's room
// name and a generated input bar fitted between them. The pieces are not complete on their own:
// tags opened in one are closed in a later one, so the order in PQChachat::I_init is part of the
// markup. The bar comes from writeBar, which turns the two constant tables into drop-down lists
// and uses the session's level to decide which check boxes can be used. PQChabottom::I_init sends
// the same bar without the shell around it.
constexpr std::string_view kWindowHead = R"~(<html>
<head>
<meta http-equiv="Content-Language" content="zh-cn">
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)~";

// Closes the head that kWindowHead left open and stops inside the table cell that receives the
// bar. The fixed heights have to agree: the people column is 7 + 380 + 24 = 411 and the board
// column 16 + 332 + 63 = 411, so a change to one row needs a matching change in its column and in
// the other. The ids ChatList and BlackBoard are the ones PQChachatout assigns to. On a 1024 by
// 768 work area the window moves to (202, 163); on one no larger than the window it is not moved.
constexpr std::string_view kWindowStyle = R"~(<style>
a:link, a:visited { color: #0000EE; text-decoration: none; }
a:hover { color: #EE0000; text-decoration: underline; }
.font8 { font-family: "宋体"; font-size: 8pt; }
.font9 { font-family: "宋体"; font-size: 9pt; }
.pict { font-family: "Wingdings"; font-size: 12pt; }
#tipBox { position: absolute; width: 160px; z-index: 100; border: 1pt solid black;
  font-family: "Arial"; font-size: 9pt; background-color: #FFFFDF; visibility: hidden; }
</style>
</head>
<script language="javascript">
window.resizeTo(620, 442);
if (screen.availWidth - 620 > 0 && screen.availHeight - 442 > 0)
  window.moveTo((screen.availWidth - 620) / 2, (screen.availHeight - 442) / 2);
</script>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<body bgcolor="#C0C0C0" text="#000000" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" onload="init()">
<script id="talk" type="text/javascript" src="lib.asp"></script>
<div id="tipBox"></div>
<table border="0" cellspacing="0" cellpadding="0" bgcolor="#F2F8FF">
<tr>
<td valign="top">
<table height="411" border="0" cellspacing="0" cellpadding="0">
<tr>
<td width="8" background="images/k1.gif">
<table height="100%" border="0" cellspacing="0" cellpadding="0">
<tr><td height="220"></td></tr>
<tr><td></td></tr>
<tr><td height="180"><img src="images/k12.gif" width="8" height="180"></td></tr>
</table>
</td>
<td width="133" valign="top">
<table width="133" height="100%" border="0" cellspacing="0" cellpadding="0">
<tr><td width="133" height="7" bgcolor="#808080"><img src="images/usermsg2.gif" width="133" height="7"></td></tr>
<tr><td valign="top" height="380" style="position:relative"><span id="ChatList" style="position:absolute;height:380px;"></span></td></tr>
<tr><td width="133" height="24" background="images/k2.gif"></td></tr>
</table>
</td>
<td width="18" background="images/k3.gif">
<table height="100%" border="0" cellspacing="0" cellpadding="0">
<tr><td></td></tr>
<tr><td height="180"><img src="images/k32.gif" width="18" height="180"></td></tr>
</table>
</td>
</tr>
</table>
</td>
<td valign="top">
<table width="450" height="100%" border="0" cellspacing="0" cellpadding="0">
<tr>
<td valign="top">
<table width="100%" height="100%" border="0" cellspacing="0" cellpadding="0">
<tr><td height="16"><img src="images/k4.gif" width="100%" height="16"></td></tr>
<tr><td valign="top" bgcolor="#F2F8FF" height="332" style="position:relative"><span id="BlackBoard" style="position:absolute;height:100%;"></span></td></tr>
<tr><td height="63">
<table width="100%" height="63" border="0" cellspacing="0" cellpadding="0" background="images/input2.gif">
<tr><td align="right" valign="middle">
)~";

// Starts by closing the cell that kWindowStyle left open for the bar. The SwitchScroll call stands
// at the very end, so it runs when the spans and the bar have already been parsed.
constexpr std::string_view kWindowFoot = R"~(</td></tr>
</table>
</td></tr>
</table>
</td>
<td width="12" background="images/k6.gif">
<table height="100%" border="0" cellspacing="0" cellpadding="0">
<tr><td><img src="images/k61.gif" width="12" height="100%"></td></tr>
<tr><td height="180"><img src="images/k62.gif" width="12" height="180"></td></tr>
</table>
</td>
</tr>
</table>
</td>
</tr>
</table>
</body>
</html>
<script language="javascript">SwitchScroll();</script>
)~";

// Both views point at string literals, which live as long as the program, so the table copies no
// text.
struct Choice {
  std::string_view value, label;
};

// The colours of the text: the value is the font colour.
constexpr Choice kColours[] = {
    {"000000", "字体颜色"},    {"FFFFB5", "~ 米 黃 ~"}, {"FFFF68", "~ 淡 黃 ~"}, {"FFFF00", "~ 正 黃 ~"},
    {"FBC648", "~ 桔 黃 ~"}, {"FF8040", "~ 桔 色 ~"}, {"BF6000", "~ 咖 啡 ~"}, {"BA7474", "~ 淡 褐 ~"},
    {"FF8080", "~ 淡 桔 ~"}, {"FFB9B9", "~ 粉 桔 ~"}, {"D9B3B3", "~ 粉 褐 ~"}, {"FF80C0", "~ 粉 红 ~"},
    {"FF80FF", "~ 粉 紫 ~"}, {"FF00FF", "~ 淡 红 ~"}, {"FF2894", "~ 粉 桃 ~"}, {"DD006F", "~ 桃 红 ~"},
    {"FF0000", "~ 红 色 ~"}, {"CC00CC", "~ 紫 红 ~"}, {"9A35FF", "~ 紫 色 ~"}, {"8080C0", "~ 紫 蓝 ~"},
    {"0080C0", "~ 灰 蓝 ~"}, {"3535FF", "~ 蓝 色 ~"}, {"0080FF", "~ 淡 蓝 ~"}, {"80FFFF", "~ 亮 蓝 ~"},
    {"CEFFFF", "~ 粉 蓝 ~"}, {"FFFFFF", "~ 白 色 ~"}, {"C0C0C0", "~ 银 色 ~"}, {"808080", "~ 灰 色 ~"},
    {"408080", "~ 灰 绿 ~"}, {"008040", "~ 深 绿 ~"}, {"00972F", "~ 绿 色 ~"}, {"00FF40", "~ 亮 绿 ~"},
    {"00FF80", "~ 淡 绿 ~"}, {"80FF80", "~ 粉 绿 ~"},
};

// The moods: the label and the phrase written before the text; an empty
// phrase stands for "label" + "的说", "很" + label + "的说" when marked.
struct Mood {
  // When a phrase is given it wins, and `very` is then not looked at.
  std::string_view label, phrase;
  bool very = false;
};
constexpr Mood kMoods[] = {
    {"高兴", "", true}, {"幸福", "", true}, {"內向", "", true}, {"悲伤", "", true}, {"生气", "", true},
    {"抽烟", "美美地吸了一口烟，然后说"}, {"嘟嘴", "嘟着嘴的说"}, {"想吐", "快要吐的说"},
    {"羨慕", "非常羨慕的说"}, {"结巴", "结结巴巴的说"}, {"抓头", "抓着没洗的头说"},
    {"饿了", "肚子咕咕叫的说"}, {"发呆", "看着笨电脑发呆的说"}, {"微微笑", ""}, {"快要哭", ""},
    {"流口水", ""}, {"傻乎乎", ""}, {"很无辜", ""}, {"不舒服", "", true}, {"吐白沫", "口吐白沫的说"},
    {"不情愿", "", true}, {"拿菜刀", "手拿着菜刀恶狠狠地说"}, {"轻声细语", ""}, {"大声吆喝", ""},
    {"笑不拢嘴", ""}, {"百般无奈", ""}, {"心情郁闷", ""}, {"叹一口气", "叹了一口气的说"},
    {"伤心啜泣", ""}, {"哇哇大哭", ""}, {"一脸绝望", ""}, {"好生尷尬", ""}, {"红通着脸", ""},
    {"不怀好意", ""}, {"滿脸疑问", ""}, {"手足无措", ""}, {"喃喃自语", ""}, {"拳打脚踢", ""},
    {"非常痛苦", ""}, {"吞吞吐吐", ""}, {"拐弯抹角", ""}, {"左右为难", ""}, {"灾乐祸", "幸灾乐祸的说"},
    {"眉飞色舞", ""}, {"阴阳怪气", ""}, {"哭天抢地", ""}, {"牢骚滿腹", ""}, {"理屈词穷", ""},
    {"江郎才尽", ""}, {"凶神恶煞", ""}, {"眉歪眼斜", ""}, {"目光凜然", ""}, {"声嘶力竭", ""},
    {"意乱情迷", ""}, {"脸色铁青", ""}, {"失魂落魄", ""},
};

// Three cases, by example: 抽烟 has its own phrase and returns it unchanged; 微微笑 has none and gives
// 微微笑的说; 高兴 has none but is marked, and gives 很高兴的说.
std::string moodPhrase(const Mood& m) {
  if (!m.phrase.empty()) return std::string(m.phrase);
  // The label is made a std::string first because a character pointer and a string_view cannot be
  // joined with +.
  return (m.very ? "很" : "") + std::string(m.label) + "的说";
}

// A missing or non-numeric level counts as 0.
double levelOf(runtime::PageContext& ctx) {
  // The type is tested before the conversion, so a level held as text is not parsed but gives 0,
  // which leaves all three boxes of the bar disabled.
  const Value v = ctx.session["level"];
  return v.isNumber() ? v.toDouble() : 0;
}

// Writes the bar in document order: script, name and text field, colours, moods, check boxes. It
// needs ChatUser and level in the session, which admit sets at the door of the room.
void writeBar(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  // The raw strings use the delimiter ~ because the markup contains a bracket followed by a quote,
  // as in OnSend(), which would end a plain raw string early. The user name is the one variable
  // part here and passes through html::text. The addressee starts as 全部 with the picture 1.gif,
  // the same values that the entry for everybody in the people list hands to SelectWho.
  out.write(R"~(<script language="javascript">
function SelectClick(nn) {
  if (nn != "全部") window.location = "javascript:openwin('add.asp?user=" + encodeURIComponent(nn) + "',200,275)";
}
</script>
<script language="javascript" src="../type.js"></script>
<table width="100%" height="45" border="0" cellspacing="0">
<tr><td width="100%" height="6" nowrap><b>)~" + html::text(ctx.session["ChatUser"]) +
            R"~(：</b><input type="text" name="BoardTxt" size="40" maxlength="60" class="custtext">&nbsp;<input type="button" name="Enter" value="发送" class="buttons02" onclick="OnSend()"><input type="reset" name="exit" value="离开" class="buttons02" onclick="Leave()"></td></tr>
<tr><td width="712" height="21" colspan="2">对象：<label name="who" id="who" style="color:blue">全部</label><input type="hidden" name="peoplePhoto" id="peoplePhoto" value="1.gif">
<select name="word_color" class="font9" onchange="SetColor(this.value)">
)~");
  // The first entry doubles as the caption of the list, so it stays unstyled and readable. The
  // others get the same colour for text and background and show as plain swatches: FF0000 becomes
  // background-color:#FF0000;color:#FF0000. Whichever entry is put first in kColours takes the
  // caption's role.
  bool first = true;
  for (const Choice& c : kColours) {
    const std::string style = first ? "" : " style=\"background-color:#" + std::string(c.value) +
                                               ";color:#" + std::string(c.value) + "\"";
    // Values and labels go into the markup unescaped, here and in the mood list. That holds
    // because both tables are constants without quotes or angle brackets; a new entry must keep to
    // this.
    out.write("<option value=\"" + std::string(c.value) + "\"" + style + ">" + std::string(c.label) + "</option>\n");
    first = false;
  }
  // The leading mood entry has an empty value, so choosing it passes SetFeel an empty text instead
  // of a phrase.
  out.write("</select>\n<select name=\"word_mood\" class=\"font9\" onchange=\"SetFeel(this.value)\">\n"
            "<option value=\"\">说话表情</option>\n");
  for (const Mood& m : kMoods)
    out.write("<option value=\"" + moodPhrase(m) + "\">" + std::string(m.label) + "</option>\n");
  const double level = levelOf(ctx);
  // A box is usable when the level reaches its threshold, equality included. Level 1 enables only
  // 私聊, since 1 < 3 disables the other two; the level 99 given by admit enables all three.
  const auto box = [&](std::string_view name, std::string_view call, std::string_view caption, double threshold) {
    out.write("<input type=\"checkbox\" name=\"" + std::string(name) + "\" value=\"y\" onclick=\"" +
              std::string(call) + "(this)\"" + (level < threshold ? " disabled" : "") + ">" +
              std::string(caption) + "\n");
  };
  out.write("</select>\n");
  box("bold", "SetBold", "粗体", 3);
  box("italy", "SetItaly", "斜体", 3);
  box("only", "SetHidden", "私聊", 1);
  // The script follows the field it addresses, because getElementsByName finds only what has been
  // parsed so far.
  out.write("</td></tr>\n</table>\n<script language=\"javascript\">document.getElementsByName(\"BoardTxt\")[0].focus();</script>\n");
}

}  // namespace

void PQChachat::PQChabottom2I_init(runtime::PageContext& ctx) {
  // Inside the window the bar runs under runtime::guard with this method's name; the stand-alone
  // page calls writeBar directly.
  runtime::guard(ctx, "PQChabottom2I_init", [&] { writeBar(ctx); });
}

void PQChachat::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  // The title has to fall between these two pieces, while the head is still open, and the bar
  // between kWindowStyle and kWindowFoot, while its cell is open. The room name is escaped because
  // it is text typed by whoever set up the room.
  out.write(kWindowHead);
  out.write("<title>【" + html::text(ctx.session["RoomName"]) + "】---Quellin在线会议室</title>\n");
  out.write(kWindowStyle);
  PQChabottom2I_init(ctx);
  out.write(kWindowFoot);
}

void PQChabottom::I_init(runtime::PageContext& ctx) { writeBar(ctx); }

}  // namespace lumora::chat::rooms
