// What the forum's administration pages share: the right, the numbers
// they take, and the removal of boards with their posts.
#pragma once

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::forum::admin {

// Whether the user may keep the forum (CHKSYS10; "sa" always).
bool mayAdminister(runtime::PageContext& ctx);

// An order number or key as the forms send it: decimal digits, blanks
// around them allowed, at most nine digits; anything else (signs,
// fractions, exponents, hexadecimal, blanks only) fails with the
// type-mismatch error before anything is written.
long long decimal(const Value& v);

// Removes the boards and every post on them in one set-based step; the
// caller holds the transaction, and removes the posts' own pictures that
// join `freed` after it commits. Returns the boards removed.
long long removeBoards(runtime::PageContext& ctx, const std::vector<long long>& boards, std::vector<std::string>& freed);

}  // namespace lumora::forum::admin
