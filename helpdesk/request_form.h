// The request form of the help desk as staff and customers fill it in:
// number, type, urgency, subject, content in the editor and titled
// attachments, posted in one multipart form; and its save, which both
// forms' save pages run. The pages differ in who the customer is, which
// requests the user may change and where the outcome leads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page.h"

namespace lumora::helpdesk {

inline constexpr std::string_view kDuplicateNumber = "对不起，数据库中已经存在相同请求编号的记录！";
inline constexpr std::string_view kRequestGone = "对不起，您要修改的请求已经不存在。";
inline constexpr std::string_view kRequestStarted = "对不起，该请求已经不能修改。";

// The account, the separator and the time as fourteen digits
// (yyyymmddhhmmss): the number a new request's form offers.
std::string newRequestNumber(std::string_view account, std::string_view separator, const Date& now);

// What one request form shows.
struct RequestFormValues {
  Value key;  // QA_Manage.QAID of an edited request; blank for a new one
  std::string number, customer, degree, subject, content;
  Value type;
};

// What the two forms have of their own.
struct RequestFormPage {
  std::string_view ownScript;  // the page's own client functions besides GoBack and openWin
  std::string_view menubar;    // openWin's window: "yes" or "no"
  std::string_view action;    // the save page
  std::string_view title;     // the title bar's text
  std::string customerPart;   // written before the number's row: a row or a hidden field
  bool focusCustomer = true;  // the check puts the focus on an empty UserName
  bool attachmentIds = false;  // the fields of a stored file carry their names as ids
};

// Writes the page: head, check, sending layer and the form with the
// editor (holding the sanitized content) and the rows of a stored
// request's own files.
void writeRequestForm(runtime::PageContext& ctx, const RequestFormPage& page, const RequestFormValues& values,
                      const std::string& mode);

// The posted request once its values are values the columns take; a post
// the form would not send ends in the standard error report.
struct RequestPost {
  std::string number, customer, subject, content, degree;
  long long type = 0;
};
RequestPost readRequestPost(runtime::PageContext& ctx, runtime::UpLoadClass& up);

// Gone: no request has the number; Others: the request of the number is
// one the user may not change.
enum class RequestSave { Saved, Duplicate, Gone, Others, Started };

struct RequestWrite {
  bool edit = false;
  Value author;                                          // the Author an added or rewritten row gets
  std::function<bool(std::string_view author)> mayChange;  // whether the user may change a row of this Author
  // Runs first in the save's transaction, before anything is held or
  // written; it may end the page, which stores nothing (a customer's bound).
  std::function<void()> first;
};

struct SavedRequest {
  RequestSave outcome = RequestSave::Saved;
  Value key;
};

// Adds the request under a number no request has, or rewrites the one of
// the posted number while its flow has not started; ticked files go and
// posted files are stored under the request's numbered names, and the
// pictures the content shows are listed for its readers. Rows change
// in one transaction; files a failed or refused save wrote go with it,
// those it freed after the commit.
SavedRequest saveRequest(runtime::PageContext& ctx, runtime::UpLoadClass& up, const RequestPost& post,
                         const RequestWrite& write);

}  // namespace lumora::helpdesk
