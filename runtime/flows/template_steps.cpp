// The chart of a flow template and the save of one of its steps.
#include "runtime/flows/template_steps.h"

#include <vector>

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::runtime::flows::template_steps {
namespace {

// The text is written as it stands, without html::text, so the chart's startText and endText must
// be ready markup.
std::string box(std::string_view id, std::string_view text) {
  return "<table id=\"" + std::string(id) +
         "\" width=\"400\" border=\"1\" style=\"border-collapse:collapse\" bgcolor=\"LemonChiffon\">\n"
         "<tr><td align=\"center\" nowrap>" + std::string(text) + "</td></tr>\n</table>\n";
}

// This arrow has no insert link and stands between the start box and the first step. A chart that
// has steps therefore offers insertion only after one of them.
constexpr std::string_view kPlainArrow = R"HTML(<table id="Table3" width="400" border="0" bgcolor="#ffffff">
<tr><td width="20%" align="right"><b>↓</b></td><td width="80%"></td></tr>
</table>
)HTML";

// `after` is an order number, not a step key. It travels as CurrentNumber, which the step form
// posts on as OrderNumber.
std::string insertRow(const TemplateChart& chart, std::string_view id, std::string_view after,
                      std::string_view templateKey, std::string_view templateName) {
  // The order of the two escapes matters. url::param keeps a character such as "&" in a template
  // name from splitting the query, and html::attr then fits the result into the quoted attribute.
  return "<table id=\"" + std::string(id) + "\" width=\"400\" border=\"0\" bgcolor=\"#ffffff\">\n"
         "<tr><td width=\"50%\" align=\"right\"><b>↓</b></td><td width=\"50%\" align=\"left\">←"
         "<a href=\"" + std::string(chart.formPage) + "?CurrentNumber=" + html::attr(url::param(after)) +
         "&amp;AddOrEdit=add&amp;ModelID=" + html::attr(url::param(templateKey)) +
         "&amp;ModelName=" + html::attr(url::param(templateName)) + "\">插入工作点</a>&nbsp;</td></tr>\n"
         "</table>\n";
}

}  // namespace

