// One vehicle of the register (OA_Car) as the form, the save and the card
// handle it: its columns in their order, what each holds, and the row read
// without its photo.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/db/db.h"

namespace lumora::vehicles {

enum class ColumnKind {
  Text,         // stored as posted, also when empty
  Key,          // a dictionary key: a whole number or empty
  Number,       // a measure; an empty field keeps what is stored
  WholeNumber,  // a count of persons; as Number
  Date,         // as Number
};

struct VehicleColumn {
  std::string_view name;
  ColumnKind kind;
  int width = 0;  // Text: the column's width in characters
};

// From CarName to Remark, the photo left out (the save sets it apart).
inline constexpr VehicleColumn kVehicleColumns[] = {
    {"CarName", ColumnKind::Text, 50},       {"CodeNumber", ColumnKind::Text, 50},
    {"CarStatus", ColumnKind::Key},          {"CarType", ColumnKind::Key},
    {"TRCode", ColumnKind::Text, 50},        {"Gcode", ColumnKind::Text, 50},
    {"ShiftCode", ColumnKind::Text, 50},     {"Weight", ColumnKind::Number},
    {"AllowWeight", ColumnKind::Number},     {"FrontMen", ColumnKind::WholeNumber},
    {"FZUnit", ColumnKind::Text, 100},       {"FZDate", ColumnKind::Date},
    {"RzDate", ColumnKind::Date},            {"UseDate", ColumnKind::Date},
    {"UseOil", ColumnKind::Text, 50},        {"CarFee", ColumnKind::Text, 50},
    {"AllowMen", ColumnKind::WholeNumber},   {"OwnerName", ColumnKind::Text, 100},
    {"OwnerAddress", ColumnKind::Text, 255}, {"Remark", ColumnKind::Text, 0},
};

// The most bytes of a photo that the photo page sends, and so the most the
// save keeps.
inline constexpr std::size_t kMaxPhotoBytes = 7500000;

// The vehicle's columns but the photo, HasPicture (1 when a photo is
// stored) and the names of its type and state entries (TypeNameOfType,
// TypeNameOfStatus: by key alone, Null when it names none); nullopt when no
// vehicle has the key.
std::optional<db::Row> readVehicle(db::Connection& db, long long key);

// One option per entry of the dictionary type ("1" vehicle types, "2"
// vehicle states) in key order: the key as value, the name as text; the
// entry whose key equals `selected` as a whole number is marked.
std::string dictionaryOptions(db::Connection& db, std::string_view type, const Value& selected);

}  // namespace lumora::vehicles
