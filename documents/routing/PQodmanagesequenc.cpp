// The work-point form of a document's flow: a new point after a given one,
// or the stored values of one point. Only those who may change the flow see
// it, and only for the points the flow's state still lets them change.
#include "documents/routing/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/output/ordered_form.h"
#include "documents/routing/flow_edit.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr runtime::work_point::WorkPointForm kForm{.action = "OD_ManageSequenceDo.asp",
                              .picker = "OD_select.asp",
                              .pickerWidth = 485,
                              .pickerHeight = 380,
                              .bodyTag = "<body marginheight=\"25\" marginwidth=\"0\" topmargin=\"25\" leftmargin=\"0\">",
                              .stageRequired = true,
                              .namesClass = "middletext"};

std::string hidden(std::string_view name, std::string_view id, const Value& v) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\"" +
         (id.empty() ? std::string() : " id=\"" + std::string(id) + "\"") + " value=\"" + html::attr(v) + "\">\n";
}

}  // namespace

void PQodmanagesequenc::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC01")) runtime::endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();

  Value number = in["ODNumber"];
  Value stage, userList, isInsert, continueType;
  std::optional<long long> order;
  if (mode == "edit") {
    // A key that is no number fails here with the standard error report.
    const db::Recordset rs = ctx.db().query(
        "SELECT ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber FROM OD_Sequence WHERE ODID = ?",
        {in["ODID"].toInt64()});
    if (!rs.eof()) {
      number = rs["ODNumber"];
      stage = rs["WorkStag"];
      userList = rs["UserList"];
      isInsert = rs["IsInsert"];
      continueType = rs["ContinueType"];
      order = rs["OrderNumber"].toInt64();
    }
  }
  // The point's own document decides, whatever number the link carries.
  const std::optional<FlowEdit> flow = flowEditOf(ctx.db(), number, user);
  if (!flow || !flow->editor) runtime::endPage();
  if (order && !flow->mayChange(*order)) runtime::endPage();
  if (mode == "add") {
    const std::optional<long long> after = in.number("CurrentNumber");
    if (after && !flow->mayInsertAfter(*after)) runtime::endPage();
  }

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title></title>\n");
  runtime::work_point::writeWorkPointHead(ctx, kForm);
  out.write(hidden("OrderNumber", "", in["CurrentNumber"]));
  out.write(hidden("ODNumber", "Hidden1", in["ODNumber"]));
  out.write(hidden("ODID", "ODID", in["ODID"]));
  out.write(hidden("ODNumberDis", "Hidden2", in["ODNumberDis"]));
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td bgcolor=\"#F5F5F5\">\n<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\""
            " bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\n");
  out.write(std::string("<tr height=\"20\" bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;"
                        "<img src=\"images/arrow1.gif\">&nbsp;") +
            (mode == "add" ? "新建工作点" : "修改工作点") + "</font></td></tr>\n");
  // Only a stored "0" turns a rule off; a new point starts with both on.
  runtime::work_point::writeWorkPointRows(ctx, kForm,
                     {stage.isBlank() ? 0 : stage.toInt64(), userList, runtime::work_point::handlerNamesText(ctx.db(), userList.toText(),
                                                          runtime::work_point::MissingName::Skipped),
                      runtime::work_point::isFlagOn(isInsert, runtime::work_point::FlagDefault::On),
                      runtime::work_point::isFlagOn(continueType, runtime::work_point::FlagDefault::On)});
  runtime::writeFormEnd(ctx, runtime::EmptyRow::Shown);
}

}  // namespace lumora::documents