// Output is written piece by piece, so the tables opened before the steps are read are closed only
// by the last write. Anything that fails in between leaves the page cut off at that point.
void writeTemplateChart(PageContext& ctx, const TemplateChart& chart, const Value& templateKey,
                        std::string_view templateName) {
  auto& out = ctx.response;
  const TemplateTables& t = chart.tables;
  const std::string key(t.key);
  out.write(chart.head);
  out.write("<table id=\"Table6\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr bgcolor=\"#336699\" height=\"23\"><td align=\"left\" nowrap><font color=\"#ffffff\"><b>&nbsp;" +
            html::text(templateName) +
            "流程定义&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<input type=\"button\" value=\"返回\" class=\"buttons02\""
            " onclick=\"window.location.href='" + std::string(chart.listPage) + "'\"></b></font></td></tr>\n"
            "<tr><td height=\"5\"></td></tr>\n<tr><td align=\"center\">\n"
            "<table id=\"Table1\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td>\n");
  out.write(box("Table2", chart.startText));

  // The stage names come with the steps, and every handler's name in one
  // query, so the chart costs the same for any number of steps. A template
  // key that is no whole number fails here, below the start box.
  const db::Recordset steps = ctx.db().query(
      "SELECT p." + key + " AS StepID, p.ModelID, p.UserList, p.IsInsert, p.ContinueType, p.OrderNumber,"
      " s." + std::string(t.stages.key) + " AS StagID, s.StagName"
      " FROM " + std::string(t.steps) + " p LEFT JOIN " + std::string(t.stages.table) + " s ON s." +
          std::string(t.stages.key) + " = p.WorkStag"
      " WHERE p.ModelID = ?"
      " ORDER BY p.OrderNumber, p." + key,
      {wholeNumber(templateKey)});
  // The steps are walked twice, here to collect the accounts and below to write the boxes, so the
  // recordset must allow a second pass. Repeated accounts do no harm, because handlerNames reduces
  // them to distinct ones before its query.
  std::vector<std::string> everyone;
  for (const db::Row& p : steps)
    for (std::string& a : work_point::splitHandlers(p["UserList"].toText())) everyone.push_back(std::move(a));
  const auto names = work_point::handlerNames(ctx.db(), everyone);
  const std::string pictures(chart.pictures);

  if (!steps.eof()) out.write(kPlainArrow);
  // Counts positions for the table ids and is independent of OrderNumber: the third step gets
  // Table43 and Table53 even if its number is 7. If it is still 0 after the loop, the template has
  // no steps.
  int i = 0;
  for (const db::Row& p : steps) {
    ++i;
    // The LEFT JOIN keeps a step whose stage row is gone, with a blank StagID. Testing the key
    // rather than StagName keeps a stage with an empty name apart from a missing one.
    const bool known = !p["StagID"].isBlank();
    const std::string stageName = known ? p["StagName"].toText() : "不清楚";
    const std::string order = p["OrderNumber"].toText();
    const std::string model = p["ModelID"].toText();
    const std::string step = p["StepID"].toText();
    out.write("<table id=\"Table4" + std::to_string(i) +
              "\" width=\"400\" border=\"1\" style=\"border-collapse:collapse\" bgcolor=\"LemonChiffon\">\n<tr>\n");
    out.write("<td width=\"120\" align=\"center\" nowrap><b>" +
              (known ? "工作点：" + html::text(stageName) : std::string("<font color=red>工作点：不清楚</font>")) +
              "</b></td>\n<td nowrap>");
    // The first handler brings the label and each later one a comma, so a step with an empty list
    // shows neither.
    bool first = true;
    for (const std::string& account : work_point::splitHandlers(p["UserList"].toText())) {
      const auto found = names.find(account);
      out.write(std::string(first ? "办理人员：" : ",") + "<a href=\"" + std::string(chart.peoplePage) +
                "?UserName=" + html::attr(url::param(account)) + "\">" +
                (found == names.end() ? "" : html::text(found->second)) + "</a>");
      first = false;
    }
    // ModelName differs between the two links: the edit link passes the template's name, the
    // delete link the name of this step's stage.
    out.write("</td>\n<td width=\"45\" align=\"center\">"
              "<a href=\"" + std::string(chart.formPage) + "?CurrentNumber=" + html::attr(url::param(order)) +
              "&amp;AddOrEdit=edit&amp;ModelID=" + html::attr(url::param(model)) + "&amp;" + key + "=" + step +
              "&amp;ModelName=" + html::attr(url::param(templateName)) + "\"><img src=\"" + pictures +
              "L_EDIT.GIF\" alt=\"修改\" border=\"0\"></a>"
              "<a href=\"" + std::string(chart.deletePrompt) + "?ModelID=" + html::attr(url::param(model)) + "&amp;" +
              key + "=" + step + "&amp;ModelName=" + html::attr(url::param(stageName)) + "\"><img src=\"" + pictures +
              "L_delete.GIF\" alt=\"删除\" border=\"0\"></a></td>\n</tr>\n");
    // Only a stored "1" counts as on for both rules. The step form reads them the same way through
    // FlagDefault::Off, so the chart and the form agree on blank or unexpected values; change both
    // together.
    out.write(std::string("<tr><td colspan=\"3\">") +
              (p["ContinueType"].toText() == "1" ? "流转方式：一人完成继续" : "流转方式：全部完成继续") +
              "&nbsp;&nbsp;" +
              (p["IsInsert"].toText() == "1" ? "<font  color=green>√流程维护</FONT>"
                                             : "<font  color=red>×流程维护</FONT>") +
              "</td></tr>\n</table>\n");
    // The link carries the step's stored number, not its position. With steps numbered 1 and 4,
    // the link below the second sends 4, and a step saved after 4 gets number 5.
    out.write(insertRow(chart, "Table5" + std::to_string(i), order, model, templateName));
  }
  // With "0" as the number to follow, the first step is saved as 0 + 1 = 1. The template key comes
  // from the parameter because there is no step row to take ModelID from.
  if (i == 0) out.write(insertRow(chart, "Table7", "0", templateKey.toText(), templateName));
  out.write(box("Table8", chart.endText));
  out.write("</td></tr>\n</table>\n</td></tr>\n</table>\n</body>\n</html>\n");
}

