// Spreadsheet exports; see spreadsheet_export.h.
#include "runtime/output/spreadsheet_export.h"

#include "runtime/text/html.h"

namespace lumora::runtime::output::spreadsheet {

void begin(PageContext& ctx, std::string_view fileName) {
  ctx.response.setContentType("application/vnd.ms-excel; charset=utf-8");
  // An ASCII fallback for old clients, the real name for the rest.
  ctx.response.addHeader("Content-Disposition",
                         "attachment; filename=\"export.xls\"; filename*=UTF-8''" + url::param(fileName));
  ctx.response.write("\xEF\xBB\xBF");
}

std::string_view charsetMeta() { return R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)"; }

std::string cell(std::string_view text) {
  const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
  return (formula ? "'" : "") + html::text(text);
}

}  // namespace lumora::runtime::output::spreadsheet
