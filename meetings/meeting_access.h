// Who may see a meeting: the rules of the lists that offer it, applied by
// the two meeting displays and, taken together, by the upload guard to the
// meeting's files of both kinds and its pictures.
#pragma once

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::meetings {

// The columns the rules read, for a query of the meeting row.
inline constexpr std::string_view kAccessColumns = "RegMan, ShuJiYuan, CanYuRen, SearchScope";

// Whether the signed-in user has an item in the meeting's list (the whole
// account, in any letter case).
bool isParticipant(runtime::PageContext& ctx, const db::Row& meeting);

// The notice display: its registrant, the recorder it names, or a
// participant (the invited, organiser and minutes lists).
bool mayOpenNotice(runtime::PageContext& ctx, const db::Row& meeting);

// The display with minutes: a holder of CHKHYS06 who sees the meeting in
// the all-meetings list (participant, recorder, or minutes open to all
// with SearchScope "0").
bool mayOpenWithMinutes(runtime::PageContext& ctx, const db::Row& meeting);

// Registers the rules of the meetings' files and pictures with the guard.
void addMeetingFileRules(runtime::PageRegistry& pages);

}  // namespace lumora::meetings
