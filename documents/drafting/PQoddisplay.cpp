// The two view frames of a document: its revision history and manuscript in
// tabs, and on the archive desk's frame first the library form that files it.
#include "documents/drafting/pages.h"

#include <string>
#include <vector>

#include "runtime/output/record_tabs.h"
#include "documents/drafting/document_access.h"
#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::drafting {
namespace {

enum class Archive { Offered, Hidden };

void writeViewFrame(runtime::PageContext& ctx, Archive archive) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  const std::string user = ctx.session.get("UserName").toText();
  const db::Recordset doc = ctx.db().query("SELECT Author FROM OD_Manage WHERE ODNumber = ?", {number});
  // Nothing for a number that names no document the user may see; filing
  // is the author's.
  if (doc.eof() || !maySeeDocument(ctx.db(), number, user)) runtime::endPage();
  if (archive == Archive::Offered && !runtime::sameAccount(doc["Author"].toText(), user)) runtime::endPage();
  const std::string n = url::param(number);
  std::vector<runtime::RecordTab> tabs;
  if (archive == Archive::Offered) tabs.push_back({"公文归档", "OA_DocumentInfor.asp?ODNumber=" + n + "&AddOrEdit=add"});
  tabs.push_back({"批改过程", "OD_FeedDis.asp?ODNumber=" + n + "&none=none"});
  tabs.push_back({"公文原稿", "OD_ManageDis.asp?ODNumber=" + n + "&none=none"});
  runtime::writeRecordTabs(ctx, tabs);
}

}  // namespace

void PQoddisplay::I_init(runtime::PageContext& ctx) { writeViewFrame(ctx, Archive::Offered); }

void PQoddisplayonly::I_init(runtime::PageContext& ctx) { writeViewFrame(ctx, Archive::Hidden); }

}  // namespace lumora::documents::drafting
