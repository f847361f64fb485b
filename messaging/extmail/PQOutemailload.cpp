// The wait page in front of POP3 receiving: sends the browser on to
// PopMail.asp at once and animates a bar and a blinking text until that
// page answers. The same fixed document for everyone; the session is
// checked by the receiving page.
#include "messaging/extmail/pages.h"

namespace lumora::messaging::extmail {

void PQOutemailload::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<meta http-equiv=\"refresh\" content=\"0;url=PopMail.asp\">\r\n");
  out.write("<body background=\"../images/menubg.gif\">\r\n");
  out.write("<div style=\"position:absolute; top:160px; left:180px; width:322px; height:14px; "
            "border:1px solid #707888; background-color:#f2f8ff; overflow:hidden\">"
            "<div id=\"pimg\" style=\"position:absolute; top:-1px; left:0px; white-space:nowrap\"></div></div>\r\n");
  out.write("<div id=\"abc\" style=\"position:absolute; top:180px; left:240px; font-size:9pt; "
            "color:#f4f4f4\">正在接收邮件，请稍候.............</div>\r\n");
  out.write(R"(<script language="javascript">
var s = new Array("#050626", "#0a0b44", "#0f1165", "#1a1d95", "#1c1fa7", "#1c20c8", "#060cff", "#2963f8");
function block(colour) {
  return '<input style="width:15px; height:10px; border:0; margin:1px; background-color:' + colour + '">';
}
function ls() {
  var html = "";
  for (var i = 0; i < s.length; i++) html += block(s[i]);
  document.getElementById("pimg").innerHTML = html;
}
function rs() {
  var html = "";
  for (var i = s.length - 1; i >= 0; i--) html += block(s[i]);
  document.getElementById("pimg").innerHTML = html;
}
ls();
var g = 0;
var sped = 0;
function str() {
  var p = document.getElementById("pimg");
  var left = p.offsetLeft;
  if (left < 350 && g == 0) {
    if (sped == 0) { ls(); sped = 1; }
    p.style.left = (left + 2) + "px";
    setTimeout(str, 1);
    return;
  }
  g = 1;
  if (left > -200) {
    if (sped == 1) { rs(); sped = 0; }
    p.style.left = (left - 2) + "px";
    setTimeout(str, 1);
    return;
  }
  g = 0;
  str();
}
function flashs() {
  var t = document.getElementById("abc");
  t.style.color = t.style.color == "red" ? "blue" : "red";
  setTimeout(flashs, 500);
}
flashs();
str();
</script>
)");
}

}  // namespace lumora::messaging::extmail
