// Shows one document in the pop-up window to a reader of its folder, and
// records the reader. Someone without the folder's view right gets an
// empty window and is not recorded.
#include <string>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::library {
namespace {

// The walk's top entry names the parent of the top-most folder reached,
// which for a whole tree is the root and so has no name.
std::string folderPath(runtime::PageContext& ctx, const std::vector<FolderStep>& steps) {
  std::string path = "文件所在目录：&nbsp;根目录&nbsp;";
  // Without steps there is no folder to name, and the back and front entries read below would not
  // exist, so the root label stands alone.
  if (steps.empty()) return path;
  // The steps run from the document's own folder at the front to the top-most one reached at the
  // back.
  const long long top = steps.back().parent;
  // A parent above 0 means the walk ended below the root, so that folder's name is looked up; if
  // it has none, the place stays blank.
  path += html::text(top > 0 ? folderName(ctx, top).value_or("") : std::string()) + "&nbsp;-->&nbsp;";
  // Goes from the top down and stops before index 0, which the return line adds without an arrow.
  // Steps C, B, A print as A, B, C. The index is unsigned, so a test for i >= 0 would never end.
  for (std::size_t i = steps.size() - 1; i >= 1; --i) path += html::text(steps[i].name) + "&nbsp;-->&nbsp;";
  return path + html::text(steps.front().name);
}

// The visible number counts the links from 1, while the address carries the stored serial, so gaps
// in the serials do not show. The address sits in a single-quoted script string inside a
// double-quoted attribute and must contain neither quote.
std::string attachmentLinks(runtime::PageContext& ctx, const Document& doc) {
  std::string links;
  long long i = 0;
  for (const Attachment& a : attachments(ctx, doc.id))
    links += "附件" + std::to_string(++i) + "：<span style=\"cursor:pointer\" onclick=\"openWin('" +
             attachmentAddress(doc.id, a.serial) + "')\">" + html::text(a.title) + "</span>\n";
  return links;
}

}  // namespace

void PQoadocdisplay::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::optional<long long> id = whole::read(ctx.request["OAID"], whole::kSigned);
  if (!id) runtime::endPage();
  const std::optional<Document> doc = readDocument(ctx, *id);
  // A missing document and a refused reader end the same way, before anything is written. The
  // order matters too, since doc may be dereferenced only once it is known to be there.
  if (!doc || !mayRead(ctx, *doc)) runtime::endPage();

  // Declared outside the guarded call so that the page can still be built from an empty list if
  // the walk fails; the path then shows only the root.
  std::vector<FolderStep> steps;
  runtime::guard(ctx, "PQoadocdisplay.parentclass", [&] { steps = ancestry(ctx, doc->folder); });
  // The body is stored markup and goes through richText, while number, subject and time are
  // escaped as plain text. The outer table stays open here and is closed by the last write.
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title>文档信息显示</title>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n" +
            std::string(kOpenWinScript) +
            "</head>\n<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
            "<table width=\"100%\" height=\"100%\" border=\"1\" cellspacing=\"0\" class=\"ISSUETBL\""
            " style=\"font-family:宋体;font-size:9pt;color:#000099\">\n"
            "<tr height=\"20\" bgcolor=\"#336699\"><td><font color=\"#FFFFFF\"><img src=\"images/arrow1.gif\">" +
            folderPath(ctx, steps) + "</font></td></tr>\n"
            "<tr height=\"20\" bgcolor=\"#BFBFBF\"><td>&nbsp;文档编号： " + html::text(doc->number) + "</td></tr>\n"
            "<tr bgcolor=\"#F5F5F5\"><td valign=\"top\">\n<table width=\"100%\" border=\"0\" cellspacing=\"0\">\n"
            "<tr height=\"25\"><td>&nbsp;主题：" + html::text(doc->subject) + "</td></tr>\n"
            "<tr><td><hr size=\"1\"></td></tr>\n"
            "<tr><td><table width=\"95%\" align=\"center\" border=\"0\" cellspacing=\"0\">\n"
            "<tr><td>正文：</td></tr>\n<tr bgcolor=\"#FFFFFF\"><td>" +
            html::richText(ctx.request, doc->content) + "</td></tr>\n</table></td></tr>\n"
            "<tr><td><table width=\"100%\" border=\"0\" cellspacing=\"0\"><tr>"
            "<td width=\"40%\" align=\"right\">" + attachmentLinks(ctx, *doc) +
            "</td><td width=\"60%\" align=\"right\"><small>时间：" + html::text(doc->updated) +
            "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</small></td></tr></table></td></tr>\n"
            "<tr height=\"7\"><td></td></tr>\n</table>\n</td></tr>\n");
  // Comes after the checks and after the document has been written, so a request that ends earlier
  // records no reader. The name is taken from the session, not from the request.
  recordReader(ctx, doc->id, ctx.session.get("UserName").toText());
  out.write("<tr height=\"40\"><td align=\"right\"><input type=\"button\" name=\"B2\" value=\"关 闭\""
            " class=\"buttons02\" onclick=\"window.close()\"></td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::documents::library
