// The composer toolbar's markup and client functions.
#include "messaging/messages/composer.h"

#include <array>

#include "runtime/text/html.h"

namespace lumora::messaging::messages {
namespace {

struct Emoticon {
  int picture;
  std::string_view title, code;
};
// Four rows of 8, 8, 8 and 3; picture 14 inserts ":_" though its title
// shows one more character.
constexpr std::array<Emoticon, 27> kEmoticons = {{
    {12, "笑脸:)", ":)"},     {9, "生气:(", ":("},      {19, "疑问?_?", "?_?"},  {18, "吃惊:o", ":o"},
    {11, "眼镜8)", "8)"},     {6, "Kiss:*", ":*"},      {15, "哭脸:~", ":~"},    {13, "吐舌头:p", ":p"},
    {21, "媚眼;)", ";)"},     {16, "害羞=^_^=", "=^_^="}, {8, "流口水:)~", ":)~"}, {1, "傻笑:D", ":D"},
    {7, "打颤:{", ":{"},      {14, "汗颜:_(", ":_"},    {17, "眨眼b)", "b)"},    {10, "尴尬@_@", "@_@"},
    {5, "脸红*^_^*", "*^_^*"}, {4, "惊讶^o^", "^o^"},   {3, "酷吧B)", "B)"},     {20, "明白:0", ":0"},
    {2, "傲慢K)", "K)"},      {22, "发怒%(", "%("},     {23, "羡慕*_*", "*_*"},  {24, "怒骂:8", ":8"},
    {25, "晕倒&)", "&)"},     {26, "大笑:()", ":()"},   {27, "欠扁@_#", "@_#"},
}};

struct Colour {
  std::string_view value, label;
};
constexpr std::array<Colour, 18> kColours = {{
    {"#000000", "黑色"}, {"#ff0000", "亮红"}, {"#0088ff", "海蓝"}, {"#0000ff", "亮蓝"}, {"#000088", "深蓝"},
    {"#888800", "黄绿"}, {"#008888", "蓝绿"}, {"#008800", "橄榄"}, {"#aa00cc", "紫色"}, {"#8800ff", "蓝紫"},
    {"#888888", "灰色"}, {"#ccaa00", "土黄"}, {"#ff8800", "金黄"}, {"#cc3366", "暗红"}, {"#ff00ff", "紫红"},
    {"#ee9966", "粉红"}, {"#6699ee", "天蓝"}, {"#3366cc", "蓝黑"},
}};

constexpr std::array<std::string_view, 10> kFonts = {
    "宋体", "楷体", "隶书", "仿宋", "黑体", "Georgia", "PMingLiU", "Courier New", "Webdings", "Wingdings"};

// One action phrase: pieces joined with nothing between; kOther and kOwn
// stand for the two names.
constexpr std::string_view kOther = "\x01";
constexpr std::string_view kOwn = "\x02";
struct Phrase {
  std::string_view label;
  std::array<std::string_view, 5> pieces;
};
constexpr std::array<Phrase, 33> kPhrases = {{
    {"招呼", {"热情地地向", kOther, "叫了声：“嗨，你好”"}},
    {"偷偷", {"蹑手蹑脚地溜到", kOther, "背后，掏出一把大锤子，嘿嘿......"}},
    {"晕倒", {kOwn, "口吐白沫，咕咚一声，栽倒在地。"}},
    {"臭美", {kOwn, "眉开眼笑地想：人都说打是疼，骂是爱，人家会不会，这个这个......"}},
    {"害羞", {kOwn, "低下头，嫣然一笑，露出颊上浅浅的梨涡，害羞地脸红了起来！"}},
    {"老板", {kOwn, "说道：“乖乖不得了，在下的老板来了，没功夫聊了。回见！”"}},
    {"太慢", {kOwn, "急得象热锅上的蚂蚁，不停地大叫：“快点！快点！怎么比猪还慢？！”"}},
    {"发呆", {kOwn, "一屁股坐在地上发起呆来。"}},
    {"离开", {kOwn, "大叫一声：“扯呼”，油门一加，意大利版的NSR车头提起，屁股冒烟，消失在一片茫茫白雾中……"}},
    {"离开", {kOwn, "留恋地说道：“世上没有不散的宴席，我先走一步了，大家保重。"}},
    {"厉害", {"看着", kOther, "，心想：现在的女孩真厉害……"}},
    {"可爱", {"觉得", kOther, "妹妹真是好可爱哟！"}},
    {"醒醒", {"用一根树枝捅了捅", kOther, "的鼻子：“醒醒呀，快醒醒。”"}},
    {"饮料", {"热情地向", kOther, "打招呼，并递上一杯香浓Coffee和一杯清香的茶，自己选哦。"}},
    {"求助", {"见", kOther, "不怀好意，连忙抓起电话：114，119，120，122，96315 ... 心想：“警察叔叔怎么还不来呀？”"}},
    {"锤子", {"对着", kOther, "狠狠的一锤当头敲下,微笑道：“", kOther, "，你给我发呆去吧！”"}},
    {"灰烬", {"从天上召来一道闪电把", kOther, "化为一堆灰烬。"}},
    {"道歉", {"结结巴巴地跟", kOther, "道歉“实在是对不住，我下次再也不敢了。”"}},
    {"坏事", {"和", kOther, "正邪恶地笑着,八成同时想到什么坏事头上。"}},
    {"报仇", {"对", kOther, "小声嘀咕：“君子报仇，十年不晚，五年后再来找你。”"}},
    {"活该", {"看着", kOther, "偷偷直乐，幸灾乐祸地说道：活该。"}},
    {"久仰", {"笑呵呵地对", kOther, "抱拳打揖“久仰阁下大名，如雷灌耳，今日相见，三生有幸！”"}},
    {"离开", {"依依不舍地对", kOther, "说道：“各位，我有事要先走了，咱们后会有期！”"}},
    {"叫好", {"对着", kOther, "拍手叫好。"}},
    {"长啸", {"迎风傲立船首，望滚滚江水东逝，仰天长啸“古往今来多英杰，中游击橹几轮回？”"}},
    {"佩服", {"不由得十分佩服地叹道：“普天之下，茫茫苍穹还有谁能与", kOther, "争锋啊？”"}},
    {"英雄", {"觉得天下英雄舍我其谁？"}},
    {"同意", {"非常同意", kOther, "的讲法！"}},
    {"不理", {"看都不看", kOther, "一眼，哼了一声，高高的把头扬了起来……不理你……"}},
    {"痴痴", {"痴痴地望着", kOther, "的身影，不禁呆了……"}},
    {"听话", {"拍了拍", kOther, "的头道：“", kOther, "乖，一会ㄦ给你买棒棒冰。”"}},
    {"打转", {"不怀好意地绕着", kOther, "打转，嘴巴里不知在嘀咕些什么。"}},
    {"不许", {"向", kOther, "摇摇食指，“小朋友，不可以这样喔！”"}},
}};

}  // namespace

const std::string_view kComposerScript = R"~(function setstyle(id) {
  var area = document.getElementById("MsgContent");
  var on = id.className == "but";
  id.className = on ? "tddown" : "but";
  if (id.id == "a1") { area.style.fontWeight = on ? "bold" : ""; document.getElementById("fontb").value = on ? "bold" : ""; }
  if (id.id == "a2") { area.style.fontStyle = on ? "italic" : ""; document.getElementById("fonti").value = on ? "italic" : ""; }
  if (id.id == "a3") { area.style.textDecoration = on ? "underline" : ""; document.getElementById("fontu").value = on ? "underline" : ""; }
}
function mover(id) { if (id.className == "") id.className = "but"; }
function mout(id) { if (id.className == "but") id.className = ""; }
function MM_findObj(n, d) {
  var p, i, x;
  if (!d) d = document;
  if ((p = n.indexOf("?")) > 0 && parent.frames.length) { d = parent.frames[n.substring(p + 1)].document; n = n.substring(0, p); }
  if (!(x = d[n]) && d.all) x = d.all[n];
  for (i = 0; !x && i < d.forms.length; i++) x = d.forms[i][n];
  for (i = 0; !x && d.layers && i < d.layers.length; i++) x = MM_findObj(n, d.layers[i].document);
  if (!x && d.getElementById) x = d.getElementById(n);
  return x;
}
function MM_showHideLayers() {
  var i, v, obj, args = MM_showHideLayers.arguments;
  for (i = 0; i < (args.length - 2); i += 3) {
    if ((obj = MM_findObj(args[i])) != null) {
      v = args[i + 2];
      if (obj.style) { obj = obj.style; v = (v == "show") ? "visible" : (v == "hide") ? "hidden" : v; }
      obj.visibility = v;
    }
  }
}
function selectimg(image) {
  var area = document.getElementById("MsgContent");
  area.value = area.value + image;
  MM_showHideLayers("facelay", "", "hide");
}
function addphrase(sel) {
  var area = document.getElementById("MsgContent");
  area.value = area.value + sel.value;
  sel.selectedIndex = 0;
}
)~";

