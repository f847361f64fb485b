// The head of the two bill pages (the bill form and the bill display): the
// shared style sheets and scripts, the style block of the bill's fields
// and the client routines of each page (MyTotalMoney, openWin,
// deleteRecord, IsNotOktype and the print handlers).
#pragma once

#include <string>
#include <string_view>

namespace lumora::materials::bills {

enum class BillPage { Form, Display };

// From <html> to the last script block (the title follows).
std::string billHead(BillPage page);

}  // namespace lumora::materials::bills
