// Searches a folder and every folder below it: name and content contain
// the typed texts (each matching itself), source, update dates and the
// user's read state fit, and the user may see the folder. The conditions
// travel with the paging form, and each page is read in the database.
#include <string>
#include <vector>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::library {
namespace {

namespace search = runtime::search;

// A request runs straight down I_init: it reads the folder number, collects the folders the user
// may see, lets addConditions turn the form fields into SQL terms, and has search::run fetch one
// page that writeResultRow prints. Typed values reach the SQL as bound parameters; only folder
// numbers are written into it, in the sort order. One FolderRights object serves the path line,
// the folder filter and the publish button. The fields named here go back out as hidden inputs
// around the result, so posting that form repeats the same search.
constexpr std::string_view kConditionFields[] = {"DocName", "DocContent", "DocSource", "StartDate", "EndDate", "IsRead"};

// Result rows and the empty filler rows both start with this, so they share height and hover
// colour.
constexpr std::string_view kRowStart =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#F8F8F8'\" onmouseout=\"this.bgColor='#ffffff'\">";

// The steps run from the searched folder at the front up to its topmost ancestor at the back, so
// the path is built backwards. An ancestor the user may not enter still shows its name, but
// without a link.
std::string pathLine(FolderRights& rights, const std::vector<FolderStep>& steps) {
  if (steps.empty()) return "当前目录：&nbsp;根目录&nbsp;";
  std::string path = "当前目录：&nbsp;<a href='OA_DocumentList.asp?CatNumber=0'>根目录</a>&nbsp;&nbsp;-->&nbsp;";
  // With three steps, k takes 2 and 1, and the front is added after the loop as the current
  // folder, without a link. The index is unsigned: the early return for an empty list keeps size()
  // - 1 from wrapping, and stopping at 1 keeps k from passing below zero.
  for (std::size_t k = steps.size() - 1; k >= 1; --k) {
    const FolderStep& s = steps[k];
    const std::string name = html::text(s.name);
    path += rights.mayEnter(s.id)
                ? "<a href='OA_DocumentList.asp?CatNumber=" + std::to_string(s.id) + "'>" + name + "</a>"
                : name;
    path += "&nbsp;-->&nbsp;";
  }
  return path + html::text(steps.front().name);
}

// A date bound, or nullopt for an empty text; a text that is no date
// fails like the database would.
std::optional<Date> dateBound(const Value& v) {
  const std::string text = v.toText();
  if (text.empty()) return std::nullopt;
  const std::optional<Date> d = Date::parse(text);
  if (!d) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  // Only year, month and day are carried over, so a time parsed with the text cannot shift the
  // bound within its day.
  return Date{d->year, d->month, d->day};
}

// The conditions beyond the folders; false when nothing can be found.
bool addConditions(runtime::PageContext& ctx, search::Condition& c) {
  const auto& rq = ctx.request;
  // An empty field leaves the pattern "%%", which matches any subject or content that is not NULL,
  // so it does not narrow the search by text.
  c.add("d.DocSubject LIKE ? ESCAPE '\\'", {"%" + search::escapeLike(rq["DocName"].toText()) + "%"});
  c.add("d.DocContent LIKE ? ESCAPE '\\'", {"%" + search::escapeLike(rq["DocContent"].toText()) + "%"});
  const std::string source = rq["DocSource"].toText();
  // A source other than 0 or 1 is ignored and both kinds are found, unlike an unknown read state
  // below, which ends the search.
  if (source == "0" || source == "1") c.add("d.DocSource = ?", {source});
  // Start and end on 3 May give >= 3 May and < 4 May, which is one whole day. Either bound may be
  // missing and then adds no term.
  if (const auto from = dateBound(rq["StartDate"])) c.add("d.UpdateDate >= ?", {Value(*from)});
  // The whole last day counts, whatever time a row carries.
  if (const auto to = dateBound(rq["EndDate"]))
    c.add("d.UpdateDate < ?", {Value(Date::fromDayNumber(to->dayNumber() + 1))});
  // The reader test counts letter case: as plain text, REPLACE and the
  // comparison do on both engines (the server engine's columns compare
  // blind to case otherwise).
  const std::string read = rq["IsRead"].toText();
  // The asterisks on both sides keep one name from matching inside a longer one: "*li*" does not
  // occur in "*wuli*".
  const Value marked("*" + ctx.session.get("UserName").toText() + "*");
  constexpr std::string_view kList = "CAST(COALESCE(d.LookedUser, '') AS TEXT)";
  // Removing the user's mark leaves the list unchanged exactly when the mark is not in it. For
  // bob, "*ann*" stays as it is and counts as unread, while "*bob*" becomes empty and counts as
  // read. COALESCE turns a NULL list into an empty one; otherwise the comparison would be NULL and
  // the row would drop out of both the unread and the NOT form.
  const std::string unread =
      std::string(kList) + " = REPLACE(" + std::string(kList) + ", CAST(? AS TEXT), '')";
  if (read == "0") c.add(unread, {marked});
  else if (read == "1") c.add("NOT (" + unread + ")", {marked});
  else if (!read.empty()) return false;
  return true;
}

// Edit and delete icons appear only on the user's own documents. They decide what is shown, not
// what is allowed: the form and the delete page each test the author again.
void writeResultRow(runtime::PageContext& ctx, const db::Row& row, const std::string& user) {
  const std::string id = row["OAID"].toText();
  const Value& subject = row["DocSubject"];
  std::string icons = "<img src=\"images/doc_Document.gif\">";
  // The subject is encoded for the query string first and for the attribute second, the reverse of
  // the order in which the browser undoes them.
  if (runtime::sameAccount(row["UserName"].toText(), user))
    icons += "<a href=\"OA_DocumentInfor.asp?AddOrEdit=edit&amp;OAID=" + id +
             "\" title=\"修改文档\"><img src=\"images/L_edit.gif\" border=\"0\"></a>"
             "<a href=\"OA_DocumentDelAlert.asp?OAID=" + id + "&amp;&amp;Subject=" + html::attr(url::param(subject)) +
             "\" title=\"删除文档\"><img src=\"images/L_Delete.gif\" border=\"0\"></a>";
  // A source of "1" is what the save stores when it files an official document; any other value is
  // shown as published directly.
  ctx.response.write(std::string(kRowStart) + "<td width=\"50\" align=\"center\">" + icons +
                     "</td><td align=\"left\"><span style=\"cursor:pointer\" onclick=\"OpenDocDetail('OA_DocDisplay.asp?OAID=" +
                     id + "')\">" + html::text(subject) + "</span></td><td align=\"center\">" +
                     (row["DocSource"].toText() == "1" ? "来自公文" : "直接发布") +
                     "</td><td align=\"center\"><a href=\"OA_DocumentList.asp?CatNumber=" + row["CatNumber"].toText() +
                     "\">" + html::text(row["CatName"]) + "</a></td><td align=\"center\">" +
                     html::text(row["UpdateDate"]) + "</td></tr>\n");
}

}  // namespace

