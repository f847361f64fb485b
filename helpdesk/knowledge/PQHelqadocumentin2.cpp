// Saves the knowledge-base entry form: a new entry under a number no other
// entry has, an edit of an entry that exists (its number kept), or a
// request's solution, which marks the request as documented. Ticked files
// of the entry go, posted files are stored under the entry's next serial
// numbers; the entry row, the files' rows, the recorded pictures and the
// mark change in one transaction, and the files follow its outcome.
#include "helpdesk/knowledge/pages.h"

#include <optional>
#include <string>

#include "helpdesk/knowledge/knowledge.h"
#include "helpdesk/request_access.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::helpdesk::knowledge {
namespace {

constexpr std::string_view kDuplicate = "对不起，数据库中已经存在相同请求编号的记录！";

// The posted values once they are values the columns take; a post the form
// would not send ends in the standard error report, nothing stored.
struct Post {
  bool edit = false;
  std::string requestNumber;  // the request whose solution this is; "" for none
  std::optional<long long> key;  // the entry an edit rewrites
  long long type = 0;
  std::string number, subject, solution;
};

[[noreturn]] void refuse(std::string_view why) { throw VbError(vberr::kTypeMismatch, std::string(why)); }

std::string fitting(const Value& v, long long chars, std::string_view why) {
  const std::string text = v.toText();
  if (vb::len(text) > chars) refuse(why);
  return text;
}

Post readPost(runtime::UpLoadClass& up) {
  if (!up.FormItem) refuse("请通过知识库表单提交。");
  Post p;
  p.edit = up.Form("AddOrEdit").toText() == "edit";
  p.requestNumber = up.Form("QANumber").toText();
  if (const auto key = whole::read(up.Form("QAID"), whole::kKey)) p.key = *key;
  const std::optional<long long> type = whole::read(up.Form("ReqTypeID"), whole::kKey32);
  if (!type) refuse("请选择请求类型！");
  p.type = *type;
  p.number = fitting(up.Form("DocNumber"), 50, "文档编号最多50个字符。");
  if (p.number.empty()) refuse("请填写文档编号！");
  p.subject = fitting(up.Form("DocSubject"), 50, "主题最多50个字符。");
  p.solution = up.Form("ODContent").toText();
  if (p.solution.empty()) refuse("请填写解决方案！");
  if (up.FileItem)
    for (std::size_t i = 1; i < up.FileItem->size(); ++i) {
      const std::string& field = (*up.FileItem)[i];
      fitting(up.Form("AttachTitle" + (field.size() > 6 ? field.substr(6) : std::string())), 100,
              "附件标题最多100个字符。");
    }
  return p;
}

bool numberTaken(db::Connection& db, const std::string& number) {
  return !db.query("SELECT QAID FROM QA_Knowledge WHERE QANumber = ?", {number}).eof();
}

// The message page of a request's solution, inside the query's display
// frame: its button takes the frame's parent back to the query.
[[noreturn]] void returngongwen(runtime::PageContext& ctx, std::string_view message) {
  runtime::guard(ctx, "PQHelqadocumentin2.returngongwen", [&] {
    runtime::writeMessageBox(
        ctx, {std::string(message), true, "确定", runtime::navigateScript("parent.window", "QA_Document.asp"),
              "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\r\n"
              "<script language=\"javascript\" src=\"../type.js\"></script>\r\n"});
  });
  runtime::endPage();
}

enum class Outcome { Saved, Duplicate, Gone };

Outcome save(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Post& p, bool requestMode,
             const runtime::PictureDraft& pictures, runtime::FileChanges& changes) {
  auto& db = ctx.db();
  const Value user = ctx.session.get("UserName");
  const Date now = ctx.now();
  const Date day{now.year, now.month, now.day, 0, 0, 0};
  long long entry = 0;
  if (p.edit) {
    if (!p.key) return Outcome::Gone;
    // The number stays the entry's own.
    if (db.execute("UPDATE QA_Knowledge SET ReqTypeID = ?, ODSubject = ?, ODContent = ?, UserName = ?, ODDate = ?"
                   " WHERE QAID = ?",
                   {p.type, p.subject, p.solution, user, day, *p.key}) == 0)
      return Outcome::Gone;
    entry = *p.key;
    runtime::removeAttachments(ctx, entryFiles(), entry, "SerialNumber", runtime::tickedValues(up, "XuHaoID"),
                               changes);
  } else {
    if (numberTaken(db, p.number)) return Outcome::Duplicate;
    db.execute("INSERT INTO QA_Knowledge (ReqTypeID, QANumber, ODSubject, ODContent, UserName, ODDate)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {p.type, p.number, p.subject, p.solution, user, day});
    entry = db.lastInsertId("QA_Knowledge").toInt64();
  }
  runtime::storePostedFiles(ctx, up, entryFiles(), entry, changes);
  // The knowledge base is public: what the solution shows opens to anyone.
  runtime::listPictures(ctx, Value(entry), pictures);
  if (requestMode) db.execute("UPDATE QA_Manage SET IsDocument = '1' WHERE QANumber = ?", {p.requestNumber});
  return Outcome::Saved;
}

}  // namespace

void PQHelqadocumentin2::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/", "PQdbconn2I_init");
  const bool requestMode = up.Form("AddOrEdit").toText() == "add" && !up.Form("QANumber").isBlank();
  if (requestMode ? !runtime::haspower(ctx, kRequestSolutionRight) : !runtime::haspower(ctx, kKnowledgeRight)) {
    ctx.response.write(requestMode ? "您没有将请求解决结果加入知识库的权限." : "您没有增加/删除/修改知识库的权限.");
    runtime::endPage();
  }
  const Post post = readPost(up);
  // A request's solution carries the request's own number, of a request
  // the user may open.
  if (requestMode && (!mayOpenRequest(ctx, Value(post.requestNumber)) ||
                      ctx.db()
                          .query("SELECT QAID FROM QA_Manage WHERE QANumber = ? AND QANumber = ?",
                                 {post.requestNumber, post.number})
                          .eof()))
    refuse("对不起，您要加入知识库的请求不存在。");
  Outcome outcome = Outcome::Saved;
  const runtime::PictureDraft pictures =
      runtime::readPictures(ctx, runtime::kKnowledgePictures, {post.solution}, up.Form("ContentPicture").toText());
  try {
    runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
      outcome = save(ctx, up, post, requestMode, pictures, files);
      return outcome == Outcome::Saved;
    });
  } catch (const db::DbError&) {
    // Another save took the number between the test and the insert.
    if (post.edit || !numberTaken(ctx.db(), post.number)) throw;
    outcome = Outcome::Duplicate;
  }
  if (outcome == Outcome::Duplicate) {
    if (requestMode) returngongwen(ctx, kDuplicate);
    runtime::messageBoxURL(ctx, 1, kDuplicate, "HelpDesk/QA_DocumentInfor.asp?AddOrEdit=add", runtime::kWholeReturn);
  }
  if (outcome == Outcome::Gone) runtime::messageBoxURL(ctx, 1, "对不起，您要修改的记录不存在。", "HelpDesk/QA_Knowledge.asp", runtime::kWholeReturn);
  if (requestMode) returngongwen(ctx, "请求处理结果成功加入知识库！");
  if (!post.edit) runtime::messageBoxURL(ctx, 1, "记录成功加入知识库！", "HelpDesk/QA_DocumentInfor.asp?AddOrEdit=add", runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "成功修改知识库记录！", "HelpDesk/QA_Knowledge.asp", runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::knowledge
