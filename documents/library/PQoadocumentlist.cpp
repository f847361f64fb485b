// The folder view, the entry page of the library: the path to the folder,
// its sub-folders the user may enter and, for a reader of the folder, its
// documents one page at a time, newest first.
#include <string>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::library {
namespace {

// Writes one folder of the library as an HTML table, piece by piece to the response. I_init reads
// CatNumber, walks up the stored parents for the path line, then writes the folder rows, the
// document rows and any blank filler rows before the footer and the hidden search form. One
// FolderRights object serves the path, the publish button and both kinds of rows, so a right asked
// again is answered from its memory. A single row count runs through the folder and document steps
// and settles whether filler rows follow. The head text stays open here because I_init adds
// scripts before closing it.
constexpr std::string_view kHead =
    "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title></title>\n"
    "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
    "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n";

constexpr std::string_view kRowStart =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\" onmouseout=\"this.bgColor='#ffffff'\">";

// The name goes in as it stands, so the caller must have turned it into HTML already; pathText
// does so with html::text.
std::string folderLink(long long id, const std::string& nameHtml) {
  return "<a href='OA_DocumentList.asp?CatNumber=" + std::to_string(id) + "'>" + nameHtml + "</a>";
}

// Position k of the walk holds the parent id of the k-th folder up and the
// name of the folder above it; the top position has no name.
std::string pathText(FolderRights& rights, const std::vector<FolderStep>& steps, const std::string& ownName) {
  // The walk is empty for a key of 0 or below and for a folder that is not stored. The path is
  // then the root alone, without a link.
  if (steps.empty()) return "当前目录：&nbsp;根目录&nbsp;";
  std::string path = "当前目录：&nbsp;<a href='OA_DocumentList.asp?CatNumber=0'>根目录</a>&nbsp;";
  // Runs from the top down, since the walk has the folder itself first. With folder 7 "B" under 3
  // "A" under 0, k = 2 gives parent 0 and no name, so only the arrow after the root shows; k = 1
  // gives parent 3 with the name "A" from steps[1]; the own name "B" closes the path. The index is
  // unsigned, so the loop stops at 1 and reads k - 1.
  for (std::size_t k = steps.size(); k >= 1; --k) {
    const long long parent = steps[k - 1].parent;
    const std::string name = k < steps.size() ? html::text(steps[k].name) : std::string();
    // A missing right takes away the link, not the name: the folder still shows as plain text.
    path += rights.mayEnter(parent) ? folderLink(parent, name) : name;
    path += "&nbsp;-->&nbsp;";
  }
  return path + html::text(ownName);
}

// The caller's count grows through the reference, so rows already counted are kept if the query
// ends in an error. Nothing here depends on the page number, so the same sub-folders stand above
// every page of documents.
void writeFolderRows(runtime::PageContext& ctx, FolderRights& rights, long long folder, long long& rows) {
  for (const auto& row : ctx.db().query(
           "SELECT ZQID, CatName, UpdateDate FROM ZQ_Catalog WHERE ParentID = ? ORDER BY OrderNumber, ZQID",
           {folder})) {
    const long long id = row["ZQID"].toInt64();
    if (id == folder || !rights.mayEnter(id)) continue;  // a folder its own parent is no sub-folder
    ++rows;
    ctx.response.write(std::string(kRowStart) +
                       "<td width=\"50\" align=\"center\"><img src=\"images/doc_Folder.gif\"></td>"
                       "<td><a href=\"OA_Documentlist.asp?CatNumber=" + std::to_string(id) + "\">" +
                       html::text(row["CatName"]) + "</a></td><td align=\"center\">文件夹</td><td>" +
                       html::text(row["UpdateDate"]) + "</td></tr>\n");
  }
}

void writeDocumentRow(runtime::PageContext& ctx, const db::Row& row, const std::string& user) {
  const std::string id = row["OAID"].toText();
  const Value& subject = row["DocSubject"];
  std::string icons = "<img src=\"images/doc_Document.gif\">";
  // The edit and delete icons depend on the author's account alone; the publish right on the
  // folder plays no part. In the delete link the subject is encoded for the query string first and
  // for the attribute second, the reverse of how the browser takes the layers off.
  if (runtime::sameAccount(row["UserName"].toText(), user))
    icons += "<a href=\"OA_DocumentInfor.asp?AddOrEdit=edit&amp;OAID=" + id +
             "\"><img src=\"images/L_edit.gif\" title=\"修改文档\" border=\"0\"></a>"
             "<a href=\"OA_DocumentDelAlert.asp?OAID=" + id + "&amp;Subject=" + html::attr(url::param(subject)) +
             "\"><img src=\"images/L_Delete.gif\" title=\"删除文档\" border=\"0\"></a>";
  // OpenDocDetail comes from the script that I_init puts into the head, so a page that reuses this
  // row must write kOpenDocDetailScript too.
  ctx.response.write(std::string(kRowStart) + "<td width=\"50\" align=\"center\">" + icons +
                     "</td><td><span title=\"" + html::attr(subject) +
                     "\" style=\"cursor:pointer\" onclick=\"OpenDocDetail('OA_DocDisplay.asp?OAID=" + id + "')\">" +
                     html::text(subject) + "</span></td><td align=\"center\">文件</td><td>" +
                     html::text(row["UpdateDate"]) + "</td></tr>\n");
}

}  // namespace

void PQoadocumentlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  auto& out = ctx.response;
  out.setExpires(-1);
  out.write(std::string(kHead) + runtime::pickerScriptTag() + std::string(kOpenDocDetailScript) +
            std::string(kSearchDocScript) + "</head>\n<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\">\n");
  const std::optional<long long> folder = ctx.request.number("CatNumber");
  // The number is dereferenced from the next line on, so this step relies on endPage not
  // returning.
  if (!folder) runtime::endPage();
  const std::string folderText = std::to_string(*folder);
  ctx.session.set("CurrentURL", "OA_DocumentList.asp?CatNumber=" + folderText);

  FolderRights rights(ctx);
  std::vector<FolderStep> steps;
  runtime::guard(ctx, "PQoadocumentlist.parentclass", [&] { steps = ancestry(ctx, *folder); });
  // The first step of the walk is the folder itself, so its name needs no second query. Only an
  // empty walk asks folderName, and a folder that is not stored ends up with an empty name.
  const std::string ownName = steps.empty() ? folderName(ctx, *folder).value_or("") : steps.front().name;
  std::string buttons = "<input type=\"button\" value=\"查询\" class=\"buttons02\" onclick=\"searchDoc()\">&nbsp;";
  // The root gets no publish button, whatever the rights say. The folder name is nested three
  // deep, as a query value in a script string in an attribute, and is encoded from the inside out:
  // url::param, js::str, html::attr.
  if (*folder > 0 && rights.mayPublish(*folder))
    buttons += "<input type=\"button\" value=\"发布\" class=\"buttons02\" onclick=\"window.location.href='" +
               html::attr(js::str("OA_DocumentInfor.asp?AddOrEdit=add&CatNumber=" + folderText +
                                  "&CatNumberDis=" + url::param(ownName))) +
               "'\">";
  out.write("<div align=\"center\">\n<table class=\"ISSUETBL\" width=\"100%\" border=\"1\" bordercolor=\"#f2f8ff\""
            " cellspacing=\"0\" style=\"font-family:宋体;font-size:9pt;color:#000099\">\n"
            "<tr height=\"23\" bgcolor=\"#336699\"><td colspan=\"2\"><img src=\"images/arrow1.gif\">"
            "<font color=\"#FFFFFF\">文档查询</font></td></tr>\n<tr><td><font color=\"#ff6000\">" +
            pathText(rights, steps, ownName) + "</font></td><td width=\"120\" align=\"center\" nowrap>" + buttons +
            "</td></tr>\n</table>\n");

  // The empty action posts the form back to the page's own address; the hidden CatNumber carries
  // the folder along.
  out.write("<form name=\"info\" id=\"info\" method=\"POST\" action=\"\">\n"
            "<input type=\"hidden\" name=\"CatNumber\" value=\"" + folderText + "\">\n"
            "<table width=\"100%\" border=\"1\" bgcolor=\"#FFFFFF\" bordercolorlight=\"#054B92\""
            " bordercolordark=\"#FFFFFF\" cellspacing=\"0\">\n"
            "<tr height=\"21\" bgcolor=\"#E1E1E1\"><td width=\"50\">&nbsp;</td>"
            "<td align=\"left\"><font color=\"#ff6000\">名称</font></td>"
            "<td width=\"100\" align=\"center\"><font color=\"#ff6000\">类型</font></td>"
            "<td width=\"150\" align=\"left\"><font color=\"#ff6000\">更新日期</font></td></tr>\n");
  const long long perPage = runtime::search::rowsPerPage(ctx);
  // Counts sub-folders and documents together for the filler below. With 20 to a page, 3 folders
  // and 20 documents make 23, and no blank rows are added.
  long long rows = 0;
  runtime::guard(ctx, "PQoadocumentlist.tsdstructure", [&] { writeFolderRows(ctx, rights, *folder, rows); });
  // The footer needs a paging even when the user may not see the documents; the query replaces
  // this one when it runs.
  runtime::search::Paging paging = runtime::search::Paging::of(ctx.request["start"], 0, perPage);
  if (rights.maySee(*folder)) {
    runtime::search::ListQuery q;
    q.columns = "OAID, DocSubject, UserName, UpdateDate";
    q.from = "OA_Document";
    q.key = "OAID";
    q.where = "CatNumber = ?";
    q.params = {*folder};
    // OAID settles the order of documents with the same UpdateDate; without it they could change
    // places between two requests and turn up on two pages or on none.
    q.orderBy = "UpdateDate DESC, OAID DESC";
    const runtime::search::Result r = runtime::search::run(ctx.db(), q, {}, ctx.request["start"], perPage);
    paging = r.paging;
    const std::string user = ctx.session.get("UserName").toText();
    for (const auto& row : r.rows) {
      writeDocumentRow(ctx, row, user);
      ++rows;
    }
  }
  // The list keeps its height: blank rows up to one more than a page.
  if (rows <= perPage) runtime::writeBlankRows(ctx, rows - 1, perPage, 4);
  out.write("</table>\n");
  runtime::writeListFooter(ctx, paging, "");
  out.write("</form>\n</div>\n");
  // This form follows the closing tag of the info form because HTML forms cannot nest. The script
  // behind the search button fills it under the name form1.
  writeSearchForm(ctx, folderText);
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::documents::library
