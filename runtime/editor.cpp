// The editor toolbar. For now it holds the window button that the
// full-screen windows rely on; the formatting controls come with the
// editor pages.
#include "runtime/editor.h"

namespace lumora::runtime {

void PQeokeditI_init(PageContext& ctx, EditorWindow window, std::string_view routine) {
  guard(ctx, routine, [&] {
    if (window == EditorWindow::FullScreen) {
      ctx.response.write(
          "<img src=\"image/fullscreen_minimize.gif\" align=\"absmiddle\" style=\"cursor:pointer\""
          " title=\"关闭全屏幕编辑模式\" alt=\"关闭全屏幕编辑模式\" onclick=\"window.close()\">\r\n");
    } else {
      ctx.response.write(
          "<img src=\"image/fullscreen_maximize.gif\" align=\"absmiddle\" style=\"cursor:pointer\""
          " title=\"全屏幕编辑\" alt=\"全屏幕编辑\" onclick=\"FullScreen('FullScreen.asp')\">\r\n");
    }
  });
}

}  // namespace lumora::runtime
