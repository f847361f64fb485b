// The finance check queue: each bill with an unchecked line, with its
// link to the check form.
#include "materials/rooms/pages.h"

#include "materials/rooms/bill_queue.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {

// Fills a BillQueue for the check list and leaves the whole page, rights check included, to
// writeBillQueue, which calls the two functions set here once for each bill row. The start-ups run
// first because writeBillQueue expects them done. Bill numbers are plain text here; the way into a
// bill is the action link.
void PQMatfinancemater3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  BillQueue q;
  q.right = "CHKFIN05";
  q.title = "物资出库、入库单审核";
  q.caption = "物资出库、入库单审核";
  q.address = "FinanceMaterialCheck.asp";
  q.headerAttributes = "class=\"TRHeader\"";
  q.actionHeading = "审核";
  q.centred = true;
  q.number = [](const BillKind& kind, const std::string& orderCode) {
    return html::text(billNumber(kind, orderCode));
  };
  q.action = [](const BillKind& kind, const std::string& orderCode) {
    // Transfers have a form of their own and need no target; the other kinds share one form and
    // tell it their kind through target.
    const std::string address = kind.code == kTransfer.code
                                    ? "MaterialTransPort3.asp?OrderCode=" + url::param(orderCode) + "&source=lookthrough"
                                    : "MaterialInOrOutS3.asp?OrderCode=" + url::param(orderCode) + "&target=" +
                                          std::string(kind.word) + "&source=lookthrough";
    return "<a href=\"" + html::attr(address) + "\">审核</a>";
  };
  writeBillQueue(ctx, q);
}

}  // namespace lumora::materials::rooms