void PQoadocsearch::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n" +
            std::string(kOpenDocDetailScript) +
            "<title></title>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n" +
            runtime::pickerScriptTag() + std::string(kSearchDocScript) +
            "</head>\n<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\">\n");
  out.setExpires(-1);
  const std::optional<long long> folder = ctx.request.number("CatNumber");
  // The page must end here, because the next line dereferences folder.
  if (!folder) runtime::endPage();
  const std::string folderText = std::to_string(*folder);
  FolderRights rights(ctx);
  std::vector<FolderStep> steps;
  runtime::guard(ctx, "PQoadocsearch.parentclass", [&] { steps = ancestry(ctx, *folder); });
  // The root has no steps, and front() of an empty vector is undefined, hence the test. The name
  // is needed only for the publish link.
  const std::string ownName = steps.empty() ? std::string() : steps.front().name;

  // The folders searched, in the order the result lists them.
  std::vector<long long> visible;
  // Each folder is tested by itself, so a hidden folder drops out while a visible one below it
  // stays in the search.
  runtime::guard(ctx, "PQoadocsearch.childid", [&] {
    for (const long long f : folderAndBelow(ctx, *folder))
      if (rights.maySee(f)) visible.push_back(f);
  });
  search::Condition terms;
  // addConditions stands left of the &&, so a text that is no date fails even when no folder is
  // visible.
  const bool findable = addConditions(ctx, terms) && !visible.empty();
  // Folders 7, 3 and 12 give "?, ?, ?" and "CASE d.CatNumber WHEN 7 THEN 0 WHEN 3 THEN 1 WHEN 12
  // THEN 2", closed by END in the query. With no folder both texts would be invalid SQL, but
  // findable is then false and neither is used.
  std::string in, order = "CASE d.CatNumber";
  for (std::size_t i = 0; i < visible.size(); ++i) {
    in += i == 0 ? "?" : ", ?";
    // Keys the page read from the catalogue, written as numbers.
    order += " WHEN " + std::to_string(visible[i]) + " THEN " + std::to_string(i);
  }
  if (findable) terms.add("d.CatNumber IN (" + in + ")", std::vector<Value>(visible.begin(), visible.end()));

  const long long perPage = search::rowsPerPage(ctx);
  // This paging serves the footer when no query runs; otherwise the one search::run returns
  // replaces it.
  search::Paging paging = search::Paging::of(ctx.request["start"], 0, perPage);
  db::Recordset rows;
  if (findable) {
    search::ListQuery q;
    q.columns = "d.OAID, d.CatNumber, d.DocSubject, d.UserName, d.DocSource, d.UpdateDate, c.CatName";
    q.from = "OA_Document d";
    // The left join keeps a document whose folder has no catalogue row; its folder name is then
    // NULL.
    q.joins = "LEFT JOIN ZQ_Catalog c ON c.ZQID = d.CatNumber";
    q.key = "d.OAID";
    // The document key comes last to settle equal dates, so rows of the same day keep one order
    // and do not swap between pages.
    q.orderBy = order + " END, d.UpdateDate DESC, d.OAID DESC";
    search::Result r = search::run(ctx.db(), q, terms, ctx.request["start"], perPage);
    paging = r.paging;
    rows = std::move(r.rows);
  }

  std::string buttons = "<input type=\"button\" value=\"查询\" class=\"buttons02\" onclick=\"searchDoc()\">";
  // The root takes no documents, so it gets no button. The folder name sits in a query, inside a
  // script string, inside an attribute, and is encoded in that order.
  if (*folder != 0 && rights.mayPublish(*folder))
    buttons += "&nbsp;<input type=\"button\" value=\"发布\" class=\"buttons02\" onclick=\"window.location.href='" +
               html::attr(js::str("OA_DocumentInfor.asp?AddOrEdit=add&CatNumber=" + folderText +
                                  "&CatNumberDis=" + url::param(ownName))) +
               "'\">";
  out.write("<form name=\"info\" id=\"info\" method=\"POST\" action=\"\">\n"
            "<table width=\"100%\" class=\"ISSUETBL\" border=\"0\" cellspacing=\"0\">\n"
            "<tr bgcolor=\"#336699\"><td colspan=\"2\"><img src=\"images/arrow1.gif\">"
            "<font color=\"#FFFFFF\">文档查询结果显示</font></td></tr>\n<tr><td><font color=\"#ff6000\">" +
            pathLine(rights, steps) + "</font></td><td width=\"120\" nowrap>" + buttons + "</td></tr>\n</table>\n"
            "<table width=\"100%\" border=\"1\" bgcolor=\"#FFFFFF\" bordercolorlight=\"#054B92\""
            " bordercolordark=\"#FFFFFF\" cellspacing=\"0\">\n"
            "<tr height=\"21\" bgcolor=\"#E1E1E1\"><td width=\"50\">&nbsp;</td>"
            "<td><font color=\"#ff6000\">名称</font></td>"
            "<td width=\"100\" align=\"center\"><font color=\"#ff6000\">文件来源</font></td>"
            "<td width=\"100\" align=\"center\"><font color=\"#ff6000\">所在文件夹</font></td>"
            "<td width=\"150\" align=\"center\"><font color=\"#ff6000\">更新日期</font></td></tr>\n");
  long long shown = 0;
  const std::string user = ctx.session.get("UserName").toText();
  for (const auto& row : rows) {
    writeResultRow(ctx, row, user);
    ++shown;
  }
  // Seven rows on a page of ten are followed by three empty ones. A search that finds nothing
  // gives a full page of empty rows.
  if (shown < perPage)
    runtime::guard(ctx, "PQoadocsearch.showcontent", [&] {
      for (long long i = shown; i < perPage; ++i)
        out.write(std::string(kRowStart) + "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
                  "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
                  "<td align=\"center\">&nbsp;&nbsp;</td></tr>\n");
    });
  out.write("</table>\n<input type=\"hidden\" name=\"CatNumber\" value=\"" + folderText + "\">\n");
  // The typed texts go out unchanged and are parsed again on the next page. A condition added to
  // addConditions needs its field in kConditionFields too, or paging would lose it.
  for (const std::string_view name : kConditionFields)
    out.write("<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
              html::attr(ctx.request[name]) + "\">\n");
  runtime::writeListFooter(ctx, paging, "");
  out.write("</form>\n");
  // Written after the closing tag, so its controls stay outside the form that carries the paging.
  writeSearchForm(ctx, folderText);
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::documents::library
