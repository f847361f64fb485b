// The flow-template form: a new template, or the stored values of one, with
// its default mark.
#include "helpdesk/templates/pages.h"

#include <string>

#include "helpdesk/templates/templates.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::templates {

// Fills the flow-template form and hands it to the shared form writer. The start-up calls and the
// right check come first, then the mode decides whether a stored row is read. The default mark is
// no field of the shared form, so it travels as a ready-made table row in extraRows. The code
// counts on endPage not returning: the key is dereferenced right after the check that calls it.
void PQHelqafilemodel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  runtime::OrderedValues values;
  values.key = in["QAID"];
  bool isDefault = false;
  if (mode == "edit") {
    const std::optional<long long> key = in.number("QAID");
    if (!key) runtime::endPage();
    const db::Recordset rs = ctx.db().query(
        "SELECT ModelName, OrderNumber, Remark, IsDefault FROM QA_FileModel WHERE QAID = ?", {*key});
    // When no row has this key, the form still opens with empty fields and the key kept; saving it
    // then changes no row and is answered as a template that no longer exists.
    if (!rs.eof()) {
      values.name = rs["ModelName"];
      values.order = rs["OrderNumber"];
      values.remark = rs["Remark"];
      isDefault = rs["IsDefault"].toText() == "1";
    }
  }
  // Exactly one radio starts checked: a new template begins at 0, a stored mark of 1 checks the
  // first. The save page refuses a post with neither value.
  values.extraRows = std::string("<tr>\n<td align=\"right\" nowrap width=\"115\">默认模板<font color=\"red\">*</font></td>\n"
                                 "<td width=\"495\"><input type=\"radio\" name=\"IsDefault\" value=\"1\"") +
                     (isDefault ? " checked" : "") + ">是&nbsp;<input type=\"radio\" name=\"IsDefault\" value=\"0\"" +
                     (isDefault ? "" : " checked") + ">否</td>\n</tr>\n";
  runtime::writeOrderedForm(ctx, kTemplateForm, mode == "add" ? "新建请求处理流程模板" : "修改请求处理流程模板",
                            values);
}

}  // namespace lumora::helpdesk::templates
