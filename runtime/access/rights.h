// The rights test of the shared function library: whether the signed-in
// user holds a right code through one of the positions of the session's
// position list. A request reads each position's code list once; the pages
// that write positions' rights forget what it read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// True when the session's user holds the code: always for "sa" (exact
// letter case, no query); otherwise when one item of OADuty grants it.
// A failure is reported under "haspower" and answers false.
bool haspower(PageContext& ctx, const Value& code);

// True when the position named by one OADuty item ("12*3": position 12)
// lists code followed by "*" in its FunList. A failure (a position id that
// is no number, a database error) is reported under "haspowerdetail" and
// answers false.
bool haspowerdetail(PageContext& ctx, const Value& code, const Value& item);

// The FunList of position `id` as this request has read it; nullopt when
// the position is gone or its list is Null. Read once per request, except
// inside a transaction, whose writes may still be rolled back. Throws what
// the query throws.
std::optional<std::string> positionFunList(PageContext& ctx, long long id);

// The SQL condition that the session holds a right code, for the rows of a
// query: `codeSql` is an SQL text expression with its values in
// `codeParams` ("?" with "CHKODC01", or "'CHKDOS' || CAST(r.CatNumber AS
// TEXT)"). What haspower tests, in the statement itself: always true for
// "sa", false without positions; the values go onto `params` in order.
std::string holdsRightSql(PageContext& ctx, std::string_view codeSql, const std::vector<Value>& codeParams,
                          std::vector<Value>& params);

// Forgets the code lists read so far in this request: called by every page
// that writes, adds or deletes positions' rights, after the write, so that
// a later test in the same request sees the change.
void forgetPositionRights(PageContext& ctx);

}  // namespace lumora::runtime::access
