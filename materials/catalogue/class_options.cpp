// Class options, keys and names encoded.
#include "materials/catalogue/class_options.h"

#include "runtime/text/html.h"

namespace lumora::materials::catalogue {
namespace {

// Turns a class query into HTML options. Both public functions hand their SQL and id column to one
// loop, which starts from a selected blank option, so an empty table still gives a usable list.
// Ids are encoded as attribute values, names as text.
std::string options(runtime::PageContext& ctx, std::string_view sql, std::string_view key) {
  std::string out = "<option value=\"\" selected></option>";
  for (const db::Row& row : ctx.db().query(sql))
    out += "<option value=\"" + html::attr(row[key]) + "\">" + html::text(row["CSName"]) + "</option>";
  return out;
}

}  // namespace

std::string firstClassOptions(runtime::PageContext& ctx) {
  return options(ctx, "SELECT FirstClassID, CSName FROM CS_MaterialFirstClass ORDER BY FirstClassID",
                 "FirstClassID");
}

std::string secondClassOptions(runtime::PageContext& ctx) {
  return options(ctx, "SELECT SecondClassID, CSName FROM CS_MaterialSecondClass ORDER BY SecondClassID",
                 "SecondClassID");
}

}  // namespace lumora::materials::catalogue
