// The account and password rules of the sign-up forms (staff registration,
// the customer portal, the administrators' account forms), checked again on
// the server for posts that did not come through a form.
#pragma once

#include <string_view>

#include "runtime/access/namespace.h"

namespace lumora::runtime::access {

// Letters, digits and "_", 1 to 16 of them; never "sa" in any letter case.
bool isRegistrableAccount(std::string_view name);

// Only letters, digits and "_" (the login forms' password rule); the empty
// text passes.
bool isPasswordText(std::string_view password);

// The client check of the sign-in forms, ValidateForm(theForm), on
// IsAccount and Str1CharAllInStr2 of PQQUELLIN.js: the account given and of
// the account characters, the password of them.
extern const std::string_view kLoginFormScript;

}  // namespace lumora::runtime::access
