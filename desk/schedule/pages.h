// The schedule: events with their reminder lead, the new-event form, the
// month calendar, the bottom panel's three lists and the pages that show,
// acknowledge, change and delete one event (QuellinSystemOne).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::schedule {

// Calendar.asp: one month of the user's events.
class PQcalendar final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarEvent.asp: the new-event form and its save.
class PQcalendarevent final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarEventEdit.asp: changes or deletes one event.
class PQcalendarevented final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarEventDisplay.asp: shows one event, with the way to change it.
class PQcalendareventdi final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarEventInfo.asp: shows one past event.
class PQcalendareventin final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarEventAware.asp: shows one due event and silences its reminder.
class PQcalendareventaw final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarBottom.asp: the panel with the three event lists.
class PQcalendarbottom final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// CalendarBottom1.asp: events running or within their lead.
class PQcalendarbottom1 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
  void nowevent(runtime::PageContext& ctx);
};

// CalendarBottom2.asp: events whose lead is not reached yet.
class PQcalendarbottom2 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
  void futurecontent(runtime::PageContext& ctx);
};

// CalendarBottom3.asp: events that have started.
class PQcalendarbottom3 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
  void historycontent(runtime::PageContext& ctx);
};

// DelClendarBottom.asp: deletes an event from the panel's lists.
class PQdelclendarbotto final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::desk::schedule
