// The two media file pickers: every media entry, or a file of the user's
// own disk, handed to the player object of the window that opened the
// picker (its `creator`). SA_SelectVideo64.asp lists by order, selects the
// first entry and plays through filename and play().
#include "media/player/pages.h"

#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"

namespace lumora::media::player {
namespace {

enum class Variant { Seven, SixFour };

void writePicker(runtime::PageContext& ctx, Variant variant) {
  const bool seven = variant == Variant::Seven;
  // The start-up runs first, so a visitor without a session gets only its script.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.write(runtime::crlf("<html>\n<head>\n<title>选择播放文件</title>\n"
                                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"));
  // A local file plays from an object address (the field's value is a fake
  // path), made by the player's window: one of the picker's would end when
  // the picker closes, maybe before the player has read the file.
  const std::string hand = seven ? "p.URL = url;" : "p.filename = url;\n\tp.play();";
  std::string o =
      "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
      "<script language=\"JavaScript\" src=\"type.js\"></script>\n"
      "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
      "<script language=\"JavaScript\" src=\"PQQUELLIN.js\"></script>\n"
      "<script id=clientEventHandlersJS language=javascript>\n"
      "function handOver(url) {\n\tvar p = top.creator.document.VideoDisplay;\n\tp.style.visibility = \"visible\";\n\t" +
      hand + "\n\twindow.close();\n\treturn true;\n}\n"
      "function btnSetServer_onclick() {\n\tvar list = document.powersearch.playList;\n"
      "\tfor (var i = 0; i < list.options.length; i++) {\n"
      "\t\tif (list.options[i].selected && list.options[i].value != \"\") return handOver(list.options[i].value);\n\t}\n"
      "\talert(\"请选择播放文件!\");\n\treturn false;\n}\n"
      "function btnSetLocal_onclick() {\n\tvar local = document.powersearch.local;\n"
      "\tif (local.value != \"\" && local.files && local.files.length) return handOver(top.creator.URL.createObjectURL(local.files[0]));\n"
      "\talert(\"请选择播放文件!\");\n\treturn false;\n}\n"
      "function playList_ondblclick() {\n\tbtnSetServer_onclick();\n}\n</script>\n</head>\n"
      "<body topmargin=0 leftmargin=0 bgcolor=\"#6699cc\">\n"
      "<table width=\"100%\" border=0 cellspacing=0 cellpadding=0><tr><td width=\"60%\">\n"
      "<form name=\"powersearch\" id=\"powersearch\" method=\"post\" action=\"\">\n"
      "<table align=center width=150 height=150 bgcolor=\"#ffffff\" border=1 bordercolordark=\"#ffffff\" "
      "bordercolorlight=\"#000000\" rules=none style=\"opacity: .89\">\n"
      "<tr><td align=center><table border=0><tr><td align=left><br>\n"
      "<img src=\"images/arrow1.gif\">服务器文件:<input type=button name=btnSet value=\"播放\" class=buttons02 "
      "onclick=\"return btnSetServer_onclick()\"><br>\n"
      "<select id=playList name=playList size=8 style=\"width: 300px; height: 150px\" title=\"选择服务器文件\" "
      "ondblclick=\"playList_ondblclick()\">";
  bool first = true;
  for (const auto& row : ctx.db().query(seven ? "SELECT FromURL, VideoName FROM ZQ_Video ORDER BY ZQID DESC"
                                              : "SELECT FromURL, VideoName FROM ZQ_Video ORDER BY OrderNumber, ZQID")) {
    o += "<option value=\"" + html::attr(row["FromURL"]) + "\"" + (!seven && first ? " selected" : "") + ">" +
         html::text(row["VideoName"]) + "</option>";
    first = false;
  }
  o += "</select><br>\n<img src=\"images/arrow1.gif\">本地文件:<input type=button name=btnSet value=\"播放\" "
       "class=buttons02 onclick=\"return btnSetLocal_onclick()\"><br>\n"
       "<input type=file id=local name=local title=\"搜索本地文件\">\n</td></tr></table></td></tr>\n"
       "<tr><td height=50 valign=middle colspan=3>&nbsp;<font color=green>注意:</font>&nbsp;&nbsp;" +
       std::string(seven ? "双击可以选择当前项" : "双击可以播放当前选项") +
       "</td></tr>\n</table>\n<p></p>\n</form>\n</td></tr></table>\n</body>\n</html>\n";
  ctx.response.write(runtime::crlf(o));
}

}  // namespace

void PQsaselectvideo::I_init(runtime::PageContext& ctx) { writePicker(ctx, Variant::Seven); }

void PQsaselectvideo64::I_init(runtime::PageContext& ctx) { writePicker(ctx, Variant::SixFour); }

}  // namespace lumora::media::player
