// The pop-up of the state actions: a frameset whose visible frame holds the
// completion page or the stop page. It carries no start-up; the page in the
// frame tests the session.
#include "workplan/progress/pages.h"

#include <string>

#include "runtime/text/html.h"

namespace lumora::workplan::progress {
namespace {

std::string_view actionPage(const Value& source) {
  const std::string s = source.toText();
  if (s == "finish" || s == "notfinish" || s == "check" || s == "nonecheck") return "OA_Apply.asp";
  if (s == "stop" || s == "start") return "OA_Stop.asp";
  return {};
}

}  // namespace

void PQWoroaapplyfrm::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>计划管理</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
            "<frameset rows=\"*,0\" frameborder=\"NO\" border=\"0\" framespacing=\"0\">\n");
  const std::string_view page = actionPage(ctx.request["source"]);
  if (!page.empty())
    out.write("  <frame name=\"mainFrame\" scrolling=\"auto\" noresize src=\"" +
              html::attr(std::string(page) + "?ZQID=" + url::param(ctx.request["ZQID"]) + "&source=" +
                         url::param(ctx.request["source"])) +
              "\">\n");
  out.write("  <frame name=\"bottomFrame\" scrolling=\"NO\" noresize src=\"about:blank\">\n</frameset>\n"
            "<noframes><body>您的浏览器不支持Frame格式，请下载新版本。</body></noframes>\n</html>\n");
}

}  // namespace lumora::workplan::progress
