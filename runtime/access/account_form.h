// What the own-information and registration forms share: the date check
// written into both forms and its server twin, the contact checks that end
// both check functions, the form frame and its rows, and the account and
// password rules of the registration.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/access/account_names.h"
#include "runtime/access/namespace.h"

namespace lumora::runtime::access {

// The client function IsDate(DateString, Dilimeter): year, month and day
// joined by the separator ("-" when none is given), or month, day and
// year; tested by the calendar's own arithmetic, so the browser's time
// zone plays no part.
extern const std::string_view kIsDateScript;

// The password tests of both forms' check(): only the sign-in form's
// characters (else the field is emptied), then the bound of
// newPasswordCheckScript, which the page writes before check().
extern const std::string_view kPasswordChecksScript;

// The last tests of both forms' check(): telephone, mobile and e-mail, each
// only when filled in; then the function returns true and ends.
extern const std::string_view kContactChecksScript;

// The red star after a required field's label.
inline constexpr std::string_view kRequiredMark = "<font color=\"#ff0000\">*</font>";

// The form posting to `action` inside its grey frame, the blue title bar
// `barHeight` pixels high with the title, and the start of the rows' table.
std::string formFrameTop(std::string_view action, int barHeight, std::string_view title);
// The end of the rows' table and the frame, the button row (the submit
// button "确认" and the close button with its name and click script) and
// the end of the page.
std::string formFrameBottom(std::string_view closeName, std::string_view closeScript);

// One form row: the label cell, 115 wide, and the field cell, 495 wide.
std::string formRow(std::string_view label, std::string_view field);

// A text or password input of the forms; maxLength 0 writes no maxlength.
std::string formInput(std::string_view type, std::string_view name, std::string_view cls, int maxLength);
// The same holding a value, attribute-encoded.
std::string formInput(std::string_view type, std::string_view name, std::string_view cls, int maxLength,
                      const Value& value);

// The date IsDate accepts, read the same way; nullopt for any other text.
std::optional<Date> readFormDate(std::string_view text);

}  // namespace lumora::runtime::access
