// The notepad's fixed client scripts. The right-click menu is a layer of
// the page itself, so it works in every browser the system serves.
#include "desk/calendar/notepad_script.h"

namespace lumora::desk::calendar {

const std::string_view kNotepadToolbarScript = R"JS(<style>
#tblCoolbar { background-color: #6699cc; color: #ffffff; }
#tblCoolbar table { background-color: #6699cc; color: #ffffff; border: 1px solid #6699cc; cursor: pointer; }
#tblCoolbar td { font-size: 9pt; padding: 1px 1px 1px 1px; }
#notepadMenu { position: absolute; visibility: hidden; z-index: 99999; }
#notepadMenu a, #notepadMenu a:visited { text-decoration: none; font-family: Arial; font-size: 8pt; }
#notepadMenu td { font-size: 9pt; }
</style>
<script language="javascript">
var sOffBackColor = "#6699cc", sOffTextColor = "#ffffff", sOffBorderColor = "#6699cc", sOffPadding = "1px 1px 1px 1px";
var sOverBackColor = "#336699", sOverTextColor = "yellow", sOverBorderColor = "white black black white", sOverPadding = "1px 1px 1px 1px";
var sDownBackColor = "#336699", sDownTextColor = "yellow", sDownBorderColor = "black white white black", sDownPadding = "2px 0px 0px 2px";
var eActiveButton = null;
var currentEvent = null;
function SetButtonPadding(eButton, sPaddingStyle) {
  eButton.rows[0].cells[0].style.padding = sPaddingStyle;
}
function setLook(eButton, back, text, border) {
  if (back != null) eButton.style.backgroundColor = back;
  if (text != null) eButton.style.color = text;
  if (border != null) eButton.style.borderColor = border;
}
function button_over(eButton, e) {
  if (e && e.relatedTarget && eButton.contains(e.relatedTarget)) return;
  setLook(eButton, sOverBackColor, sOverTextColor, eButton != eActiveButton ? sOverBorderColor : null);
}
function button_out(eButton, e) {
  if (e && e.relatedTarget && eButton.contains(e.relatedTarget)) return;
  if (eButton != eActiveButton) {
    setLook(eButton, sOffBackColor, sOffTextColor, sOffBorderColor);
    SetButtonPadding(eButton, sOffPadding);
  } else {
    setLook(eButton, sDownBackColor, sDownTextColor, sDownBorderColor);
  }
}
function button_down(eButton) {
  setLook(eButton, null, null, sDownBorderColor);
  SetButtonPadding(eButton, sDownPadding);
}
function button_up(eButton) {
  if (eActiveButton && eActiveButton != eButton) {
    setLook(eActiveButton, sOffBackColor, sOffTextColor, sOffBorderColor);
    SetButtonPadding(eActiveButton, sOffPadding);
    eActiveButton = null;
    window.status = window.defaultStatus;
  }
  if (eButton != eActiveButton) {
    eActiveButton = eButton;
    setLook(eButton, null, sDownTextColor, sDownBorderColor);
    SetButtonPadding(eButton, sDownPadding);
  } else {
    setLook(eButton, sOverBackColor, sOverTextColor, sOverBorderColor);
    SetButtonPadding(eButton, sOverPadding);
    eActiveButton = null;
    window.status = window.defaultStatus;
  }
}
var isie = document.getElementById ? 1 : 0;
var html = '';
if (isie == 1) {
  var cell = '<td style="cursor:pointer;border:1pt solid #CCCCCC" onmouseover="this.style.background=\'#CFD6E8\';this.style.border=\'1pt solid #737B92\'" onmouseout="this.style.background=\'#CCCCCC\';this.style.border=\'1pt solid #CCCCCC\'"';
  html = '<table style="border:1pt solid #808080" bgcolor="#CCCCCC" width="140" height="100" cellpadding="0" cellspacing="1">' +
    '<tr>' + cell + ' id="i7" onclick="menuAction(\'refresh\')">&nbsp;<img src="images/menurefresh.gif" width="12" height="12" border="0" hspace="0" vspace="0" align="absmiddle">&nbsp;刷新</td></tr>' +
    '<tr><td><img src="images/pixel.gif" width="130" height="1"></td></tr>' +
    '<tr>' + cell + ' id="i8" onclick="menuAction(\'in\')">&nbsp;<img src="images/menuzoom.gif" width="12" height="12" border="0" hspace="0" vspace="0" align="absmiddle">&nbsp;放大</td></tr>' +
    '<tr>' + cell + ' id="i9" onclick="menuAction(\'out\')">&nbsp;<img src="images/menuzoom.gif" width="12" height="12" border="0" hspace="0" vspace="0" align="absmiddle">&nbsp;缩小</td></tr>' +
    '</table>';
}
function zoomBy(f) {
  var z = parseFloat(document.body.style.zoom);
  document.body.style.zoom = (z && z != 0) ? z * f : f;
}
function menuAction(what) {
  if (what == 'refresh') window.location.href = window.location.href;
  if (what == 'in') zoomBy(1.6);
  if (what == 'out') zoomBy(0.625);
}
function dopopup(x, y) {
  if (isie != 1) return;
  var menu = document.getElementById('notepadMenu');
  if (!menu) {
    menu = document.createElement('div');
    menu.id = 'notepadMenu';
    document.body.appendChild(menu);
  }
  menu.innerHTML = html;
  menu.style.left = x + 'px';
  menu.style.top = y + 'px';
  menu.style.width = '140px';
  menu.style.height = '100px';
  menu.style.visibility = 'visible';
}
function hidepopup() {
  var menu = document.getElementById('notepadMenu');
  if (menu) menu.style.visibility = 'hidden';
}
function click(e) {
  e = e || window.event;
  if (isie == 1 && e && (e.button == 2 || e.button == 3)) dopopup(e.pageX - 1, e.pageY - 1);
  else hidepopup();
}
if (isie == 1) {
  document.oncontextmenu = function (e) { e = e || window.event; dopopup(e.pageX, e.pageY); return false; };
  document.onmousedown = click;
}
</script>
)JS";

