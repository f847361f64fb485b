// What the pages of meetings share: the time texts and priority pictures of
// a meeting row, the participant list read item by item, the two kinds of
// meeting files in the attachment store, the answers, names and file marks
// of a page of meetings read as sets, and the search bar of the minutes and
// organiser lists.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/page.h"
#include "runtime/output/picture_listing.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/status_list.h"

namespace lumora::meetings {

// A record key from the request: nullopt when it is absent or empty (it
// names no record), else the whole number it spells; any other text fails
// with the type-mismatch error report and never reaches the SQL.
std::optional<long long> requestKey(const Value& v);

// A meeting key from the request as the run time reads a whole number
// (runtime::wholeNumber); nullopt where that would fail.
std::optional<long long> meetingKey(const Value& v);

// ---- Times and priority ------------------------------------------------

// "2006.3.7 9:5": year, month and day joined by ".", a blank, hour and
// minute joined by ":", each part as stored (no zeros added).
std::string startText(const db::Row& meeting);
std::string endText(const db::Row& meeting);
// The lists: start "—" end, without blanks.
std::string listTime(const db::Row& meeting);
// The displays: start " — " end.
std::string displayTime(const db::Row& meeting);

// The priority picture of "A", "B" or "C" (exact), "" for another value.
// The lists name them 非常紧急, 紧急 and 一般, the displays 首要, 重要 and
// 普通 (each in a paragraph of its own).
enum class PriorityTexts { List, Display };
std::string priorityImage(std::string_view degree, PriorityTexts texts);

// ---- Participant lists -------------------------------------------------

// The items of a stored list: one leading and one trailing "*" dropped,
// the rest cut at "*"; empty items stay in their places. An empty text
// gives no items.
std::vector<std::string> statusItems(std::string_view list);
// The account of an item: its text before the first "-" (the whole item
// when it has none).
std::string itemAccount(std::string_view item);

// Sets one flag of the account's item in the meeting's stored list (the
// read or the answered flag), by the list's own rule: every equal item
// star-delimited from the left. A compare-and-set on the stored text,
// tried again when another writer changed it meanwhile, so no flag written
// by someone else is lost. False when the meeting or the item is missing
// or the flag was set already.
bool setMeetingFlag(db::Connection& db, long long meeting, std::string_view account, runtime::StatusField field);

// ---- Files -------------------------------------------------------------

// The notice's files (Type "1", "M-key-serial.ext") and the minutes' files
// (Type "2", "H-..."); the extension is kept only when it is 1 to 10
// letters or digits.
const runtime::AttachmentTable& noticeFiles();
const runtime::AttachmentTable& minutesFiles();
std::string storedFileName(std::string_view letter, long long meeting, long long serial, std::string_view extension);

// The rows of the meeting's stored files of the kind in the editors: per
// file n the delete box DelAttach n with DelFile n, AttachOAID n and
// SerialNumber n (each with its name as id), and the title opening the
// file in a window of its own.
void writeStoredFileRows(runtime::PageContext& ctx, const runtime::AttachmentTable& kind, long long meeting);

// The hidden layer the two editors show, in place of the block a1 that
// holds their form, while the form is sent.
extern const std::string_view kWaitLayer;

// The head of the meeting lists up to its own scripts: an empty title, the
// style sheets, type.js and PQQUELLIN.js, the character set.
extern const std::string_view kListHead;

// clickdelete() of the lists that delete ticked meetings, beside the row
// ticks (kRowTickFunctions): the alert "没有选择删除项" when none is
// ticked, then the question.
extern const std::string_view kTickedDeleteScript;

// The editors' last checks: attachmentsReady(f) asks for a file and a
// title in every new block, in page order ("请选择附件！", "请填写附件标题");
// sendForm(f) shows wait1, hides a1 and submits.
extern const std::string_view kEditorSendScript;

// Which of the meeting's two bodies a save writes.
enum class MeetingBody { Notice, Minutes };

// The pictures the meeting's notice and minutes show, as its organiser
// saves one of them: the posted body, the other as the row holds it and
// the editor's list of this editing's uploads, read before the save's
// transaction (their file calls wait on the upload folder).
class MeetingPictures {
 public:
  MeetingPictures(runtime::PageContext& ctx, MeetingBody saved, std::string_view body, std::string_view posted,
                  std::optional<long long> meeting);
  // Inside the transaction, once the row is written and before any file is
  // stored: lists them for the meeting. When another save changed the
  // other body meanwhile, the save is made again (saveMeetingWithPictures).
  void list(runtime::PageContext& ctx, long long meeting) const;

 private:
  MeetingBody saved_;
  std::string other_;  // the other body as read
  runtime::PictureDraft draft_;
};

// Runs the save as runtime::saveWithFiles does, with the pictures read
// before each try; a try whose other body changed before its row was held
// rolls back and is made again from a fresh reading.
void saveMeetingWithPictures(runtime::PageContext& ctx, MeetingBody saved, const runtime::UpLoadClass& up,
                             std::optional<long long> meeting,
                             const std::function<void(runtime::FileChanges&, const MeetingPictures&)>& save);

// ---- A page of meetings, read as sets ---------------------------------

// The keys of the rows, in their order.
std::vector<long long> keysOf(const db::Recordset& rows);

// Which of the meetings have a file of either kind.
std::set<long long> meetingsWithFiles(db::Connection& db, const std::vector<long long>& meetings);
// The same for every meeting whose participant row names the account and
// ends on the day key `endDay` or later (the rows the list of meetings to
// attend starts from): one statement however many there are.
std::set<long long> attendedMeetingsWithFiles(db::Connection& db, std::string_view account, long long endDay);

// The answers of the meetings (IsAgree, FeedDis), by meeting and account
// (the database's account comparison); "" where there is none, as
// getfeedanswer and getfeedanswerdis give.
class Answers {
 public:
  static Answers of(db::Connection& db, const std::vector<long long>& meetings);
  // Only the rows of one account.
  static Answers ofAccount(db::Connection& db, const std::vector<long long>& meetings, std::string_view account);
  // The account's answers to the meetings of attendedMeetingsWithFiles' rows.
  static Answers ofAttendee(db::Connection& db, std::string_view account, long long endDay);
  std::string isAgree(long long meeting, std::string_view account) const;
  std::string feedDis(long long meeting, std::string_view account) const;

 private:
  std::map<std::pair<long long, std::string>, std::pair<std::string, std::string>> rows_;
};

// The display names (TureName) of accounts, by the database's account
// comparison; "" for an account without a user.
class Names {
 public:
  static Names of(db::Connection& db, const std::vector<std::string>& accounts);
  std::string of(std::string_view account) const;

 private:
  std::map<std::string, std::string> names_;
};

// ---- The search bar of the organiser and minutes lists -----------------

// The title search of the two lists: "Title" contains the keyword.
inline constexpr runtime::search::Field kTitleField[] = {{"Title", "Title", runtime::search::Match::Contains}};

// Writes the search and paging bar: the paging fields, the ReSearch radios
// (结果中查 first), " 在" the kind list with the one option Title
// (`subject`), " 中查找", the keyword box, the search link, then the
// buttons 删除选中项 and `newRecord` (to meetingInfor.asp) before the paging
// links.
void writeTitleBar(runtime::PageContext& ctx, const runtime::search::BarState& state, std::string_view subject,
                   std::string_view newRecord);

}  // namespace lumora::meetings
