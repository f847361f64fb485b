// The modes of the bill form (MaterialInOrOutS3.asp), set from `source`,
// and what each mode makes of the form: one row of data per mode.
#pragma once

#include <string_view>

namespace lumora::materials::bills {

enum class BillMode { Entry, Correction, Check, Finished, View };

// "WZCRK" entry, "edit" correction, "lookthrough" check, "CRKFinish"
// finished, any other value (compared exactly) view.
BillMode billModeOf(std::string_view source);

struct BillModeRules {
  bool lineButtons;       // 加 and 删 on every line
  bool roomSelect;        // the room as a select (else its name as text)
  bool dateEditable;      // year, month, day
  bool filledEditable;    // Number and Price of a loaded line
  bool blankEditable;     // Number and Price of a blank line
  bool reasonEditable;    // OutReason
  bool zeroTotal;         // OrderTotalMoney "0" instead of the bill total
  bool peopleEditable;    // HandleMan and MaterialMan
  bool presetKeeper;      // MaterialMan preset to the signed-in user
  bool accountantEditable;  // financeman editable and preset to the user
  bool checkDate;         // the check-date fields repeat the bill date
  std::string_view buttons;  // the button row's content
};

const BillModeRules& rulesOf(BillMode mode);

}  // namespace lumora::materials::bills