const std::string_view kNoteWindowScript = R"JS(<script language="javascript">
var x0 = 0, y0 = 0, x1 = 0, y1 = 0;
var offx = 6, offy = 6;
var moveable = false;
var hover = '#6699cc', normal = '#336699';
var MsgBgColor = '#3399ff';
var index = 10000;
var dragBar = null;
function textOf(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}
function xWin(id, w, h, l, t, tit, pro) {
  index = index + 2;
  this.id = id;
  this.width = w;
  this.height = h;
  this.left = l;
  this.top = t;
  this.zIndex = index;
  this.title = tit;
  this.pro = pro;
  this.bulid = bulid;
  this.bulid();
}
function bulid() {
  var mark = 'width:12px;border-width:0px;color:white;cursor:pointer;';
  var str = '<div id="xMsg' + textOf(this.id) + '" style="z-index:' + this.zIndex + ';width:' + this.width + 'px;height:' + this.height +
    'px;left:' + this.left + 'px;top:' + this.top + 'px;background-color:' + normal + ';color:' + normal +
    ';font-size:12px;font-family:Verdana;position:absolute;cursor:default;border:2px solid ' + normal + ';" onmousedown="getFocus(this)">' +
    '<div style="border-left:1px solid #ffffff;border-top:1px solid #ffffff;border-right:1px solid #000000;border-bottom:1px solid #000000;background-color:' + normal +
    ';width:' + (this.width - 6) + 'px;height:20px;color:white;" onmousedown="startDrag(this, event)" onmouseup="stopDrag(this, event)" onmousemove="drag(this, event)">' +
    '<span style="display:inline-block;width:' + (this.width - 52) + 'px;padding-left:3px;" title="' + textOf(this.pro) + '">' + textOf(this.title) + '</span>' +
    '<span style="' + mark + '" title="修改文档" onclick="modi(this)">√</span>' +
    '<span style="' + mark + '" title="显示/隐藏切换" onclick="min(this)">－</span>' +
    '<span style="' + mark + '" title="删除文档：' + textOf(this.title) + '" onclick="del(this)">×</span>' +
    '</div><div style="width:100%;height:' + (this.height - 24) + 'px;background-color:' + MsgBgColor +
    ';line-height:14px;word-break:break-all;padding:3px;overflow:auto;">' +
    '<iframe frameborder="0" border="0" width="100%" height="100%" src="OA_NoteMsgShow.asp?OAID=' + encodeURIComponent(this.id) + '"></iframe></div>' +
    '</div><div style="width:' + this.width + 'px;height:' + this.height + 'px;top:' + this.top + 'px;left:' + this.left + 'px;z-index:' +
    (this.zIndex - 1) + ';position:absolute;background-color:black;filter:alpha(opacity=40);opacity:0.4;"></div>';
  document.body.insertAdjacentHTML('beforeEnd', str);
}
function startDrag(obj, e) {
  e = e || window.event;
  var win = obj.parentNode, shadow = win.nextSibling;
  if (obj.setPointerCapture && e.pointerId !== undefined) obj.setPointerCapture(e.pointerId);
  dragBar = obj;
  x0 = e.clientX;
  y0 = e.clientY;
  x1 = parseInt(win.style.left);
  y1 = parseInt(win.style.top);
  normal = obj.style.backgroundColor;
  obj.style.backgroundColor = hover;
  win.style.borderColor = hover;
  obj.nextSibling.style.color = hover;
  shadow.style.left = (x1 + offx) + 'px';
  shadow.style.top = (y1 + offy) + 'px';
  moveable = true;
}
function drag(obj, e) {
  e = e || window.event;
  if (!moveable || obj != dragBar) return;
  var win = obj.parentNode, shadow = win.nextSibling;
  win.style.left = (x1 + e.clientX - x0) + 'px';
  win.style.top = (y1 + e.clientY - y0) + 'px';
  shadow.style.left = (parseInt(win.style.left) + offx) + 'px';
  shadow.style.top = (parseInt(win.style.top) + offy) + 'px';
}
function stopDrag(obj, e) {
  if (obj != dragBar) return;
  var win = obj.parentNode, shadow = win.nextSibling;
  win.style.borderColor = normal;
  obj.style.backgroundColor = normal;
  obj.nextSibling.style.color = normal;
  shadow.style.left = win.style.left;
  shadow.style.top = win.style.top;
  moveable = false;
  dragBar = null;
}
// The pointer may leave the title bar during a drag: the page passes its
// moves and the release on to the bar being dragged.
document.addEventListener('mousemove', function (e) { if (dragBar) drag(dragBar, e); });
document.addEventListener('mouseup', function (e) { if (dragBar) stopDrag(dragBar, e); });
function getFocus(obj) {
  index = index + 2;
  obj.style.zIndex = index;
  obj.nextSibling.style.zIndex = index - 1;
}
function min(obj) {
  var win = obj.parentNode.parentNode, shadow = win.nextSibling, bar = obj.parentNode, content = bar.nextSibling;
  if (content.style.display == 'none') {
    win.style.height = (parseInt(content.style.height) + parseInt(bar.style.height) + 4) + 'px';
    shadow.style.height = win.style.height;
    content.style.display = 'block';
    obj.innerHTML = '－';
  } else {
    win.style.height = (parseInt(bar.style.height) + 4) + 'px';
    shadow.style.height = win.style.height;
    obj.innerHTML = '＋';
    content.style.display = 'none';
  }
}
function saveNote(answer) {
  if (answer && answer.Filename) {
    formsave.filename.value = answer.Filename;
    formsave.content.value = answer.content;
    formsave.OAID.value = answer.OAID;
    formsave.action = 'OA_NotePad.asp';
    formsave.submit();
  }
}
function modi(obj) {
  var id = obj.parentNode.parentNode.id;
  pickerOpen('OA_NotePadInfo.asp?AddOrEdit=edit&OAID=' + encodeURIComponent(id), {width: 300, height: 400, args: ''}, saveNote);
}
function del(obj) {
  var id = obj.parentNode.parentNode.id;
  if (confirm('删除后文档不可恢复，您确定要删除吗？')) window.location.href = 'OA_NotePad.asp?operate=delete&OAID=' + encodeURIComponent(id);
}
function BtnClick(source) {
  switch (source) {
    case 'new':
      pickerOpen('OA_NotePadInfo.asp', {width: 300, height: 400, args: ''}, saveNote);
      break;
    case 'timeup':
    case 'timedown':
    case 'up':
    case 'down':
      window.location.href = 'OA_NotePad.asp?sort=' + source;
      break;
  }
}
</script>
)JS";

}  // namespace lumora::desk::calendar
