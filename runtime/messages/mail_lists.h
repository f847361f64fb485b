// What the three internal-mail lists share (the inbox of QuellinSystemTwo,
// the drafts and the sent box of QuellinSystemThree): the page head with
// the tick-and-delete client functions, the box a delete acts on, the
// priority and attachment marks, and the search of a box over the paged
// search list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/messages/namespace.h"
#include "runtime/output/search_bar.h"

namespace lumora::runtime::messages::maillist {

// The list a delete comes from. Each list hands its own name to the
// multi-delete with the keys (the request value `box`), so a delete never
// depends on which list another tab of the session opened last.
enum class Box { Inbox, Drafts, Sent };
std::string_view boxName(Box box);  // "inbox", "drafts", "sent"
// The box a request names; anything else is the inbox, whose delete only
// takes the user out of a recipient list.
Box boxOf(const Value& requestValue);

// The page head (title, style sheets, type.js, PQQUELLIN.js, `extraHead`),
// the client functions clickdelete, selectall, isselected, changechecked
// and isallselected, the body, the opening of the form `searchform`
// posting to `action`, and its hidden field `dellist`.
void writeListStart(PageContext& ctx, Box box, std::string_view action,
                    std::string_view extraHead = {});
// Closes the form, the body and the document.
void writeListEnd(PageContext& ctx);

// Whether a list shows fetched mail's digit priorities ("1" to "5") too.
enum class Digits { No, Yes };
// The priority image of an ImpDegree: "A" 非常紧急, "B" 紧急, "C" 一般 (with
// Digits::Yes also "1", "2" and "3" to "5"); "" for any other value.
std::string priorityImage(const Value& impDegree, Digits digits);

// The coloured prefixes that the approval and dispatch notices put in
// front of their subjects, exactly as those writers store them.
inline constexpr std::string_view kNoticePrefixes[] = {
    "<font color=green>系统信息--</font>",
    "<font color=red>系统信息--</font>",
};

// A subject for a cell of any list of mail subjects (inbox, drafts, sent
// box): one of kNoticePrefixes at its very start is the system's own markup
// and stays; the rest, and any subject a user typed, is HTML-encoded.
std::string subjectHtml(const Value& subject);

// The page's rows, the terms they were found by, and whether a search ran.
struct BoxResult {
  search::Criteria terms;
  search::Result result;
};

// The subject kind every mail list searches by.
inline constexpr std::string_view kSubjectKind = "EmailSubject";

// Whether the request asks for the list ("search" or no `action` at all);
// any other value, an empty one included, asks for the search bar alone.
bool wantsList(const PageContext& ctx);

// The bar of a mail list, with the buttons the drafts and the sent box put
// before the pager ("" for none). Without a result it shows the bar of no
// search.
void writeMailBar(PageContext& ctx, const std::optional<BoxResult>& shown, bool senderKind,
                  std::string_view leadButtons = {});

// One mail list page: the return address it keeps in CurrentURL, its box,
// form address, head additions and expiry; the title bar and column heads
// (`tableHead`), the cells of a row, whether the bar offers the sender
// kind, and the buttons before the pager.
struct ListPage {
  std::string_view currentUrl;
  Box box;
  std::string_view action;
  std::string_view extraHead;
  int expires;
  std::string_view tableHead;
  int cells;
  bool senderKind;
  std::string_view leadButtons;
};

// The whole page after the start-ups: head and form, then, when the request
// asks for the list, the search's rows through `writeRows` with filler rows
// below them, and the bar; otherwise the bar alone.
void writeListPage(PageContext& ctx, const ListPage& page, const std::function<BoxResult()>& search,
                   const std::function<void(const db::Recordset&)>& writeRows);

// Empty rows up to the rows per page: `cells` cells of two non-breaking
// spaces, the first shaded.
void writeFillerRows(PageContext& ctx, long long written, long long rowsPerPage, int cells);

}  // namespace lumora::runtime::messages::maillist
