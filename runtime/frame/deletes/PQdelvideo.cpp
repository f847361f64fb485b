// Asks before a media entry is deleted.
#include "runtime/frame/deletes/PQdelvideo.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelvideo::I_init(PageContext& ctx) { writeConfirmPage(ctx, ConfirmBox{"DelVideoWait.asp", "您确信要删除在线播放文件：", "OrFileName", "吗？", "", "ZQID"}); }

}  // namespace lumora::runtime::frame
