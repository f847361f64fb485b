// The log settings form: the number of days back a day with items may
// still be changed.
#include "workplan/logs/pages.h"

#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "workplan/logs/log_records.h"

namespace lumora::workplan::logs {

// Writes a form with one text field that holds the current number of days, as daysEdit gives it,
// and posts it to OA_LogConfigDo.asp. A user without CHKPMM06 gets none of the form.
void PQWoroalogconfig::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const long long days = daysEdit(ctx);
  // Stands before the first write because endPage ends the request here; moved further down, part
  // of the form would already have been written.
  if (!runtime::haspower(ctx, "CHKPMM06")) runtime::endPage();
  auto& out = ctx.response;
  // The field takes free text of up to 50 characters and has no script check, so whether it is a
  // whole number is decided when the receiving page converts it. Its name, DaysEdit, is the one
  // that page reads.
  out.write("<html>\n<head>\n<title></title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n<body>\n"
            "<form name=\"form1\" method=\"post\" action=\"OA_LogConfigDo.asp\">\n"
            "<table width=\"90%\" align=\"center\" bgcolor=\"#F5F5F5\" border=\"0\" cellpadding=\"3\" cellspacing=\"1\">\n"
            "<tr><td bgcolor=\"#336699\"><img src=\"../images/arrow1.gif\" align=\"absmiddle\">"
            " <font color=\"#ffffff\">日志参数设置</font></td></tr>\n"
            "<tr><td class=\"main1\">修改日志的日期范围（本日期以当前日期开始向前算），系统默认可以修改一周内的工作日志。</td></tr>\n"
            "<tr><td class=\"main1\"><input type=\"text\" name=\"DaysEdit\" class=\"longtext\" maxlength=\"50\" value=\"" +
            html::attr(std::to_string(days)) + "\"></td></tr>\n"
            "<tr><td align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\"></td></tr>\n"
            "</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::logs