// The checks rely on endPage() not coming back, since no return follows it. They all run before
// the first write, which is why a refused request gets an empty page.
void runTemplateStepForm(PageContext& ctx, const StepFormPage& page) {
  PQdbconnI_init(ctx);
  PQuploadclassI_init(ctx);
  PQhtfunctionI_init(ctx);
  if (!haspower(ctx, page.right)) endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") endPage();
  const std::string key(page.tables.key);

  // These stay blank for a new step, and also for an edited step that is not found. Further down,
  // blank turns into no marked stage, no handlers and both rules off.
  Value stage, userList, isInsert, continueType;
  std::string names;
  if (mode == "edit") {
    if (page.emptyOnBadKey && !in.number(key)) endPage();
    // Otherwise a key that is no number fails here with the standard error
    // report; a number that is no key names no step (keys start at 1).
    const db::Recordset rs = ctx.db().query("SELECT WorkStag, UserList, IsInsert, ContinueType FROM " +
                                                std::string(page.tables.steps) + " WHERE " + key + " = ?",
                                            {whole::readKey(in[key], whole::kFormKey).value_or(0)});
    if (!rs.eof()) {
      stage = rs["WorkStag"];
      userList = rs["UserList"];
      isInsert = rs["IsInsert"];
      continueType = rs["ContinueType"];
    }
    // An empty handler list costs no query here, because handlerNames returns before it asks the
    // database.
    names = work_point::handlerNamesText(ctx.db(), userList.toText(), work_point::MissingName::Gap);
  }

  auto& out = ctx.response;
  // Each hidden field repeats the request value of its own name, except OrderNumber, which takes
  // CurrentNumber: a form opened with CurrentNumber=3 posts OrderNumber=3. An id is written only
  // if the page wants ids and the field has one.
  auto hidden = [&](std::string_view name, std::string_view id) {
    out.write("<input type=\"hidden\" name=\"" + std::string(name) + "\"" +
              (page.hiddenIds && !id.empty() ? " id=\"" + std::string(id) + "\"" : std::string()) + " value=\"" +
              html::attr(in[name == "OrderNumber" ? std::string_view("CurrentNumber") : name]) + "\">\n");
  };
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title></title>\n");
  work_point::writeWorkPointHead(ctx, page.form);
  // The hidden fields must follow writeWorkPointHead, which opens form1. Written earlier, they
  // would lie outside the form and not be posted.
  hidden("OrderNumber", "");
  hidden("ModelID", "Hidden1");
  // The chart's insert link sends no key, so this field is empty when a new step is started from
  // there.
  hidden(key, key);
  hidden("ModelName", "Hidden2");
  std::string prefix;
  for (int i = 0; i < page.form.depth; ++i) prefix += "../";
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td>\n"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#F5F5F5\""
            " bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\">\n");
  out.write("<tr bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\"><img src=\"" + prefix +
            "images/arrow1.gif\" align=\"absmiddle\">&nbsp;" + (mode == "add" ? "新建工作点" : "修改工作点") +
            "</font></td></tr>\n");
  // The values fill WorkPointRows by position: stage, handler list, names, insertAllowed,
  // oneFinishes. The last two are both bool, so swapping them would compile and silently exchange
  // the two rules.
  work_point::writeWorkPointRows(ctx, page.form,
                                 {stage.isBlank() ? 0 : stage.toInt64(), userList, names,
                                  work_point::isFlagOn(isInsert, work_point::FlagDefault::Off),
                                  work_point::isFlagOn(continueType, work_point::FlagDefault::Off)});
  writeFormEnd(ctx, EmptyRow::Left);
}

// Every save locks the template first and the stage second. Keeping that one order stops two saves
// from each waiting for a row the other holds.
StepSaved saveTemplateStep(db::Connection& db, const TemplateTables& tables, const StepPost& post) {
  const std::string key(tables.key);
  const std::string steps(tables.steps);
  // The early returns below leave without a commit, so they depend on the transaction being undone
  // when `tx` goes out of scope.
  auto tx = db.begin();
  // Rows are locked before they are read: the template, so that two
  // inserts into it take turns, and the stage, so that it cannot be
  // deleted while a step comes to name it.
  if (db.execute("UPDATE " + std::string(tables.templates) + " SET OrderNumber = OrderNumber WHERE " + key + " = ?",
                 {post.templateKey}) == 0)
    return StepSaved::TemplateGone;
  // Setting a column to itself changes no value; the statement is there for its row lock and its
  // count. A count of 0 is taken to mean the row is gone, so the count must be of rows matched,
  // not of rows whose values changed.
  if (db.execute("UPDATE " + std::string(tables.stages.table) + " SET OrderNumber = OrderNumber WHERE " +
                     std::string(tables.stages.key) + " = ?",
                 {post.stage}) == 0)
    return StepSaved::StageGone;
  if (!post.key) {
    // The shift must come before the insert. With steps 1, 2, 3 and after = 1, steps 2 and 3
    // become 3 and 4, and the new step takes the free number 2. Inserted first, the new step would
    // itself match OrderNumber > 1 and be moved along.
    db.execute("UPDATE " + steps + " SET OrderNumber = OrderNumber + 1 WHERE ModelID = ? AND OrderNumber > ?",
               {post.templateKey, post.after});
    // OrderNumber is after + 1, the place the shift has just cleared; with after = 0 the whole
    // template moves down and the new step gets 1.
    db.execute("INSERT INTO " + steps + " (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {post.templateKey, post.stage, post.handlers, post.isInsert, post.continueType, post.after + 1});
    tx.commit();
    return StepSaved::Added;
  }
  // A step that has gone, or that belongs to another template, is reported,
  // not added again.
  if (db.execute("UPDATE " + steps + " SET WorkStag = ?, UserList = ?, IsInsert = ?, ContinueType = ?"
                 " WHERE " + key + " = ? AND ModelID = ?",
                 {post.stage, post.handlers, post.isInsert, post.continueType, *post.key, post.templateKey}) == 0)
    return StepSaved::StepGone;
  // Reached only when the update matched a step of this template. OrderNumber is not among the
  // columns set, so an edit never reorders the flow.
  tx.commit();
  return StepSaved::Updated;
}

}  // namespace lumora::runtime::flows::template_steps
