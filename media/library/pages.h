// The media library's entries: the tools pane's media menu and the
// maintenance pages for holders of CHKSYS08 (QuellinSystemThree).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::media::library {

// The right of the maintenance pages.
inline constexpr std::string_view kMediaRight = "CHKSYS08";

// VideoGroupList.asp: one bar per media category with its entries.
class PQvideogrouplist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoList.asp: the media entries, searched and paged.
class PQvideolist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoInfor.asp: the form of a new or an existing entry.
class PQvideoinfor final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoInforDo.asp: saves the form.
class PQvideoinfordo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// VideoDel.asp: the last step of deleting an entry.
class PQvideodel final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::media::library
