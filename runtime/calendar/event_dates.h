// The one date grammar of schedule events (ZQ_Calendar): how the stored date
// parts become a start and an end, how a reminder unit is read, the lead
// count and the reminder rule, and which accounts see an event. The event
// forms check what they store with it and every reader (the schedule pages,
// the monitor's count, the start page) reads with it, so a part the saves
// would accept is one the readers can read.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/calendar/namespace.h"

namespace lumora::runtime::calendar::events {

// A unit of the reminder lead: "n" minutes, "h" hours, "d" days, "m" months.
enum class Unit { Minute, Hour, Day, Month };

// The unit a stored or posted code names; nullopt for any other text.
std::optional<Unit> unitOf(std::string_view code);
// The code stored for a unit.
std::string_view codeOf(Unit unit);

// The moment of date parts at the given second; nullopt when a part is
// missing, not a whole number, or the parts name no real date and time
// (month 13, 31 April, hour 24, minute 60).
std::optional<Date> moment(const Value& year, const Value& month, const Value& day, const Value& hour,
                           const Value& minute, int second);

// The number of unit boundaries from `from` to `to` (minutes with seconds
// dropped, hours with minutes dropped, midnights, month starts); negative
// when `to` lies before `from`.
long long boundaries(Unit unit, const Date& from, const Date& to);

// What a reader works out of one row. A row is read only as far as a reader
// needs: the past list needs only the start, so a bad end costs that row
// only in the lists that use the end.
struct Times {
  std::optional<Date> start;   // second 0 of the start minute
  bool endGiven = false;       // EYear is neither null nor empty
  std::optional<Date> end;     // second 59 of the end minute, when given and valid
  std::optional<double> lead;  // AwareTime; null or not a number gives none
  std::optional<Unit> unit;    // AwareUnit
};
// Reads the columns Year..Minute, EYear..EMinute, AwareTime and AwareUnit.
Times timesOf(const db::Row& row);

// The event has started before now and its end minute has not passed.
bool isRunning(const Date& start, const Date& end, const Date& now);
// The event starts at or after now and its lead has been reached. A missing
// lead or unit is never reached.
bool isWithinLead(const Times& t, const Date& now);
// The event starts at or after now and its lead has not been reached yet.
// A missing lead or unit is never "later" either.
bool isLater(const Times& t, const Date& now);
// Due (counted by the monitor, listed on the current tab): running, or
// within its lead; an event without a valid end is never due.
bool isDue(const Times& t, const Date& now);

// ---- Sharing ----------------------------------------------------------

// The accounts of a stored share list ";a;b;": its non-empty items in order.
std::vector<std::string> shareItems(std::string_view userLists);
// The stored form of a share list: ";" + accounts joined by ";" + ";"; empty
// for no accounts.
std::string shareListOf(const std::vector<std::string>& accounts);
// The account is one item of the list, compared as the database compares
// account names (letter case ignored, trailing blanks ignored).
bool isSharedWith(std::string_view userLists, std::string_view account);
// The owner is the account (same comparison).
bool isOwner(const Value& owner, std::string_view account);

// The share rows (ZQ_CalendarShare) mirror UserLists, which stays the stored
// truth: one row per account of the list, so that "shared with me" is an
// index read instead of a LIKE over every list.
// The accounts that get a row: the list's items, each once by the database's
// comparison of account names; an item no account could have (blank, over
// 50 characters) gets none.
std::vector<std::string> shareRowsOf(std::string_view userLists);
// Replaces the event's share rows with those of its list. Every writer of
// UserLists calls it in the same transaction.
void setShares(db::Connection& db, long long key, std::string_view userLists);
// Deletes an event with its share rows and reminder marks.
void deleteEvent(db::Connection& db, long long key);
// Deletes every event the account owns, with their share rows and the
// reminder marks of the users on their lists.
void deleteEventsOf(db::Connection& db, std::string_view owner);
// Takes the account off the event's share list, with its share row and its
// reminder mark; the owner's event and the other items stay.
void leaveEvent(db::Connection& db, long long key, std::string_view account);
// Takes the account off every share list and drops all its reminder marks:
// the removal of an account.
void leaveAllEvents(db::Connection& db, std::string_view account);
// Refills every share row from the stored lists (start-up migration, sample
// data).
void rebuildShares(db::Connection& db);

// The rows of ZQ_Calendar the account sees (its own and those that list it
// as an item), all columns, in key order. A name that merely contains the
// account, or holds LIKE wildcards, never matches.
std::vector<db::Row> visibleEvents(db::Connection& db, std::string_view account);
// The rows the account sees whose stored days may meet the days from
// `first` to `last`: ZQID, UserName, UserLists, Subject and the start and
// end parts, in key order. The stored parts only narrow the read (an event
// without an end year is not read); the caller decides with the grammar.
std::vector<db::Row> visibleEventsMeeting(db::Connection& db, std::string_view account, const Date& first,
                                          const Date& last);
// The tests a read of events can be narrowed for: due (the current tab and
// the monitor), later (the upcoming tab), started before now (the past tab).
enum class Narrowed { Due, Later, Started };
// Conditions on the ZQ_Calendar row `c` that every valid event passing the
// test at now meets, as " AND ..." with its parameters: the stored day parts
// only narrow the read, the grammar still decides.
struct Narrowing {
  std::string where;
  std::vector<Value> params;
};
Narrowing narrowingFor(Narrowed test, const Date& now);
// The rows the account sees, all columns, in key order, narrowed for the test.
std::vector<db::Row> visibleEvents(db::Connection& db, std::string_view account, const Narrowing& narrowing);
// The row of the key when the account sees it.
std::optional<db::Row> visibleEvent(db::Connection& db, long long key, std::string_view account);

// ---- Reminders --------------------------------------------------------

// Each user silences an event's reminder for itself: the owner's choice is
// the row's AwareAgain, a listed user's is a row of ZQ_CalendarAware.
// The keys of the events the account has silenced as a listed user.
std::set<long long> acknowledgedBy(db::Connection& db, std::string_view account);
// The event still rings for the account (due is decided by the caller).
bool rings(const db::Row& event, std::string_view account, const std::set<long long>& acknowledged);
// Silences the event's reminder for the account only.
void acknowledge(db::Connection& db, const db::Row& event, std::string_view account);

}  // namespace lumora::runtime::calendar::events
