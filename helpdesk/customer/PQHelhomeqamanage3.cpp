// Saves the signed-in customer's request form: a new request only under
// the number his form makes, an edit only of his own request before its
// flow starts. Row, removed and new files and the ties of the pictures he
// put into the content change in one transaction, his text and files
// within his day's bounds; then the request goes to the flow start with the default
// template.
#include "helpdesk/customer/pages.h"

#include <algorithm>
#include <string>

#include "helpdesk/customer/customer_requests.h"
#include "helpdesk/request_form.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::customer {
namespace {

constexpr std::string_view kList = "HelpDesk/HomeQA_ManageList.asp";
constexpr long long kSubjectLength = 255;  // QA_Manage.ODSubject

// The number the form makes: the account, "-" and fourteen digits. Any
// other could hold "*" or take the shape of another customer's numbers.
bool isFormNumber(const std::string& number, const std::string& customer) {
  constexpr std::size_t kDigits = 14;
  if (number.size() < kDigits + 1 || number[number.size() - kDigits - 1] != '-') return false;
  const std::string digits = number.substr(number.size() - kDigits);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return runtime::sameAccount(number.substr(0, number.size() - kDigits - 1), customer);
}

}  // namespace

void PQHelhomeqamanage3::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::requireCustomer(ctx, "../");
  const std::string customer = runtime::currentCustomer(ctx);
  runtime::UpLoadClass up(ctx);
  up.SavePath("../file/");
  up.AutoSave(2);
  // A customer's post has a limit of its own; a larger file gets no row.
  up.MaxSize(Value(static_cast<long long>(ctx.env.settings.portalUploadBytes)));
  up.UpLoadDo();
  if (!up.FormItem) runtime::endPage();
  RequestPost post = readRequestPost(ctx, up);
  post.customer = customer;
  const bool edit = up.Form("AddOrEdit").toText() == "edit";
  if (!edit && !isFormNumber(post.number, customer)) throw VbError(vberr::kTypeMismatch, "请求编号不正确。");
  // The subject's column; the content is bounded by the post's limit and
  // his day's bytes.
  if (const auto tooLong = runtime::tooLongField({{"请求主题", post.subject, kSubjectLength}}))
    runtime::messageBoxReturn(ctx, 1, *tooLong);
  // His text and files count for his day and his network's before the save
  // holds anything else; past a bound the box leads back to his form.
  const runtime::PortalStore store = runtime::postedStore(up);
  const RequestWrite write{
      .edit = edit,
      .author = Value(customer),
      .mayChange = [&](std::string_view author) { return runtime::sameAccount(author, customer); },
      .first = [&] {
        if (const auto past = runtime::takePortalStore(ctx, customer, store)) runtime::messageBoxReturn(ctx, 1, *past);
      }};
  switch (saveRequest(ctx, up, post, write).outcome) {
    // Another customer's number reads as a number in use.
    case RequestSave::Duplicate:
    case RequestSave::Others: runtime::messageBoxURL(ctx, 1, kDuplicateNumber, "HelpDesk/HomeQA_Manage.asp", runtime::kWholeReturn);
    case RequestSave::Gone: runtime::messageBoxURL(ctx, 1, kRequestGone, kList, runtime::kWholeReturn);
    case RequestSave::Started: runtime::messageBoxURL(ctx, 1, kRequestStarted, kList, runtime::kWholeReturn);
    case RequestSave::Saved: break;
  }
  const std::optional<long long> model = defaultTemplate(ctx.db());
  if (!model) runtime::messageBoxNone(ctx, 1, "目前没有默认的处理流程，请联系客服中心。");
  ctx.response.redirect("HomeQA_ManageSequenceDis.asp?QANumber=" + url::param(post.number) +
                        "&FileModel=" + std::to_string(*model) + "&InStream=1");
}

}  // namespace lumora::helpdesk::customer
