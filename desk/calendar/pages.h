// The perpetual calendar with its remembered days and the notepad with its
// note editor (QuellinSystemTwo).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::calendar {

// OA_Calendar.asp: the perpetual calendar with the remembered days the user may see.
class PQoacalendar final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_CalendarTab.asp: the dialog that frames the remembered-day editor.
class PQoacalendartab final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_RemberDay.asp: keeps the user's own and the company's remembered days.
class PQoaremberday final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_NotePad.asp: the user's notes as windows; deletes and saves notes.
class PQoanotepad final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_NoteMsgShow.asp: the text of one note in its window.
class PQoanotemsgshow final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_NotePadInfo.asp: the note editor dialog.
class PQoanotepadinfo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::desk::calendar
