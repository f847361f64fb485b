// The borrow record (Book_BorrowInfor) as code: its states with the names
// each list shows them under, the counts the forms send, and each step of
// its life as one transaction of guarded statements that answers whether
// it changed the record. A step acts only from its own states, so a form
// that is stale or sent twice changes nothing; the lent count of the
// material moves in the same transaction, by one statement.
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::library {

// The states: "1" applied, "2" refused, "3" agreed, "4" lent, "5" returned.
inline constexpr std::string_view kBorrowStates[] = {"1", "2", "3", "4", "5"};
bool isBorrowState(std::string_view stag);

// The lists that name the states.
enum class StateNames {
  Own,          // the applicant's list and its state choice
  Reply,        // the reply list's rows
  ReplyFilter,  // the reply list's state choice
  Return,       // the return list's rows and state choice
  Query,        // the employee borrowing query
};
// The state's name in that list; "" for a state the list does not name.
std::string_view stateName(StateNames names, std::string_view stag);

// A count of copies as the forms send it: a whole number of at most six
// digits, without sign (blanks around it allowed).
std::optional<long long> copyCount(const Value& posted);

// Whether a borrow record has the key.
bool borrowRecordExists(db::Connection& db, long long key);

// A new application in state "1"; answers its key.
long long applyToBorrow(db::Connection& db, std::string_view user, long long bookId, long long number,
                        const Value& content, const Date& now);

// The applicant's change of their own application while it is in state "1".
bool changeApplication(db::Connection& db, long long key, std::string_view user, long long bookId,
                       long long number, const Value& content, const Date& now);

// The reply: "2" refuses, "3" agrees; from "1", "2" or "3".
bool replyToApplication(db::Connection& db, long long key, std::string_view user, std::string_view decision,
                        const Value& content, const Date& now);

// The lending, from "3"; the material's lent count rises by `number`.
bool lendCopies(db::Connection& db, long long key, std::string_view user, long long number, const Value& content,
                const Date& now);

// The return, from "4", with the condition "1", "2" or "3"; the material's
// lent count falls by `number`.
bool returnCopies(db::Connection& db, long long key, std::string_view user, long long number,
                  std::string_view condition, const Value& content, const Date& now);

}  // namespace lumora::library
