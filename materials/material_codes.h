// The catalogue's rules that every materials page keeps alike: the code
// scheme (first class "01".."99", second class its first class and
// "01".."99", material its second class and "001".."999"), the numbers
// handed out for new classes and materials, the classes a save may name,
// and the checks of a material's fields before it is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::materials {

inline constexpr int kMaxFirstClasses = 99;
inline constexpr int kMaxSecondClasses = 99;  // per first class
inline constexpr int kMaxMaterials = 999;     // per second class

// Whether the text is a class id in form: exactly two digits ("01"), or
// four ("0101").
bool isFirstClassId(std::string_view id);
bool isSecondClassId(std::string_view id);

// A stored second class.
struct SecondClass {
  std::string id;
  std::string firstClassId;
};
std::optional<SecondClass> findSecondClass(db::Connection& conn, const Value& id);
bool firstClassExists(db::Connection& conn, const Value& id);

// The id of a new first class, of a new second class of `firstClassId`,
// the code of a new material of `secondClassId`: taken from the named
// counters inside the caller's writing transaction, never one given
// before. nullopt when the level is full; the caller then stores nothing
// and rolls back.
std::optional<std::string> newFirstClassId(db::Connection& conn);
std::optional<std::string> newSecondClassId(db::Connection& conn, std::string_view firstClassId);
std::optional<std::string> newMaterialCode(db::Connection& conn, std::string_view secondClassId);

// The refusal of a level that is full.
inline constexpr std::string_view kCodesUsedUp = "对不起，编号已用完，不能再添加。";

// A material's descriptive fields as posted.
struct MaterialFields {
  Value CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber;
};

// Refuses, by throwing the error a page reports, a text longer than its
// column (names 25 characters, 规格 and 型号 30, the units 5) and a stock
// bound that is neither empty nor a number by the wire grammar.
void checkMaterialFields(const MaterialFields& fields);

// A stock bound as stored: Null for an empty posted value, else the number.
Value storedBound(const Value& posted);

}  // namespace lumora::materials
