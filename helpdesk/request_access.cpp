// Who may open a help-desk request.
#include "helpdesk/request_access.h"

#include <string>

#include "runtime/access/customer_session.h"
#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk {

// Decides who may open or change a request and gives the file guard the same rule. mayOpenRequest
// sends staff sessions to staffMayOpenRequest and the others to customerOwnsRequest. The rule
// exists twice, in these functions and as one SQL condition in requestReaders for pictures, so a
// change must be made in both.
bool staffMayOpenRequest(db::Connection& db, const Value& number, std::string_view account, bool allRequests) {
  const std::string user(account);
  if (user.empty()) return false;
  const db::Recordset request = db.query("SELECT Author FROM QA_Manage WHERE QANumber = ?", {number});
  if (request.eof()) return false;
  if (allRequests || runtime::sameAccount(request["Author"].toText(), user)) return true;
  if (!db.query("SELECT QAID FROM QA_Accept WHERE QANumber = ? AND " + runtime::accountIsSql("Acceptor") + " LIMIT 1",
                {number, user})
           .eof())
    return true;
  // UserList joins the handlers' accounts with "*"; an account matches only
  // a whole item, never one that contains it.
  for (const db::Row& point : db.query("SELECT UserList FROM QA_Sequence WHERE QANumber = ?", {number}))
    if (runtime::listHolds(point["UserList"].toText(), runtime::ListForm::Star, user)) return true;
  return false;
}

bool isStaffSession(runtime::PageContext& ctx) {
  // The sign-in alone is not enough: the rules compare account names, so a session without a
  // UserName does not count as staff.
  return runtime::isStaffSignedIn(ctx) && !ctx.session.get("UserName").isBlank();
}

bool mayOpenRequest(runtime::PageContext& ctx, const Value& number) {
  if (number.isBlank()) return false;
  if (isStaffSession(ctx))
    return staffMayOpenRequest(ctx.db(), number, ctx.session.get("UserName").toText(),
                               runtime::haspower(ctx, kAllRequestsRight));
  return customerOwnsRequest(ctx, number);
}

bool customerOwnsRequest(runtime::PageContext& ctx, const Value& number) {
  const std::string customer = runtime::currentCustomer(ctx);
  // A staff session is refused even if it also holds a customer's key; callers other than
  // mayOpenRequest rely on this test.
  if (customer.empty() || number.isBlank() || isStaffSession(ctx)) return false;
  return !ctx.db()
              .query("SELECT QAID FROM QA_Manage WHERE QANumber = ? AND " + runtime::accountIsSql("Author"),
                     {number, customer})
              .eof();
}

bool mayChangeRequest(runtime::PageContext& ctx, std::string_view author) {
  if (!isStaffSession(ctx)) return false;
  // The author passes on his account alone; the right is looked up just for others.
  return runtime::sameAccount(author, ctx.session.get("UserName").toText()) ||
         runtime::haspower(ctx, kAllRequestsRight);
}

namespace {

runtime::FileAnswer openByRequest(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  // Several rows may name the same file, and one request the session may open is enough. With no
  // rows the answer is Closed.
  for (const runtime::FileRow& row : rows)
    if (mayOpenRequest(ctx, row[0])) return runtime::FileAnswer::Open;
  return runtime::FileAnswer::Closed;
}

// mayOpenRequest for the request whose number is the column r.QANumber, as
// the guard's condition.
runtime::PictureReaders requestReaders(runtime::PageContext& ctx) {
  runtime::PictureReaders readers{runtime::PictureReaders::Reach::Some};
  auto& p = readers.params;
  std::string rule;
  if (isStaffSession(ctx)) {
    const Value me = ctx.session.get("UserName");
    // The placeholders take their values by position, so p must be filled in the order of the
    // text: the right first, then the account for author, acceptor and handlers' list.
    rule = runtime::holdsRightSql(ctx, "?", {Value(std::string(kAllRequestsRight))}, p);
    rule += " OR m.Author = ? OR EXISTS (SELECT 1 FROM QA_Accept a WHERE a.QANumber = m.QANumber AND a.Acceptor = ?)";
    p.insert(p.end(), {me, me});
    // The handlers' lists are "*"-lists: an account matches only a whole item.
    rule += " OR EXISTS (SELECT 1 FROM QA_Sequence s WHERE s.QANumber = m.QANumber AND " +
            ctx.db().holdsTextSql("'*' || s.UserList || '*'", "'*' || ? || '*'") + ")";
    // The list "u1*u12" is searched as "*u1*u12*": account u12 is found as "*u12*", while u2 is
    // not.
    p.push_back(me);
  } else if (const std::string customer = runtime::currentCustomer(ctx); !customer.empty()) {
    rule = "m.Author = ?";
    p.emplace_back(customer);
  } else {
    return {};
  }
  // The brackets around the rule are needed: AND binds tighter than OR, so without them a match on
  // some other request would open this picture.
  readers.where = "EXISTS (SELECT 1 FROM QA_Manage m WHERE m.QANumber = r.QANumber AND (" + rule + "))";
  return readers;
}

}  // namespace

// One call registers one pair of listings, the requests' files and pictures or, with records,
// those of the processing records; a caller that needs both calls twice.
void registerRequestFiles(runtime::PageRegistry& pages, bool records) {
  // The pictures of a request's content and of its processing records open
  // as its files do: to its author, its handlers and, on the portal, its
  // customer.
  if (!records) {
    pages.addFileListing("helpdesk.requests", {"OA_XingWenAttach x JOIN QA_Manage m ON m.QAID = x.XingWenID",
                                               "x.FileName",
                                               {"m.QANumber"},
                                               "x.Module = 'QA' AND x.SendOrAccept = 'S'",
                                               openByRequest});
    pages.addFileListing("helpdesk.requestPictures",
                         runtime::pictureListing(runtime::kRequestPictures, requestReaders));
    return;
  }
  // Here XingWenID holds the QAID of a processing record, not of a request. SendOrAccept keeps the
  // two apart, so a file of record 5 is not taken for one of request 5.
  pages.addFileListing("helpdesk.records", {"OA_XingWenAttach x JOIN QA_Accept a ON a.QAID = x.XingWenID",
                                            "x.FileName",
                                            {"a.QANumber"},
                                            "x.Module = 'QA' AND x.SendOrAccept = 'A'",
                                            openByRequest});
  pages.addFileListing("helpdesk.recordPictures",
                       runtime::pictureListing(runtime::kRequestRecordPictures, requestReaders));
}

}  // namespace lumora::helpdesk
