// One borrow record, read-only, in the pop-up window that every list of
// borrow records opens: all nine panels, collapsed. Only the users of the
// lists that offer the record may open it; anyone else gets the empty
// answer of a key that names nothing.
#include "library/borrowing/pages.h"

#include "library/borrow_access.h"
#include "library/borrow_panels.h"
#include "runtime/frame/startup.h"

namespace lumora::library::borrowing {
namespace {

// The order follows a loan from the material through application, reply and lending to the return,
// with the panel of the person who acted ahead of the panel of the act. The application form
// passes the same writer a list holding Material alone.
constexpr Panel kPanels[] = {Panel::Material, Panel::Applicant, Panel::Application, Panel::Replier, Panel::Reply,
                             Panel::Lender,   Panel::Lending,   Panel::Returner,    Panel::Return};

}  // namespace

// The checks come before the first write, so a refusal leaves none of this window's markup behind.
// What follows is one frame in three parts, the head, the panels and the closing tags, and the
// parts must stay in step.
void PQBoobookborrowin::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // The lines below dereference key and record straight after these checks, so they rely on
  // endPage not returning.
  const auto key = ctx.request.number("BOID");
  if (!key) runtime::endPage();
  const auto record = borrowRecord(ctx.db(), *key);
  // The record is read before the right is checked because the decision depends on its owner
  // (SUser) and state (Stag). The test for a missing record must stay on the left of ||, since the
  // right side dereferences it.
  if (!record || !mayOpenBorrowRecord(ctx, (*record)["SUser"], (*record)["Stag"])) runtime::endPage();

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n<title>资料借阅信息</title>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n"
            "<body marginheight=\"25\" marginwidth=\"0\" topmargin=\"10\" leftmargin=\"0\">\n<div align=\"center\">\n"
            "<table border=\"0\" width=\"90%\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#F5F5F5\">\n"
            "<table border=\"1\" width=\"100%\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" "
            "cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#336699\" height=\"20\" valign=\"middle\">"
            "<font color=\"#FFFFFF\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;资料借阅详细信息</font></td></tr>\n"
            "<tr><td>\n");
  // The material is named by the record's own BookID, not by anything in the request, so the
  // panels cannot mix one loan with another material.
  writeBorrowPanels(ctx, {.panels = kPanels, .links = PanelLinks::NoAddress, .bodies = PanelBodies::Hidden},
                    &*record, (*record)["BookID"]);
  // Closes the bordered table and then the outer one that the head opened; a table added above
  // needs its end here.
  out.write("</td></tr>\n</table>\n</td></tr>\n<tr><td height=\"10\"></td></tr>\n<tr><td width=\"90%\" align=\"right\">"
            "<input type=\"submit\" name=\"btnOK\" value=\"关闭窗口\" class=\"buttons02\" "
            "onclick=\"javascript:window.close()\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>\n</table>\n</div>\n"
            "</body>\n</html>\n");
}

}  // namespace lumora::library::borrowing
