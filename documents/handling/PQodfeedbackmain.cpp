// The handling frame of one document: the revision form, the revision
// history, the author's card and the manuscript in four tabs. The card
// holds a mail editor of its own, so it loads once the form's editor has
// taken its starting text.
#include "documents/handling/pages.h"

#include <string>
#include <vector>

#include "runtime/output/record_tabs.h"
#include "documents/drafting/document_access.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::handling {

void PQodfeedbackmain::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const db::Recordset doc =
      ctx.db().query("SELECT ODNumber, Author FROM OD_Manage WHERE ODNumber = ?", {ctx.request["ODNumber"]});
  if (doc.eof() || !drafting::maySeeDocument(ctx.db(), doc["ODNumber"], ctx.session.get("UserName").toText())) runtime::endPage();
  const std::string n = url::param(ctx.request["ODNumber"]);
  runtime::writeRecordTabs(ctx, {{"公文批改", "OD_FeedBack.asp?ODNumber=" + n},
                          {"批改过程", "OD_FeedDis.asp?ODNumber=" + n + "&none=none"},
                          {"公文原作者", "PeopleInforDis.asp?UserName=" + url::param(doc["Author"]), runtime::TabLoad::AfterFirst},
                          {"公文原稿", "OD_ManageDis.asp?ODNumber=" + n + "&none=none"}});
}

}  // namespace lumora::documents::handling
