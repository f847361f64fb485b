// The rule of who may open a borrow record.
#include "library/borrow_access.h"

#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"

namespace lumora::library {

// Grants on the first rule that matches, the applicant's account before the desk rights. State "3"
// opens with either CHKBOO03 or CHKBOO04, and a state outside "1" to "5" opens for the applicant
// alone.
bool mayOpenBorrowRecord(runtime::PageContext& ctx, const Value& applicant, const Value& stag) {
  if (runtime::isSessionAccount(ctx, applicant.toText())) return true;
  const std::string s = stag.toText();
  if ((s == "1" || s == "2" || s == "3") && runtime::haspower(ctx, "CHKBOO03")) return true;
  if (s == "3" && runtime::haspower(ctx, "CHKBOO04")) return true;
  return (s == "4" || s == "5") && (runtime::haspower(ctx, "CHKBOO05") || runtime::haspower(ctx, "CHKBOO06"));
}

}  // namespace lumora::library
