// Vehicle dispatch and usage (QuellinSystemOne): the dispatch desk with its
// notices, the vehicle card, the vehicle picker, the usage report with its
// condition dialog, and the photo pages.
#pragma once

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::vehicles {

// car/showPhoto.asp: streams a vehicle's photo.
class PQCarshowphoto final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/showPhotoWin.asp: the window that shows a vehicle's photo at its own size.
class PQCarshowphotowin final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// Adds the dispatch desk's pages to the first page library.
void registerDispatchPages(runtime::PageRegistry& pages);

}  // namespace lumora::vehicles
