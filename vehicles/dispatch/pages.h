// Vehicle dispatch and usage (QuellinSystemOne): the dispatch desk with its
// notices, the vehicle card, the vehicle picker, the usage report with its
// condition dialog, and the photo pages.
#pragma once

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::vehicles::dispatch {

// car/Car_DisPatch.asp: the dispatch desk of the approved vehicle applications.
class PQCarcardispatch final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/car_Display.asp: the read-only card of one vehicle.
class PQCarcardisplay final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/Car_ListShort.asp: the vehicle picker of the dispatch desk.
class PQCarcarlistshort final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/Car_ListShortMain.asp: the picker's window, a frameset around the picker.
class PQCarcarlistshort2 final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/car_UseCondition.asp: the usage report's condition dialog.
class PQCarcarusecondit final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/Car_UseInfo.asp: the usage report, vehicle by vehicle.
class PQCarcaruseinfo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/showPhoto.asp: streams a vehicle's photo.
class PQCarshowphoto final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// car/showPhotoWin.asp: the window that shows a vehicle's photo at its own size.
class PQCarshowphotowin final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// Adds the dispatch desk's pages to the first page library.
void registerSystemOne(runtime::PageRegistry& pages);

}  // namespace lumora::vehicles::dispatch
