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

namespace lumora::runtime {

// What an empty item ("**" in the list) does to the search.
enum class EmptyItem {
  Skipped,  // it matches no account
  Fails,    // met before the account's item, it fails with 9
};

// The parts of the first item whose part 0 is exactly `account` (letter
// case counts); nullopt when there is none. Only one "*" is dropped at each
// end of the list.
std::optional<std::vector<std::string>> statusItem(std::string_view list, std::string_view account,
                                                   EmptyItem empty);

// Part n of an item (0 the account, 1 to 3 the status fields); fails with 9
// ("Subscript out of range") when the item has no such part.
std::string statusPart(const std::vector<std::string>& item, long long n);

}  // namespace lumora::runtime
