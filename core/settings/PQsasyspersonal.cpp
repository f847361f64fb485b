// The signed-in user's settings form: refresh time, sound, the short-message
// pop-up flag, rows per page and the face picture.
#include "core/settings/pages.h"

#include "runtime/text/html.h"
#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"

#include <string>

namespace lumora::core::settings {
namespace {

constexpr std::string_view kHead = R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" type="text/css" href="style.css">
<link rel="stylesheet" type="text/css" href="table.css">
<script language="javascript">
function check(){
var f=document.form1;
if(f.RefreshTime.value.length==0){alert("请填写系统刷新频率");f.RefreshTime.focus();return false;}
if(isNumber(f.RefreshTime.value)==0){alert("系统刷新频率必须为数字");f.RefreshTime.focus();return false;}
if(parseFloat(f.RefreshTime.value)<20){alert("系统刷新频率最小值是20");f.RefreshTime.value=20;f.RefreshTime.focus();return false;}
if(parseFloat(f.RefreshTime.value)>7200){alert("系统刷新频率最大值是7200");f.RefreshTime.value=7200;f.RefreshTime.focus();return false;}
if(f.MaxRowPerPage.value.length==0){alert("请填写系统每页显示行数！");f.MaxRowPerPage.focus();return false;}
if(isNumber(f.MaxRowPerPage.value)==0){alert("系统每页显示行数必须为数字");f.MaxRowPerPage.focus();return false;}
if(parseFloat(f.MaxRowPerPage.value)<1){alert("系统每页显示行数最小值是1");f.MaxRowPerPage.focus();return false;}
return true;
}
function selectimg(n){
document.form1.faceimg.value=n;
document.form1.headimg.src="image/face/"+n+".gif";
MM_showHideLayers('Zhong','','hide');
}
function MM_findObj(n, d){
var p,i,x;
if(!d) d=document;
if((p=n.indexOf("?"))>0&&parent.frames.length){d=parent.frames[n.substring(p+1)].document;n=n.substring(0,p);}
if(!(x=d[n])&&d.all) x=d.all[n];
for(i=0;!x&&i<d.forms.length;i++) x=d.forms[i][n];
for(i=0;!x&&d.layers&&i<d.layers.length;i++) x=MM_findObj(n,d.layers[i].document);
if(!x&&d.getElementById) x=d.getElementById(n);
return x;
}
function MM_showHideLayers(){
var i,v,obj,args=MM_showHideLayers.arguments;
for(i=0;i<(args.length-2);i+=3) if((obj=MM_findObj(args[i]))!=null){
v=args[i+2];
if(obj.style){obj=obj.style;v=(v=='show')?'visible':(v=='hide')?'hidden':v;}
obj.visibility=v;
}
}
</script>
</head>
<body topmargin="10" leftmargin="0">
<form method="post" action="SA_SysPersonalDo.asp" name="form1" id="form1" onsubmit="return check()">
<table width="90%" align="center" border="0" cellspacing="0" cellpadding="0" bgcolor="#F5F5F5">
<tr><td bgcolor="#336699" height="19"><font color="#FFFFFF">&nbsp;<img src="images/arrow1.gif">&nbsp;系统个性化设置</font></td></tr>
<tr><td>
<table border="0" width="100%" cellspacing="1" cellpadding="2">
)~";

std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view text) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" value=\"" +
         std::string(value) + "\"" + (checked ? " checked" : "") + ">" + std::string(text);
}

}  // namespace

void PQsasyspersonal::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value user = ctx.session.get("UserName");
  const runtime::PersonalRow v = runtime::settingsFormValues(runtime::loadPersonalRow(ctx.db(), user));
  const Value storedFace = ctx.db().scalar("SELECT faceImg FROM ZQ_UserInfor WHERE UserName = ?", {user});
  const std::string face = storedFace.isBlank() ? "1" : storedFace.toText();
  // Stored whole numbers are shown as numbers; a refresh time below 20 shows 20.
  const std::string refresh = std::to_string(v.RefreshTime.toInt64());
  const std::string sysConfig = v.SysConfig.toText();

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td width=\"150\" align=\"right\">系统刷新频率<font color=\"#ff0000\">*</font></td>"
            "<td width=\"495\"><input type=\"text\" name=\"RefreshTime\" class=\"shorttext\" maxlength=\"5\" size=\"5\" value=\"" +
            html::attr(refresh) + "\">秒 <font color=\"#808080\">系统刷新频率，默认值20秒。</font></td></tr>\n");
  const bool soundOff = v.Sound.toText() == "0";
  out.write("<tr><td width=\"150\" align=\"right\">声音提示</td><td width=\"495\">" +
            radio("Sound", "0", soundOff, "关闭") + radio("Sound", "1", !soundOff, "打开") + "</td></tr>\n");
  const bool popUp = !sysConfig.empty() && sysConfig[0] == '1';
  out.write("<tr><td width=\"150\" align=\"right\">有短信自动弹出窗口</td><td width=\"495\">" +
            radio("ShotMsg", "1", popUp, "是") + radio("ShotMsg", "0", !popUp, "否") + "</td></tr>\n");
  out.write("<tr><td width=\"150\" align=\"right\">系统每页显示行数</td><td width=\"495\"><input type=\"text\" "
            "name=\"MaxRowPerPage\" class=\"shorttext\" maxlength=\"5\" size=\"5\" value=\"" +
            html::attr(v.MaxRowPerPage) + "\"> <font color=\"#808080\">系统默认显示9行</font></td></tr>\n");
  out.write("<tr><td width=\"150\" align=\"right\">头像</td><td width=\"495\">\n");
  out.write("<input type=\"hidden\" name=\"faceimg\" value=\"" + html::attr(face) + "\">\n");
  out.write("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"35\" bgcolor=\"#FFFFFF\" "
            "style=\"cursor:pointer\" onclick=\"MM_showHideLayers('Zhong','','show')\"><img name=\"headimg\" "
            "id=\"headimg\" src=\"image/face/" + html::attr(face) +
            ".gif\" width=\"32\" height=\"32\" border=\"0\"></td><td class=\"but\" "
            "onmousedown=\"this.className='tddown'\" onmouseup=\"this.className='but'\" "
            "onclick=\"MM_showHideLayers('Zhong','','show')\"><font face=\"Webdings\">6</font></td></tr></table>\n");
  out.write("<div id=\"Zhong\" style=\"position:absolute; width:55px; height:200px; overflow:auto; "
            "visibility:hidden; background-color:#336699; cursor:pointer\">\n");
  for (int n = 1; n <= 84; ++n)
    out.write("<img src=\"image/face/" + std::to_string(n) + ".gif\" onclick=\"selectimg('" + std::to_string(n) +
              "')\"><br>\n");
  out.write("</div>\n</td></tr>\n");
  out.write("<tr><td colspan=\"2\">注意：加<font color=\"#ff0000\">*</font>号的为必填项。</td></tr>\n");
  out.write("<tr><td colspan=\"2\" align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\">"
            "&nbsp;<input type=\"button\" name=\"btnOK\" value=\"关闭\" class=\"buttons02\" "
            "onclick=\"parent.window.close()\"></td></tr>\n");
  out.write("</table>\n</td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::core::settings
