// The model the pages of the user-defined tables share: the table types and
// the data table a request names, the schema rights, the field definitions
// of a table, the eleven field types with their column types, and the check
// of a field name. Every page reads what it needs from the database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/field_inputs.h"

namespace lumora::usertables {

// The table a schema page works on: C, S, A or I.
struct SchemaTable {
  std::string type;          // "C", "S", "A", "I"
  std::string table;         // ZQ_Customer, Assets, OA_Lumora_<n>
  std::string currentUsrID;  // ZQ_Customer, Assets, or the number
};

// The right a schema page needs for a table type; empty for a type that no
// schema page serves (letter case counts).
std::string_view schemaRight(std::string_view type);
// Whether the signed-in user holds the schema right of the type.
bool hasSchemaRight(runtime::PageContext& ctx, std::string_view type);

// The table of a schema page that changes the schema: C and S their fixed
// tables; A and I a whole number that names a Usr_Table row of that type.
std::optional<SchemaTable> schemaTableOf(runtime::PageContext& ctx, std::string_view type,
                                         const Value& currentUsrID);

// The field definitions of a data table, in plsx, then UsrID order.
using runtime::fieldDefinitions;

// The eleven field type names, in the order of the field form's type list
// (the eleventh, 环视影像型, has no entry there).
extern const std::vector<std::string_view> kFieldTypes;
bool isFieldType(std::string_view type);

// A field name: letters (Chinese characters count), digits and "_", at
// least one character.
bool isFieldName(std::string_view name);

// The texts from which a field's column type follows.
struct ColumnSource {
  std::string zdlx;
  std::string zdcd;     // 字符型: the length rule
  bool limited = false; // xdcd: zdcd lists the permitted lengths
  std::string ljxone, ljxtwo;
  bool sqlSource = false;  // a list whose items come from a statement
  std::string items;       // a list's own items joined by "&"
};

// The nullable column of a field; nullopt when the texts give no column
// (an unknown type, a length that is no positive number).
std::optional<db::ColumnDef> columnFor(const std::string& columnName, const ColumnSource& s);

// The longest length a length rule permits ("6,8-10" gives 10); nullopt
// when it names none.
std::optional<long long> longestPermitted(std::string_view rule);

// The display name of an engine table for the page's table type: for "I"
// the Usr_Table row's Name, for "A" the ProcessName of the process set bound
// to the table; "" for none.
std::string tableDisplayName(runtime::PageContext& ctx, std::string_view type, const Value& key);

// Creates the data table of a new Usr_Table row of type A or I, with the
// fixed columns of the type and the indexes its lists use, on the caller's
// transaction.
void createDataTable(db::Connection& conn, std::string_view type, long long n);

// The options of a list field after its empty first option.
using runtime::listOptions;

// The pop-up frameset of the engine's forms: a titled page whose frame
// "top" loads `source` and whose second frame stays blank.
void writePopupFrameset(runtime::PageContext& ctx, std::string_view title, const std::string& source);

// The stored flag as yes: the text "1".
inline bool flag(const Value& v) { return v.toText() == "1"; }

}  // namespace lumora::usertables
