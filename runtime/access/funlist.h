// The right-code list of a position (ZQ_DutyPower.FunList): every code
// followed by one "*", "CHKFOU01*CHKDOC12*". Every reader and writer of such
// a list goes through these functions, so that the rights test, the right
// walks, the rights editor and the pages that grant or withdraw one right
// agree on what a code is: "CHKDOC1" is never found inside "CHKDOC12*".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/access/namespace.h"

namespace lumora::runtime::access::funlist {

// True when the list holds the code: the code followed by "*" stands in it
// (case-sensitive). This is the test of haspower.
bool contains(std::string_view list, std::string_view code);

// The list with "code*" added at its end, unless it holds the code already.
// A list whose last code lacks its "*" gets one first, so the two codes
// never run together.
std::string append(std::string_view list, std::string_view code);

// The list without the code: every item equal to it goes, repeated ones
// included; the other codes keep their order and their "*" (a last code
// that lacked its "*" gets one).
std::string remove(std::string_view list, std::string_view code);

// The codes of the list in order, each once per occurrence; empty items
// (a leading "*", "**") are skipped.
std::vector<std::string> codes(std::string_view list);

// The record keys of the per-object codes of one family in list order: the
// rest of every code that begins with prefix ("CHKDOC12" gives "12").
std::vector<std::string> keysOf(std::string_view list, std::string_view prefix);

// The stored form of a list the rights editor posts ("*A*B*" is stored
// "A*B*"): one leading "*" is dropped; nothing else changes.
std::string fromPosted(std::string_view posted);

// A list of the codes in order, each followed by "*".
std::string join(const std::vector<std::string>& codes);

}  // namespace lumora::runtime::access::funlist