// Both windows: ctrl+Enter sends through the window's own checkform, and
// the text is cut back to 210 characters on every key and pointer move.
const std::string_view kTextAreaScript = R"~(function center(e) {
  e = e || window.event;
  var area = document.form1.MsgContent;
  if (e && e.type == "keydown" && e.ctrlKey && e.keyCode == 13) checkform();
  if (area.value.length > 210) area.value = area.value.substring(0, 210);
}
function MM_reloadPage(init) {
  if (init == true) with (navigator) {
    if ((appName == "Netscape") && (parseInt(appVersion) == 4)) {
      document.MM_pgW = innerWidth; document.MM_pgH = innerHeight; onresize = MM_reloadPage;
    }
  } else if (innerWidth != document.MM_pgW || innerHeight != document.MM_pgH) location.reload();
}
MM_reloadPage(true);
)~";

const std::string_view kToggleFields =
    "<input type=\"hidden\" name=\"fontb\" id=\"fontb\" value=\"\">"
    "<input type=\"hidden\" name=\"fonti\" id=\"fonti\" value=\"\">"
    "<input type=\"hidden\" name=\"fontu\" id=\"fontu\" value=\"\">";

std::string emoticonLayer(int top) {
  std::string out =
      "<div id=\"facelay\" style=\"position:absolute; width:205px; height:150px; z-index:1; left: 75px; top: " +
      std::to_string(top) +
      "px; overflow: auto; visibility: hidden; background-color: #f2f8ff; border: 1px solid #000000\""
      " onclick=\"MM_showHideLayers('facelay','','hide')\">\r\n"
      "<table width=\"93%\" border=\"0\" cellspacing=\"1\" cellpadding=\"2\">\r\n";
  for (std::size_t i = 0; i < kEmoticons.size(); ++i) {
    if (i % 8 == 0) out += "<tr>";
    const Emoticon& e = kEmoticons[i];
    out += "<td><img src=\"image/img/" + std::to_string(e.picture) + ".gif\" style=\"cursor: pointer\" title=\"" +
           html::attr(e.title) + "\" onclick=\"selectimg('" + js::str(e.code) + "')\"></td>";
    if (i % 8 == 7 || i + 1 == kEmoticons.size()) out += "</tr>\r\n";
  }
  out += "</table>\r\n</div>\r\n";
  return out;
}

