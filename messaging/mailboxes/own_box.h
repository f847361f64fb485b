// The search of the user's own mail boxes: his drafts or his sent mail,
// searched by subject, newest first, one page of rows.
#pragma once

#include <string_view>

#include "runtime/messages/mail_lists.h"

namespace lumora::messaging::mailboxes {

// Which of the user's own mails a box lists: "0" drafts, "1" sent mail.
runtime::maillist::BoxResult ownBox(runtime::PageContext& ctx, std::string_view status,
                                    std::string_view columns);

// The drafts' and the sent box's buttons before the pager.
inline constexpr std::string_view kBoxButtons =
    "<input type=\"button\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" class=\"buttons02\" onclick=\"clickdelete()\">\r\n"
    "<input type=\"button\" id=\"BtnClear\" name=\"BtnClear\" value=\"新邮件(内)\" class=\"buttons02\""
    " onclick=\"window.location.href='MessageInfor.asp'\">\r\n";

}  // namespace lumora::messaging::mailboxes
