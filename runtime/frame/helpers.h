// The small text and number functions of the shared function library and
// the notice box writer. Each runs under the standard error handler named
// after the function: a failure is reported and the result is empty.
#pragma once

#include <string>

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// Text with every apostrophe doubled; Null gives "".
std::string checkstring(PageContext& ctx, const Value& v);
// The second or third argument; a Null condition counts as false.
Value iif(PageContext& ctx, const Value& condition, const Value& whenTrue, const Value& whenFalse);
// The whole number a digit-only text spells (blanks around allowed), else 0.
Value to_number(PageContext& ctx, const Value& v);
// CR to "<br>", then blanks to "&nbsp;"; empty for Null or blank text.
Value getlongtext(PageContext& ctx, const Value& v);
// getlongtext's change of a text, for code that shows a stored text as a
// page does without a page (the pictures a post shows).
std::string longText(std::string_view text);
// The longest prefix whose display width (Chinese characters count two)
// does not exceed max; empty when max is missing.
Value shrinklonginput(PageContext& ctx, const Value& text, const Value& max);
// HTML-encoded, CR to "<br>", blanks to "&nbsp;", script markers and
// comments coloured.
Value displaytext(PageContext& ctx, const Value& v);
// "2004-3-7".
Value formatdate(PageContext& ctx, const Value& date);
// "2004年03月07日 星期日 09:05:03" for the server's current time.
std::string getsj(PageContext& ctx);
// The text repeated count + 1 times (once for a count of 0 or below).
std::string stringcount(PageContext& ctx, const Value& text, const Value& count);
// Writes the text count times.
void writecountsign(PageContext& ctx, const Value& text, const Value& count);
// Writes one DepartLine cell when count > 0.
void writecountsigns(PageContext& ctx, const Value& count);
// The address test of the client scripts, on the server.
bool isvalidemail(PageContext& ctx, const Value& text);
// The same rule on a text, for the server's checks of posted forms.
bool isEmailAddress(std::string_view text);
// A one-way digest of a text in hexadecimal digits.
std::string cfsencode(PageContext& ctx, const Value& text);
// The decimal codes of the characters, joined, in hexadecimal.
std::string cfscode(PageContext& ctx, const Value& text);

// Writes the notice box fragment with the message as passed (not encoded).
void messagebox(PageContext& ctx, const Value& message);

}  // namespace lumora::runtime::frame
