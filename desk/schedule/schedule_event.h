// What the schedule pages share: the event a request names, its date parts
// as shown, the share list as a save stores it, the number selects and the
// client scripts of the event forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::desk::schedule {

// The signed-in account.
std::string viewer(runtime::PageContext& ctx);

// The event of the key when the signed-in user owns it or is on its list.
std::optional<db::Row> viewerEvent(runtime::PageContext& ctx, std::optional<long long> key);

// The viewer owns the event.
bool ownsEvent(runtime::PageContext& ctx, const db::Row& event);

// "2006 年 3 月 7 日 9 时 5 分" from the stored parts (prefix "" for the
// start, "E" for the end), written as stored.
std::string partsText(const db::Row& event, std::string_view prefix);

// The options lo..hi, the one whose number equals `selected` marked.
std::string numberOptions(int lo, int hi, std::optional<long long> selected);

// The share list a save stores: the posted accounts that are active staff,
// each once, in the posted order; empty when none is left.
std::string activeShareList(runtime::PageContext& ctx, std::string_view posted);

// The names of the accounts of a share list, joined by `separator`.
std::string shareNames(runtime::PageContext& ctx, std::string_view userLists, std::string_view separator);

// Whether a form post names dates and a reminder the readers can read.
enum class PostedParts { Valid, Invalid };
// The start and end parts, the lead and the unit of an event form name a
// real start, a real end, a number (or nothing) and one of the four units.
// The year, month and day selects are named datePrefix + "Year" (start)
// and datePrefix + "EYear" (end); the hours and minutes selHour, selEHour.
PostedParts checkPostedParts(runtime::PageContext& ctx, std::string_view datePrefix);

// Removes the event for the viewer: the owner deletes it, a user on its list
// only leaves the list. Returns nothing either way.
void removeForViewer(runtime::PageContext& ctx, const db::Row& event);

// Ends a save whose parts name no real date or unit: back to the form.
[[noreturn]] void refuseParts(runtime::PageContext& ctx);

// The <script> block with PubCheck, as the form pages write it first.
extern const std::string_view kPubCheckScript;

// openWin (the user picker), GoBack, isNumber and check of the event forms.
// `clearsHiddenList`: the edit form's check empties the lists when "是" is
// not chosen.
enum class ListOnSave { Keep, ClearUnlessPublic };
std::string formScripts(ListOnSave lists);

}  // namespace lumora::desk::schedule
