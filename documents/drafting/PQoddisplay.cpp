// The two view frames of a document: its revision history and manuscript in
// tabs, and on the archive desk's frame first the library form that files it.
#include "documents/drafting/pages.h"

#include <string>
#include <utility>
#include <vector>

#include "documents/drafting/document_access.h"
#include "runtime/html.h"
#include "runtime/startup.h"
#include "runtime/tab_frame.h"

namespace lumora::documents {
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
  if (archive == Archive::Offered && doc["Author"].toText() != user) runtime::endPage();
  const std::string n = url::param(number);
  std::vector<std::pair<std::string, std::string>> tabs;
  if (archive == Archive::Offered) tabs.emplace_back("公文归档", "OA_DocumentInfor.asp?ODNumber=" + n + "&AddOrEdit=add");
  tabs.emplace_back("批改过程", "OD_FeedDis.asp?ODNumber=" + n + "&none=none");
  tabs.emplace_back("公文原稿", "OD_ManageDis.asp?ODNumber=" + n + "&none=none");
  auto& out = ctx.response;
  out.write(runtime::kTabFrameHead);
  out.write(runtime::tabFrameLook());
  out.write("</head>\n<body bgcolor=\"#336699\" topmargin=\"2\" leftmargin=\"2\" marginwidth=\"2\" marginheight=\"2\">\n");
  out.write("<table id=\"secTable\" width=\"100%\" height=\"23\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\">"
            "<tr height=\"20\" align=\"center\">");
  for (std::size_t i = 0; i < tabs.size(); ++i)
    out.write(std::string("<td class=\"") + (i == 0 ? "sec2" : "sec1") + "\" width=\"10%\" align=\"center\" onclick=\"secBoard(" +
              std::to_string(i) + ")\">" + tabs[i].first + "</td>");
  out.write("</tr></table>\n<table id=\"mainTable\" class=\"main_tab\" width=\"100%\" height=\"94%\" cellspacing=\"0\""
            " cellpadding=\"2\" border=\"0\" align=\"center\">\n");
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const std::string frame = "<iframe width=\"100%\" height=\"100%\" frameborder=\"0\" border=\"0\" framespacing=\"0\""
                              " marginheight=\"2\" marginwidth=\"0\" scrolling=\"auto\" src=\"" +
                              html::attr(tabs[i].second) + "\"></iframe>";
    out.write(std::string("<tbody style=\"display:") + (i == 0 ? "block" : "none") + "\"><tr><td align=\"center\"" +
              (i == 0 ? " valign=\"bottom\"><div valign=\"bottom\">" + frame + "</div>" : " valign=\"top\">" + frame) +
              "</td></tr></tbody>\n");
  }
  out.write("</table>\n</body>\n</html>\n");
}

}  // namespace

void PQoddisplay::I_init(runtime::PageContext& ctx) { writeViewFrame(ctx, Archive::Offered); }

void PQoddisplayonly::I_init(runtime::PageContext& ctx) { writeViewFrame(ctx, Archive::Hidden); }

}  // namespace lumora::documents
