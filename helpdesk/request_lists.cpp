// The quick search and the customer cell of the request lists.
#include "helpdesk/request_lists.h"

#include <algorithm>

#include "runtime/output/list_footer.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {

// Prepares the search terms, the query and the cells that the request lists share. withoutRepeats
// keeps the first of equal terms, so a, b, a becomes a, b. authoredRequests selects the
// CurrentStag, IsDocument and StagName that requestStateCell reads from each row, and
// writeRequestRows passes the rows to the page's own writer.
runtime::search::Criteria withoutRepeats(runtime::search::Criteria terms) {
  runtime::search::Criteria out;
  for (auto& t : terms)
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
  return out;
}

std::string customerLink(const Value& name, const Value& account) {
  const std::string address =
      "../Usr_InfoDetail.asp?id=" + url::param(account) + "&CurrentUsrID=ZQ_Customer&TableType=C";
  // Escaping goes from the inside out: url::param for the query value, js::str for the script
  // string, html::attr for the attribute. Another order would let a quote in an account end the
  // string or the attribute early.
  const std::string open = "window.open('" + js::str(address) +
                           "','','resizable=yes,top=110,left=180, width=350, height=380, scrollbars=yes, toolbar=no')";
  return "<a style=\"color:blue;text-decoration:none;cursor:pointer\" onclick=\"" + html::attr(open) + "\">&nbsp;" +
         html::text(name) + "［" + html::text(account) + "］&nbsp;</a>";
}

std::string requestStateCell(const db::Row& row, const std::string& flowLink, const std::string& stageLink,
                             std::string_view buttonName) {
  if (row["CurrentStag"].toInt64() == 0) {
    const std::string name(buttonName);
    return "<input type=\"button\"" + (name.empty() ? std::string() : " id=\"" + name + "\" name=\"" + name + "\"") +
           " class=\"buttons02\" value=\"定义流程\" onclick=\"" +
           html::attr("window.location.href='" + js::str(flowLink) + "'") + "\">";
  }
  // StagName comes from left joins, so it is null when CurrentStag matches no QA_Sequence row, and
  // the request then falls through to the archive text.
  if (!row["StagName"].isNull())
    return "<a href=\"" + html::attr(stageLink) + "\">" + html::text(row["StagName"]) + "</a>";
  return std::string("<font color=\"green\">") + (row["IsDocument"].toText() == "1" ? "请求已归档" : "请求待归档") +
         "</font>";
}

runtime::search::ListQuery authoredRequests(const Value& author) {
  runtime::search::ListQuery q;
  q.columns = "m.QAID, m.QANumber, m.ODSubject, m.ODDate, m.ImpDegree, m.CurrentStag, m.IsDocument, w.StagName";
  q.from = "QA_Manage m";
  q.joins = std::string(kRequestStageJoins);
  q.key = "m.QAID";
  q.where = "m.Author = ?";
  q.params = {author};
  q.orderBy = "m.QAID DESC";
  return q;
}

void writeRequestRows(runtime::PageContext& ctx, const runtime::search::Result& result, int columns,
                      const std::function<void(const db::Row&)>& writeRow) {
  long long written = 0;
  for (const auto& row : result.rows) {
    writeRow(row);
    ++written;
  }
  runtime::writeBlankRows(ctx, written, result.paging.rowsPerPage, columns);
}

}  // namespace lumora::helpdesk
