// A dialog that gathers addresses from the user's business cards and hands
// them back joined by "*". No page of the system opens it yet.
#include "messaging/extsend/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extsend {

// Builds the whole dialog as one HTML page and puts the data into its script: each card found by
// the query becomes an option assignment inside the browser function ProvInit, which fills the
// left list. Entries then move between the two lists in the browser through AddItem and
// DeleteItem, without another request. The submit button reads the right list and hands the result
// over through window.returnValue and pickerClose. The startup calls must stay ahead of the first
// write, because the session check decides whether this page is written at all.
void PQsaselectaddress::I_init(runtime::PageContext& ctx) {
  // The session check first: a visitor who is not signed in gets the entry
  // script alone.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.write("<HTML><HEAD><TITLE>选择联系人</TITLE>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<link href=\"style.css\" rel=\"stylesheet\" type=\"text/css\" title=\"style\">\r\n"
            "<link href=\"table.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
            "<script src=\"type.js\" type=\"text/javascript\"></script>\r\n");
  out.write(runtime::pickerScriptTag());
  out.write("<script language=\"javascript\">\r\nfunction ProvInit() {\r\n"
            "\tvar list = document.powersearch.select;\r\n\tlist.options.length = 0;\r\n");
  // Counts from zero because it is the option index in the browser list: the first card goes to
  // options[0], the second to options[1], without gaps. With no cards, ProvInit only empties the
  // list.
  int i = 0;
  // There is no join with OA_CardClass here, so a card whose class was deleted is still offered,
  // unlike in PQsaselectpeople.
  for (const auto& row : ctx.db().query(
           "SELECT Name, Email FROM ZQ_AddressList WHERE UserName = ? AND Email IS NOT NULL AND Email <> ''"
           " ORDER BY ZQID",
           {ctx.session["UserName"]}))
    out.write("\tlist.options[" + std::to_string(i++) + "] = new Option(\"" + js::str(row["Name"]) + "\", \"" +
              js::str(row["Email"]) + "\");\r\n");
  // This brace closes ProvInit, so the option lines must be written before it.
  out.write("}\r\n</script>\r\n<script src=\"PQQUELLIN.js\" type=\"text/javascript\"></script>\r\n");
  // The submit takes every entry of the right list, whether highlighted or not. Entries a and b
  // give "a*b", with no star at either end, unlike the framed "*a*b*" of PQsaselectpeople. An
  // empty list only raises the alert and leaves the dialog open.
  out.write("<script language=\"javascript\">\r\n"
            "function btnSet_onclick() {\r\n"
            "\tvar chosen = document.powersearch.jobarea;\r\n"
            "\tif (chosen.options.length == 0) { alert(\"请选择用户！\"); return; }\r\n"
            "\tvar values = [];\r\n"
            "\tfor (var i = 0; i < chosen.options.length; i++) values.push(chosen.options[i].value);\r\n"
            "\twindow.returnValue = values.join(\"*\");\r\n"
            "\tpickerClose(window.returnValue);\r\n"
            "}\r\n"
            "function select_ondblclick() { AddItem('select', 'jobarea', ''); }\r\n"
            "function jobarea_ondblclick() { DeleteItem('jobarea'); }\r\n"
            "</script>\r\n</HEAD>\r\n");
  // ProvInit waits for onload because the script stands in the head, where the form and its lists
  // do not exist yet.
  out.write("<body onload=\"ProvInit()\" topmargin=\"10\" leftmargin=\"0\" bgcolor=\"#6699cc\">\r\n");
  out.write("<table width=\"100%\" border=\"0\"><tr><td width=\"60%\">\r\n");
  // Returning false keeps the browser from submitting the form, so the result leaves through
  // btnSet_onclick alone.
  out.write("<form name=\"powersearch\" id=\"powersearch\" onsubmit=\"return false\">\r\n");
  out.write("<input type=\"hidden\" name=\"source\" value=\"" + html::attr(ctx.request["source"]) + "\">\r\n");
  out.write("<table width=\"350\" align=\"center\" bgcolor=\"#f3f3f3\" border=\"1\" bordercolor=\"#000000\" "
            "bordercolordark=\"#ffffff\" cellpadding=\"0\" cellspacing=\"0\">\r\n");
  out.write("<tr><td colspan=\"3\" height=\"20\" bgcolor=\"#336699\" align=\"center\"><font color=\"#FFFFFF\">"
            "选择用户</font></td></tr>\r\n");
  out.write("<tr><td height=\"180\"><select name=\"select\" id=\"select\" multiple size=\"14\" style=\"width:150px\" "
            "ondblclick=\"select_ondblclick()\"></select></td>\r\n"
            "<td height=\"180\" align=\"center\"><p><input type=\"button\" class=\"buttons02\" value=\"添加>>\" "
            "onclick=\"AddItem('select','jobarea', '')\"></p><p><input type=\"button\" class=\"buttons02\" "
            "value=\"<<删除\" onclick=\"DeleteItem('jobarea')\"></p></td>\r\n"
            "<td height=\"80\"><select name=\"jobarea\" id=\"jobarea\" multiple size=\"14\" style=\"width:120px\" "
            "ondblclick=\"jobarea_ondblclick()\"></select></td></tr>\r\n");
  out.write("<tr><td colspan=\"3\" height=\"50\">注意:<br>&nbsp;&nbsp;1、按住Ctral、Shift键可以多选。<br>"
            "&nbsp;&nbsp;2、双击可以添加/删除当前项</td></tr>\r\n");
  out.write("<tr><td colspan=\"3\" height=\"50\" align=\"center\"><input type=\"button\" name=\"btnSet\" "
            "class=\"buttons02\" value=\"提交\" onclick=\"btnSet_onclick()\"> <input type=\"reset\" name=\"close\" "
            "class=\"buttons02\" value=\"关闭\" onclick=\"pickerClose()\"></td></tr>\r\n");
  out.write("</table>\r\n</form>\r\n</td><td></td></tr></table>\r\n</body>\r\n</HTML>\r\n");
}

}  // namespace lumora::messaging::extsend
