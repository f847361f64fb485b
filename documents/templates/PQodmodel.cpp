// The work point form of a process template: a new point after a given
// one, or the stored values of one point.
#include "documents/templates/pages.h"

#include "documents/ordered_form.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr runtime::work_point::WorkPointForm kForm{.action = "OD_ModelDo.asp",
                              .picker = "PowerSelect.asp",
                              .pickerWidth = 465,
                              .pickerHeight = 385,
                              .bodyTag = "<body topmargin=\"25\" leftmargin=\"0\">",
                              .namesClass = "longtext"};

std::string hidden(std::string_view name, const Value& v) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(v) + "\">\n";
}

}  // namespace

void PQodmodel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();

  Value stage, userList, isInsert, continueType;
  std::string names;
  if (mode == "edit") {
    const db::Recordset rs = ctx.db().query(
        "SELECT WorkStag, UserList, IsInsert, ContinueType FROM OD_FileModelDetail WHERE ODID = ?",
        {in["ODID"].toInt64()});
    if (!rs.eof()) {
      stage = rs["WorkStag"];
      userList = rs["UserList"];
      isInsert = rs["IsInsert"];
      continueType = rs["ContinueType"];
    }
    names = runtime::work_point::handlerNamesText(ctx.db(), userList.toText(), runtime::work_point::MissingName::Gap);
  }

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title></title>\n");
  runtime::work_point::writeWorkPointHead(ctx, kForm);
  out.write(hidden("OrderNumber", in["CurrentNumber"]));
  out.write(hidden("ModelID", in["ModelID"]));
  out.write(hidden("ODID", in["ODID"]));
  out.write(hidden("ModelName", in["ModelName"]));
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td>\n"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#F5F5F5\""
            " bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\">\n");
  out.write(std::string("<tr bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\">"
                        "<img src=\"images/arrow1.gif\" align=\"absmiddle\">&nbsp;") +
            (mode == "add" ? "新建工作点" : "修改工作点") + "</font></td></tr>\n");

  runtime::work_point::writeWorkPointRows(ctx, kForm,
                     {stage.isBlank() ? 0 : stage.toInt64(), userList, names,
                      runtime::work_point::isFlagOn(isInsert, runtime::work_point::FlagDefault::Off),
                      runtime::work_point::isFlagOn(continueType, runtime::work_point::FlagDefault::Off)});
  writeFormEnd(ctx, EmptyRow::Left);
}

}  // namespace lumora::documents
