// The status lists of the system: the recipients of an internal mail
// (ZQ_Email.EmailTo) and the participants of a meeting notice
// (OA_MeetingReg.CanYuRen). Items are separated by "*", usually with one
// before the first item and one after the last; each item is the account
// followed by its status fields, separated by "-" ("clerk1-0-0-0").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/namespace.h"

namespace lumora::runtime::text {

// What an empty item ("**" in the list) does to the search.
enum class EmptyItem {
  Skipped,  // it matches no account
  Fails,    // met before the account's item, it fails with 9
};

// The parts of the first item whose part 0 is `account` (compared by
// sameAccount); nullopt when there is none. Only one "*" is dropped at each
// end of the list.
std::optional<std::vector<std::string>> statusItem(std::string_view list, std::string_view account,
                                                   EmptyItem empty);

// Part n of an item (0 the account, 1 to 3 the status fields); fails with 9
// ("Subscript out of range") when the item has no such part.
std::string statusPart(const std::vector<std::string>& item, long long n);

}  // namespace lumora::runtime::text

namespace lumora::runtime::text {

// The status fields of a recipient's item, by their place after the account.
enum class StatusField { Read = 1, Replied = 2, Deleted = 3 };

// A mail's recipient status list (ZQ_Email.EmailTo) as a value:
// "*clerk1-0-0-0*clerk2-1-0-0*", "*" alone for no recipient. Look-ups match
// the whole account by sameAccount, so an account never matches another
// that contains it (li, lin, ali). Items are kept as stored.
class RecipientList {
 public:
  RecipientList() : text_("*") {}
  // The stored text; an empty one is the list without recipients.
  explicit RecipientList(std::string text);

  const std::string& text() const { return text_; }
  // The accounts of the items, in list order; items without one skipped.
  std::vector<std::string> accounts() const;
  // The first item of the account, split at "-" (0 the account, 1 to 3 the
  // status fields); nullopt when it has none.
  std::optional<std::vector<std::string>> item(std::string_view account) const;
  bool has(std::string_view account) const { return item(account).has_value(); }
  // Appends a new item: the account with every field "0".
  void add(std::string_view account);
  // Sets the field of the account's item to "1". Every occurrence of that
  // first item, star-delimited, is changed, scanning from the left; the star
  // that closes a changed item is used up, so of two equal items side by
  // side only the first changes. Returns whether the text changed.
  bool mark(std::string_view account, StatusField field);
  // Takes out every item of the account (a recipient who deletes the mail,
  // an account that is removed); the other items and the "*" between them
  // stay as they were. Returns whether the text changed.
  bool remove(std::string_view account);
  // Whether some recipient still keeps the mail in the inbox: an item whose
  // third status field is "0".
  bool keptBySomeone() const;

 private:
  std::string text_;
};

}  // namespace lumora::runtime::text
