// The page classes of the meeting rooms: the room records and their list,
// card and delete, the usage report with its search dialog, and the room
// picker of the room application. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::meetings::rooms {

// The room form: an empty one to add a room, or one room's stored values.
class PQMeemeetingroomi final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the room form: a new room, or a change of one that still exists.
class PQMeemeetingroomi3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The administrators' list of the rooms, page by page.
class PQMeemeetingrooml final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// One room, read-only, in a small window.
class PQMeemeetingroomi2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one room and returns to the list.
class PQMeemeetingroomd final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The confirm box of the room delete.
class PQMeedelmeetingro final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page of the room delete.
class PQMeedelmeetingro2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The usage report: the rooms with their bookings over a period.
class PQMeemeetingroomu2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The search dialog of the usage report and the picker: a room and a period.
class PQMeemeetingroomu final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The room picker's window: its title and the frame of the list.
class PQMeemeetingrooml3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The room picker's list: the usage grid with a choice per room.
class PQMeemeetingrooml2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::meetings::rooms
