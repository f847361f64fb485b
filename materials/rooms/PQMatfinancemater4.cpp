// The unchecked bills: each bill with an unchecked line, its number
// opening the bill display, with its link to the correction form.
#include "materials/rooms/pages.h"

#include "materials/rooms/bill_queue.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {

// Fills a BillQueue for the correction list and hands it to writeBillQueue, which checks the
// right, reads the bills and calls the two functions for the first and last cell of a row. The
// heading attributes and centring keep their defaults, so the page gets neither a heading class
// nor a centre element.
void PQMatfinancemater4::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  BillQueue q;
  q.right = "CHKFIN03";
  q.title = "未审核单据";
  q.caption = "未审核单据列表";
  q.address = "FinanceMaterialNotCheck.asp";
  q.actionHeading = "修改";
  q.number = [](const BillKind& kind, const std::string& orderCode) {
    // A transfer shows its number as text, while the other kinds link it to the bill display. Both
    // ways yield finished markup, since writeBillQueue puts the result out unchanged.
    return kind.code == kTransfer.code ? html::text(billNumber(kind, orderCode)) : billDisplayLink(kind, orderCode);
  };
  q.action = [](const BillKind& kind, const std::string& orderCode) {
    const std::string address = kind.code == kTransfer.code
                                    ? "MaterialTransPort3.asp?OrderCode=" + url::param(orderCode) + "&source=edit"
                                    : "MaterialInOrOutS3.asp?OrderCode=" + url::param(orderCode) + "&target=" +
                                          std::string(kind.word) + "&source=edit";
    return "<a href=\"" + html::attr(address) + "\"><img src=\"../images/L_edit.gif\" border=\"0\"></a>";
  };
  writeBillQueue(ctx, q);
}

}  // namespace lumora::materials::rooms
