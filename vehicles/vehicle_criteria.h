// The search of the vehicle lists (the register, the dispatch desk's
// picker, the usage report): the four kinds of terms and the condition
// they make on OA_Car (alias c).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/http/server_objects.h"
#include "runtime/output/search_bar.h"

namespace lumora::vehicles {

namespace search = runtime::search;

// The condition dialog's four fields, in the order a request takes them:
// the plate as sent, the others trimmed. Plate, name and make contain
// their keyword; the type equals its keyword read as a whole number. The
// bar offers the plate and the name.
inline constexpr search::Field kVehicleFields[] = {
    {"CodeNumber", "c.CodeNumber", search::Match::Contains, search::Dialog::AsSent, true},
    {"CarName", "c.CarName", search::Match::Contains, search::Dialog::Trimmed, true},
    {"TRCode", "c.TRCode", search::Match::Contains, search::Dialog::Trimmed, false},
    {"CarType", "c.CarType", search::Match::Equals, search::Dialog::Trimmed, false},
};

// The AND of the terms. A CarType keyword that is no whole number fails
// with a type mismatch, before any SQL.
search::Condition vehicleCondition(const search::Criteria& terms);

// The vehicles of a list in key order (never the key 0), one page read at
// a time: the columns named (of c, and TypeNameOfType and TypeNameOfStatus,
// the names of the type and state entries, blank when the key names none),
// never the photo.
search::ListQuery vehicleQuery(std::string columns);

}  // namespace lumora::vehicles
