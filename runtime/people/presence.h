// Presence in ZQ_PersonOnLine: the one rule that makes a stamp stale, the
// stamps the polling pages write and the prune that removes stale rows. The
// online pages only ask whether an account has a row. A poll writes only
// when its stamp leaves the minute it holds: a user's row is written once a
// minute at most, whatever the number of his polls.
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/people/namespace.h"

namespace lumora::runtime::people::presence {

// Stale: more than one clock-minute boundary lies between the stamp and
// now, in either direction (seconds are dropped from both). A stamp of
// 10:00:00 lives until 10:01:59, one of 10:00:59 dies at 10:02:00, and one
// two minutes ahead of the clock is stale too. A row without a stamp is
// stale, so it never lingers.
bool isStale(const std::optional<Date>& stamp, const Date& now);

// The discussion room's test: both times lie in the same clock minute.
bool isSameMinute(const Date& a, const Date& b);

// Sets the account's LineTime to now, adding its row when it has none. A
// stamp already in now's minute is left as it is: every reader goes by the
// minute, and a poll need not write.
void stamp(db::Connection& db, std::string_view account, const Date& now);

// The discussion room's stamp: sets MeetingTime of the account's existing
// row to now (never adds a row). A stamp already in now's minute is left
// as it is, as the room's readers go by the minute.
void stampMeeting(db::Connection& db, std::string_view account, const Date& now);

// Deletes every row that isStale() at now, in one statement, when there is
// one: the pages that prune are polls, and a delete of nothing would still
// take the database's write lock.
void prune(db::Connection& db, const Date& now);

// Whether the account has a presence row, whatever its age.
bool isOnline(db::Connection& db, std::string_view account);

}  // namespace lumora::runtime::people::presence
