// The rights test of the shared function library: whether the signed-in
// user holds a right code through one of the positions of the session's
// position list. Every call reads the position rows again.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::runtime::inline access {

// True when the session's user holds the code: always for "sa" (exact
// letter case, no query); otherwise when one item of OADuty grants it.
// A failure is reported under "haspower" and answers false.
bool haspower(PageContext& ctx, const Value& code);

// True when the position named by one OADuty item ("12*3": position 12)
// lists code followed by "*" in its FunList. A failure (a position id that
// is no number, a database error) is reported under "haspowerdetail" and
// answers false.
bool haspowerdetail(PageContext& ctx, const Value& code, const Value& item);

}  // namespace lumora::runtime::inline access
