// The borrow record's states, counts and steps.
#include "library/borrow_records.h"

#include <string>

#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::library {
namespace {

// One row for each state code, with a column for each StateNames list. An empty name means that
// list has no wording for the state; `query` is filled throughout and merely splits returned from
// not returned.
struct StateRow {
  std::string_view code, own, reply, replyFilter, returns, query;
};
constexpr StateRow kStateNames[] = {
    {"1", "申请未回复", "未回复", "未回复", "", "未还"},
    {"2", "已回复不同意借阅", "回复且不同意", "已回复且不同意", "", "未还"},
    {"3", "已回复同意借阅", "回复且同意", "回复且同意", "", "未还"},
    {"4", "已借阅未归还", "", "", "未归还", "未还"},
    {"5", "资料已归还", "", "", "已归还", "已还"},
};

// The lent count of the record's material moves by `delta` (a bound value);
// a material that has gone changes nothing.
void moveLentCount(db::Connection& db, long long key, long long delta) {
  // Runs inside the caller's transaction and opens none itself. COALESCE lets a count that was
  // never set start from 0: Null with a delta of 3 becomes 3, where plain addition would stay
  // Null. Adding within the statement also avoids reading the count first and overwriting a
  // concurrent change.
  db.execute("UPDATE Book_List SET LendNumber = COALESCE(LendNumber, 0) + ?"
             " WHERE BOID = (SELECT BookID FROM Book_BorrowInfor WHERE BOID = ?)",
             {delta, key});
}

}  // namespace

bool isBorrowState(std::string_view stag) {
  for (const std::string_view s : kBorrowStates)
    if (s == stag) return true;
  return false;
}

std::string_view stateName(StateNames names, std::string_view stag) {
  // A known code returns from the switch even when its name is empty, so "4" in the Reply list
  // gives "" and does not reach the fallback below.
  for (const StateRow& r : kStateNames) {
    if (r.code != stag) continue;
    switch (names) {
      case StateNames::Own: return r.own;
      case StateNames::Reply: return r.reply;
      case StateNames::ReplyFilter: return r.replyFilter;
      case StateNames::Return: return r.returns;
      case StateNames::Query: return r.query;
    }
  }
  // Reached for a code outside the table, a blank one included: the query list counts it as not
  // returned, the others show nothing.
  return names == StateNames::Query ? "未还" : "";
}

// Nullopt covers both a text that is too long and one that is no acceptable number, so callers
// cannot tell the two apart.
std::optional<long long> copyCount(const Value& posted) {
  // The count's field takes six characters.
  if (vb::trim(posted.toText()).size() > 6) return std::nullopt;
  // The length test caps the result at 999999: "1234567" is turned away above, while " 12 " counts
  // as two characters and goes on.
  return whole::read(posted, whole::kFormKey);
}

long long applyToBorrow(db::Connection& db, std::string_view user, long long bookId, long long number,
                        const Value& content, const Date& now) {
  auto tx = db.begin();
  db.execute("INSERT INTO Book_BorrowInfor (BookID, SUser, SDate, SContent, SNumber, Stag)"
             " VALUES (?, ?, ?, ?, ?, '1')",
             {bookId, std::string(user), now, content, number});
  // The key is read on the same connection and before the commit, so it belongs to the row just
  // inserted.
  const long long key = db.lastInsertId("Book_BorrowInfor").toInt64();
  tx.commit();
  return key;
}

bool changeApplication(db::Connection& db, long long key, std::string_view user, long long bookId,
                       long long number, const Value& content, const Date& now) {
  auto tx = db.begin();
  // The owner and the state are tested in the WHERE itself, leaving no gap between check and
  // change. SDate is set to `now`, so a changed application carries the date of its last change.
  const long long changed =
      db.execute("UPDATE Book_BorrowInfor SET BookID = ?, SUser = ?, SDate = ?, SContent = ?, SNumber = ?, Stag = '1'"
                 " WHERE BOID = ? AND SUser = ? AND Stag = '1'",
                 {bookId, std::string(user), now, content, number, key, std::string(user)});
  tx.commit();
  return changed > 0;
}

bool borrowRecordExists(db::Connection& db, long long key) {
  return !db.query("SELECT BOID FROM Book_BorrowInfor WHERE BOID = ?", {key}).eof();
}

bool replyToApplication(db::Connection& db, long long key, std::string_view user, std::string_view decision,
                        const Value& content, const Date& now) {
  auto tx = db.begin();
  // State "4" is missing from the list, so a reply cannot alter a record once its copies are lent,
  // though an earlier decision may still be reversed. `decision` is stored as passed; the caller
  // must have narrowed it to "2" or "3".
  const long long changed =
      db.execute("UPDATE Book_BorrowInfor SET HUser = ?, HDate = ?, HContent = ?, Stag = ?"
                 " WHERE BOID = ? AND Stag IN ('1', '2', '3')",
                 {std::string(user), now, content, std::string(decision), key});
  tx.commit();
  return changed > 0;
}

bool lendCopies(db::Connection& db, long long key, std::string_view user, long long number, const Value& content,
                const Date& now) {
  auto tx = db.begin();
  const long long changed =
      db.execute("UPDATE Book_BorrowInfor SET JUser = ?, JDate = ?, JContent = ?, JNumber = ?, Stag = '4'"
                 " WHERE BOID = ? AND Stag = '3'",
                 {std::string(user), now, content, number, key});
  // The count follows only a record that really moved from "3" to "4". A second submission finds
  // "4", changes no row and leaves the count alone; both updates commit together.
  if (changed > 0) moveLentCount(db, key, number);
  tx.commit();
  return changed > 0;
}

bool returnCopies(db::Connection& db, long long key, std::string_view user, long long number,
                  std::string_view condition, const Value& content, const Date& now) {
  auto tx = db.begin();
  const long long changed = db.execute(
      "UPDATE Book_BorrowInfor SET GUser = ?, GDate = ?, GContent = ?, Stag = '5', GNumber = ?, IsStatus = ?"
      " WHERE BOID = ? AND Stag = '4'",
      {std::string(user), now, content, number, std::string(condition), key});
  // The delta is negated: with 7 copies lent, a return of 3 leaves 4. A repeated return finds
  // state "5", matches nothing and subtracts nothing.
  if (changed > 0) moveLentCount(db, key, -number);
  tx.commit();
  return changed > 0;
}

}  // namespace lumora::library
