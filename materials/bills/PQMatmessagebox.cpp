// The materials result page: the message of an action in a small box and
// one button 确定, whose target follows the source word of the action.
#include "materials/bills/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::materials::bills {
namespace {

// Shows the message of a finished action in a box whose one button leads on. I_init writes the
// page in fixed pieces and takes the text from msg; clickScript turns source into the button's
// script by closing the window, opening an address from the table, or going back. A row whose
// number flag is set gets the bill number between address and after; for the others address is
// already complete.
struct Target {
  std::string_view source;
  std::string_view address;  // before the bill number, when it takes one
  std::string_view after;    // after the bill number
  bool number;
};

// The source words and their targets; the pages of the transfer and
// application rows are not part of the system and answer 404.
constexpr Target kTargets[] = {
    {"WZHS", "FinanceMaterialCheck.asp?titlebar=单据审核", "", false},
    {"materialinput", "MaterialInOrOutS3.asp?source=CRKFinish&OrderCode=", "&target=in", true},
    {"materialoutput", "MaterialInOrOutS3.asp?source=CRKFinish&OrderCode=", "&target=out", true},
    {"materialtransport", "MaterialTransport3.asp?source=CRKFinish&OrderCode=", "", true},
    {"financematerialcheck", "FinanceMaterialCheck.asp", "", false},
    {"materialprepare1", "materialprepare1finish.asp?ordercode=", "&source=wzzk-jl&Target=trans&TitleBar=物资转库-经理", true},
    {"materialprepare2", "materialprepare2finish.asp?ordercode=", "&source=wzzk_kg&Target=trans&TitleBar=物资转库-库管", true},
    {"materialfirstdeletefalse", "Materialfirstclass.asp", "", false},
    {"materialseconddeletefalse", "Materialsecondclass.asp", "", false},
    {"materialapply", "materialapplyfinish.asp?source=wzsq_finish&titlebar=物资申请&OrderCode=", "", true},
    {"materialapplyperfect", "materialapplyfinish.asp?source=wzsq_finish&titlebar=物资申请&OrderCode=", "", true},
    {"materialprepare1perfect", "materialprepare1finish.asp?source=wzsq_finish&titlebar=物资申请&OrderCode=", "", true},
    {"materialprepare2perfect", "materialprepare2finish.asp?source=wzsq_finish&titlebar=物资申请&OrderCode=", "", true},
    {"materialpreparefinance", "Materialbillchoosecw.asp?source=wzzk-cw&Target=trans&TitleBar=物资转库-财务", "", false},
    {"materialapplyfinish", "materialbillchoosekg.asp?source=wzzk-kg&Target=trans&TitleBar=物资转库-库管", "", false},
};

// The bill number as a whole number only; anything else is left out.
std::string billNumberOf(const Value& posted) {
  // The number becomes part of a script, so text that is not a whole number is replaced by
  // nothing. The address keeps its shape: with materialinput, "12" gives OrderCode=12&target=in
  // and "12a" gives OrderCode=&target=in.
  return whole::is(posted.toText(), whole::kKey) ? posted.toText() : std::string();
}

// Returns plain script text that is not yet escaped for markup; I_init does that when it writes
// the attribute.
std::string clickScript(runtime::PageContext& ctx) {
  const std::string source = ctx.request["source"].toText();
  // Stands apart from the table because it has no address to open.
  if (source == "closewindow") return "window.close()";
  for (const Target& t : kTargets) {
    // Words are compared exactly and the first match wins, so a second row with the same word
    // would never be reached.
    if (t.source != source) continue;
    std::string address(t.address);
    // after is used only together with a number. A row with number false must hold its full
    // address in the address field, as its after text would be dropped.
    if (t.number) address += billNumberOf(ctx.request["OrderCode"]) + std::string(t.after);
    return runtime::navigateScript("window", address);
  }
  // A missing or unknown source goes back one page in the browser history, so a new source word
  // works without a row here, but only as a way back.
  return "window.history.go(-1)";
}

}  // namespace

void PQMatmessagebox::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<title>System notice</title>\r\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" "
            "title=\"style\">\r\n<script language=\"javascript\" src=\"../type.js\"></script>\r\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\r\n</head>\r\n");
  out.write("<body topmargin=\"2\" marginheight=\"0\" marginwidth=\"0\" leftmargin=\"0\" >\r\n<p></p><br>\r\n"
            "<center>\r\n<p align=\"center\"><br>\r\n");
  // The outer table opened here stays open while the title bar and the message box are written,
  // and the last table piece closes it. The writes therefore have to keep their order.
  out.write("<TABLE cellSpacing=0 cellPadding=0 width=230>\r\n<TR>\r\n<TD align=middle>\r\n"
            "<TABLE cellSpacing=0 cellPadding=0 width=308 bgColor=#3399ff>\r\n<TR>\r\n"
            "<TD height=2 width=113><p align=\"center\">\u3000</p></TD>\r\n"
            "<TD height=23 width=191><DIV align=left><font color=#ffffff>Quellin 提示</font></DIV></TD>\r\n"
            "</TR>\r\n</TABLE>\r\n");
  // msg is read from the query string alone, so a posted field of that name has no effect, while
  // clickScript looks up source and OrderCode in the request as a whole. The text goes through
  // boxMessage before it enters the markup.
  out.write("<TABLE align=center cellSpacing=1 cellPadding=4 width=306 bgColor=#416327 height=100>\r\n"
            "<TR vAlign=top bgColor=#A49FD6>\r\n<TD class=main1 width=292 height=53><p align=\"center\"><br>" +
            runtime::boxMessage(ctx.request.queryString()["msg"].toText()) + "</p></p></TD>\r\n</TR>\r\n");
  // The script is escaped as an attribute value because its addresses contain ampersands; the
  // browser turns them back before running it. The page has no form, so the submit button sends
  // nothing and only its onclick acts.
  out.write("<TR bgColor=#A49FD6>\r\n<TD class=main1 width=292 height=27><div align=\"center\">\r\n"
            "\t<INPUT class=buttons02 type=submit size=3 value=确定 name=Submit2\r\n\tonclick=\"" +
            html::attr(clickScript(ctx)) + "\"\r\n\t> </div></TD>\r\n</TR>\r\n</TABLE>\r\n");
  // Draws the lower edge of the box, then closes the cell, row and table that were opened around
  // the title bar.
  out.write("<TABLE cellSpacing=0 cellPadding=0 width=307 bgColor=#6d8e4d>\r\n<TR>\r\n<TD width=119 height=2></TD>\r\n"
            "<TD width=206 height=2><DIV align=right></DIV></TD>\r\n</TR>\r\n</TABLE>\r\n</TD>\r\n</TR>\r\n</TABLE>\r\n");
  out.write("<p align=\"center\"><br></p>\r\n<div align=\"center\"></div>\r\n</center>\r\n<p><br></p>\r\n"
            "</body>\r\n</html>\r\n");
}

}  // namespace lumora::materials::bills
