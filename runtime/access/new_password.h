// A password being chosen (the registrations, the own information, the
// account forms and the customer forms): its input, the hint it carries, the
// client check of its length and the same check on the server. Passwords
// are stored as hashes, so the bound is a setting, not a column's width; it
// holds for new passwords only, and no sign-in tests it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// The longest new password, in characters: the setting, or 64 when it is
// below 1.
int newPasswordLimit(const PageContext& ctx);

// The refusal of a password longer than the bound, naming the bound; on
// the page and from the server alike.
std::string newPasswordTooLongText(int limit);

// The refusal of a typed password over the bound; nullopt for one within.
std::optional<std::string> newPasswordRefusal(const PageContext& ctx, std::string_view password);

// What a page that sets a password says in its own message box when the
// password's hash got no turn within the wait bound (the hash helpers busy
// past it); the page then stores nothing.
inline constexpr std::string_view kPasswordNotSetText = "对不起，系统繁忙，密码未能设置，请稍后再试。";

// The stored form of a new password (hashPassword, or hashExactPassword for
// one whose letter case counts); nullopt when its hash got no turn in time.
std::optional<std::string> newPasswordHash(std::string_view password);
std::optional<std::string> newExactPasswordHash(std::string_view password);
// The same for a page whose refusals return to its form: without a turn in
// time the page ends there, with that message box.
std::string postedPasswordHash(PageContext& ctx, std::string_view password);

enum class InputId { None, SameAsName };

// The input of a password being chosen: masked and without a maxlength,
// since a browser cuts a longer text to it without a word (a paste too),
// and marked as a new password, so the browser fills in no stored sign-in.
// A hint, when given, is its title: written beside the field, it widened
// the narrow windows some of these forms open in.
std::string newPasswordInput(std::string_view name, std::string_view cls, InputId id = InputId::None,
                             std::string_view hint = {});

// The hint for the first password input: the characters a password may
// hold and the bound; `more` follows it after a semicolon. Plain text.
std::string newPasswordHint(const PageContext& ctx, std::string_view more = "");

// The client function newPasswordTooLong(field) for the forms' checks: true
// (after the refusal's alert, with the focus in the field) when the field
// holds more than the bound.
std::string newPasswordCheckScript(const PageContext& ctx);

}  // namespace lumora::runtime::access
