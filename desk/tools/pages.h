// The desktop tools pane: the pane itself, the user groups with their
// members, the web-link panel and the video-call page (QuellinSystemThree).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::tools {

// Toolsmain.asp: the tools pane of the left pane's second tab.
class PQtoolsmain final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// refresh.asp: the pane's hidden frame; an empty page.
class PQrefresh final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// QQGroup.asp: the grouping mode and the user's own groups with their members.
class PQqqgroup final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// QQGroupInfor.asp: adds, renames or deletes one of the user's groups.
class PQqqgroupinfor final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// WebLink.asp: the company's and the user's own web links in one bar.
class PQweblink final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// WebMeeting.asp: the video-call window listing the staff by department.
class PQwebmeeting final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::desk::tools