std::string composerToolbar(std::string_view other, std::string_view own) {
  std::string out =
      "<fieldset style=\"border: 1px solid #6699cc\">\r\n"
      "<table width=\"100%\" border=\"1\" bordercolor=\"#336699\" cellspacing=\"0\" cellpadding=\"0\"><tr>\r\n";
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> toggles = {
      {{"a1", "B"}, {"a2", "<i>I</i>"}, {"a3", "<u>U</u>"}}};
  for (const auto& [id, letter] : toggles)
    out += "<td id=\"" + std::string(id) +
           "\" width=\"20\" align=\"center\" onmousedown=\"setstyle(this)\" onmouseover=\"mover(this)\""
           " onmouseout=\"mout(this)\" style=\"font: bold 16px 'Times New Roman'; color: #ffcc33\">" +
           std::string(letter) + "</td>\r\n";
  out +=
      "<td class=\"td\" width=\"20\" align=\"center\""
      " onmousedown=\"this.className='tddown';MM_showHideLayers('facelay','','show')\""
      " onmouseup=\"this.className='but'\" onmouseover=\"this.className='but'\" onmouseout=\"this.className=''\">"
      "<img src=\"image/skin/face.gif\" width=\"15\" height=\"15\"></td>\r\n<td>";
  out += "<select name=\"fontcolor\" onchange=\"document.getElementById('MsgContent').style.color=this.value\">"
         "<option value=\" \" selected>字色</option>";
  for (const Colour& c : kColours)
    out += "<option value=\"" + std::string(c.value) + "\" style=\"color:" + std::string(c.value) + "\">" +
           std::string(c.label) + "</option>";
  out += "</select>\r\n<select name=\"font\" class=\"select\""
         " onchange=\"document.getElementById('MsgContent').style.fontFamily=this.value\">"
         "<option value=\"宋体\" selected>字体</option>";
  for (std::string_view f : kFonts)
    out += "<option value=\"" + std::string(f) + "\">" + std::string(f == "Courier New" ? "CourierNew" : f) +
           "</option>";
  out += "</select>\r\n<select name=\"fontsize\" id=\"fontsize\""
         " onchange=\"document.getElementById('MsgContent').style.fontSize=this.value+'px'\">"
         "<option value=\" \" selected>大小</option>";
  for (int s = 6; s <= 30; s += 2)
    out += "<option value=\"" + std::to_string(s) + "\">" + std::to_string(s) + "</option>";
  out += "</select>\r\n<select name=\"select1\" id=\"select1\" onchange=\"addphrase(this)\">"
         "<option value=\"\" selected>动作</option>";
  const std::string otherAttr = html::attr(other), ownAttr = html::attr(own);
  for (const Phrase& p : kPhrases) {
    std::string value;
    for (std::string_view piece : p.pieces) value += piece == kOther ? otherAttr : piece == kOwn ? ownAttr : std::string(piece);
    out += "<option value=\"" + value + "\">" + std::string(p.label) + "</option>";
  }
  out += "</select>\r\n</td></tr></table>\r\n</fieldset>\r\n";
  return out;
}

}  // namespace lumora::messaging::messages
