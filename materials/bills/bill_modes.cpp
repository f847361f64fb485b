// The bill form's mode table.
#include "materials/bills/bill_modes.h"

namespace lumora::materials::bills {
namespace {

// Turns the form's `source` value into a mode and looks up that mode's switches and button markup.
// billModeOf gives the enumerator and rulesOf uses its number as the index into the table, so the
// rows must stand in the order of BillMode. The values inside a row are positional too and follow
// the field order of BillModeRules.
constexpr BillModeRules kRules[] = {
    // Entry
    {true, true, true, false, true, true, true, true, true, false, false,
     R"~(<INPUT type="submit" value="[ 提交 ]" id=submit name=submit class=button1>)~"},
    // Correction
    {true, true, true, true, true, true, false, true, false, false, false,
     R"~(<INPUT type="submit" value="[ 更新 ]" id=submit name=submit class=button1>)~"},
    // Check
    {false, false, false, false, false, false, false, false, false, true, true,
     R"~(<INPUT type="submit" value="[ 审核 ]" id=submit name=submit class=button1>)~"},
    // Finished
    {false, false, false, false, false, false, false, false, false, false, false,
     R"~(<INPUT type="button" value="[ 打印 ]" id=btnp name=btnp class=button1 onclick="vbscript:window.print()"> <INPUT type="button" value="[ 填加 ]" id=submit name=submit class=button1 onclick="vbscript:window.location.href ='MaterialInOrOutS3.asp?source=WZCRK&amp;Target=in&amp;TitleBar=物资入库'">)~"},
    // View
    {false, true, true, false, true, true, false, true, false, false, false, ""},
};

}  // namespace

BillMode billModeOf(std::string_view source) {
  if (source == "WZCRK") return BillMode::Entry;
  if (source == "edit") return BillMode::Correction;
  if (source == "lookthrough") return BillMode::Check;
  if (source == "CRKFinish") return BillMode::Finished;
  return BillMode::View;
}

// A new mode needs its row at the same position: Check has the number 2 and picks the third row.
const BillModeRules& rulesOf(BillMode mode) { return kRules[static_cast<int>(mode)]; }

}  // namespace lumora::materials::bills
