// Saves the request form. A new request gets its row under a number no
// other request has; an edit rewrites an entered request that the user may
// change, found by its number. Ticked attachments go, posted files are
// stored under the request's numbered names. Rows change in one
// transaction; files removed by the save go after the commit, those a
// failed save wrote go with it.
#include "helpdesk/entry/pages.h"

#include <optional>
#include <string>

#include "helpdesk/message_box.h"
#include "helpdesk/request_access.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/output/record_attachments.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {
namespace {

constexpr std::string_view kDuplicate = "对不起，数据库中已经存在相同请求编号的记录！";
constexpr std::string_view kGone = "对不起，您要修改的请求已经不存在。";
constexpr std::string_view kStarted = "对不起，该请求已经不能修改。";

enum class Outcome { Saved, Duplicate, Gone, Started };

// The posted values once they are values the columns take; a post the form
// would not send ends in the standard error report, nothing stored.
struct Post {
  std::string number, customer, subject, content, degree;
  long long type = 0;
};

Post readPost(runtime::PageContext& ctx, runtime::UpLoadClass& up) {
  Post p;
  p.number = vb::left(up.Form("QANumber").toText(), 50);
  if (p.number.empty()) throw VbError(vberr::kTypeMismatch, "请填写请求编号！");
  // The bulk delete joins numbers with "*".
  if (p.number.find('*') != std::string::npos) throw VbError(vberr::kTypeMismatch, "请求编号不能含有“*”。");
  const std::string type = up.Form("ReqTypeID").toText();
  if (type.empty() || type.size() > 9 || type.find_first_not_of("0123456789") != std::string::npos)
    throw VbError(vberr::kTypeMismatch, "请选择请求类型！");
  p.type = std::stoll(type);
  if (ctx.db().query("SELECT ReqTypeID FROM ZQ_ReqType WHERE ReqTypeID = ?", {p.type}).eof())
    throw VbError(vberr::kTypeMismatch, "请选择请求类型！");
  p.degree = up.Form("ImpDegree").toText();
  if (vb::len(p.degree) > 1) throw VbError(vberr::kTypeMismatch, "优先级只能是一个字符。");
  p.customer = up.Form("UserName").toText();
  p.content = up.Form("ODContent").toText();
  for (char c : up.Form("ODSubject").toText()) p.subject += c == '\'' ? std::string("\xE2\x80\x99") : std::string(1, c);
  return p;
}

bool numberTaken(db::Connection& conn, const std::string& number) {
  return !conn.query("SELECT QAID FROM QA_Manage WHERE QANumber = ?", {number}).eof();
}

Outcome save(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Post& p, bool edit,
             runtime::FileChanges& files) {
  auto& db = ctx.db();
  const Value user = ctx.session.get("UserName");
  Value key;
  if (!edit) {
    if (numberTaken(db, p.number)) return Outcome::Duplicate;
    db.execute("INSERT INTO QA_Manage (QANumber, UserName, ODSubject, ReqTypeID, ODContent, Author, ImpDegree,"
               " CurrentStag, ODDate) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
               {p.number, p.customer, p.subject, p.type, p.content, user, p.degree, ctx.now()});
    key = db.lastInsertId("QA_Manage");
  } else {
    const db::Recordset rs = db.query("SELECT QAID, Author, CurrentStag FROM QA_Manage WHERE QANumber = ?", {p.number});
    if (rs.eof() || !mayChangeRequest(ctx, rs["Author"].toText())) return Outcome::Gone;
    key = rs["QAID"];
    // The state is tested by the update itself, which also takes the row:
    // a flow started meanwhile keeps the request as it is.
    if (db.execute("UPDATE QA_Manage SET UserName = ?, ODSubject = ?, ReqTypeID = ?, ODContent = ?, Author = ?,"
                   " ImpDegree = ?, ODDate = ? WHERE QAID = ? AND CurrentStag = 0",
                   {p.customer, p.subject, p.type, p.content, user, p.degree, ctx.now(), key}) == 0)
      return Outcome::Started;
    runtime::removeTickedAttachments(ctx, up, runtime::kRequestFiles, key, files);
  }
  runtime::storePostedAttachments(ctx, up, runtime::kRequestFiles, key, files);
  return Outcome::Saved;
}

}  // namespace

void PQHelqamanagedo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::UpLoadClass up(ctx);
  up.SavePath("../file/");
  up.AutoSave(2);
  up.UpLoadDo();
  // A request that posts no form at all is no save.
  if (!up.FormItem) runtime::endPage();
  const Post post = readPost(ctx, up);
  const bool edit = up.Form("AddOrEdit").toText() == "edit";
  Outcome outcome = Outcome::Saved;
  runtime::FileChanges files;
  try {
    auto tx = ctx.db().begin();
    outcome = save(ctx, up, post, edit, files);
    if (outcome == Outcome::Saved) tx.commit();
    else runtime::discardFiles(ctx, files);
  } catch (const db::DbError&) {
    runtime::discardFiles(ctx, files);
    // Another save took the number between the test and the insert.
    if (edit || !numberTaken(ctx.db(), post.number)) throw;
    outcome = Outcome::Duplicate;
  } catch (...) {
    runtime::discardFiles(ctx, files);
    throw;
  }
  switch (outcome) {
    case Outcome::Duplicate: answerBox(ctx, kDuplicate, "HelpDesk/QA_Manage.asp");
    case Outcome::Gone: answerBox(ctx, kGone, "HelpDesk/QA_ManageList.asp");
    case Outcome::Started: answerBox(ctx, kStarted, "HelpDesk/QA_ManageList.asp");
    case Outcome::Saved: break;
  }
  runtime::commitFiles(ctx, files);
  ctx.response.redirect("QA_ManageDoNext.asp?QANumber=" + url::param(post.number));
}

}  // namespace lumora::helpdesk
