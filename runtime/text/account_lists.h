// Accounts compared as the database compares them, and the stored list
// forms that hold accounts. It sits with the other stored formats so that
// every layer can read them; pages include runtime/access/accounts.h, which
// adds the account states and the SQL forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/namespace.h"

namespace lumora::runtime::text {

// The comparison key of an account: ASCII letters in lower case, trailing
// blanks dropped. Two names with one key name one account, as the
// database's own text comparison and its unique key on UserName decide.
std::string accountKey(std::string_view account);

// Whether the two names name one account; an empty name names none.
bool sameAccount(std::string_view a, std::string_view b);

// The stored forms of lists of accounts.
enum class ListForm {
  Star,       // "a*b*" or "*a*b*": work-point handlers, reader marks
  Comma,      // "a,b" or "a, b": picks posted by the pickers
  Semicolon,  // ";a;b;": schedule shares, plan responsibles
  Status,     // "*a-0-0-0*b-1-0-0*": mail recipients, meeting participants
};

// The accounts of the list in list order, each spelled as stored (a status
// item without its fields, blanks around an item dropped). Empty items and department items (ending in
// "#", which pickers expand to their users) are no accounts and are
// skipped; repeats are kept.
std::vector<std::string> listAccounts(std::string_view list, ListForm form);

// The first whole item of the account, as stored (a status item with its
// fields); nullopt when the list does not hold it. An account never matches
// a longer one that contains it (li, lin, ali).
std::optional<std::string> listItem(std::string_view list, ListForm form, std::string_view account);

// Whether the list holds the account as one whole item.
bool listHolds(std::string_view list, ListForm form, std::string_view account);

// The list without the account's items: every other item and the
// separators around it stay as stored ("*a*b*a*" without a is "*b*").
std::string listWithout(std::string_view list, ListForm form, std::string_view account);

// The accounts once each by sameAccount, the first spelling kept, in order;
// empty names dropped.
std::vector<std::string> distinctAccounts(const std::vector<std::string>& accounts);

}  // namespace lumora::runtime::text
