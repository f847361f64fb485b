// The revision save: the handler's record at the document's current work
// point (one per document, handler and point), its ticked files removed
// and posted files stored, and, when he passes the document on, the flow
// moved by the shared rule. One transaction that holds the document at the
// point the form was made for: a form from an earlier point, or one sent
// again after the flow moved, stores nothing.
#include "documents/handling/pages.h"

#include <string>

#include "runtime/output/record_attachments.h"
#include "documents/handling/work_point.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<title></title>
</head>
)HTML";

enum class Outcome { Saved, Stale };

// The stored columns hold one letter.
std::string priority(const Value& posted) {
  const std::string p = posted.toText();
  return p == "A" || p == "B" ? p : "C";
}

class RevisionSave {
 public:
  RevisionSave(runtime::PageContext& ctx, runtime::UpLoadClass& up, std::string user)
      : ctx_(ctx), up_(up), user_(std::move(user)) {}

  Outcome run(const Value& number, const WorkPoint& point, runtime::FileChanges& files) {
    auto step = stepAt(ctx_.db(), number, point.key);
    if (!step.isCurrent()) return Outcome::Stale;
    const bool passOn = up_.Form("operate").toText() == "1";
    const Value key = saveRecord(number, point.key, passOn);
    runtime::removeTickedAttachments(ctx_, up_, runtime::kRevisionFiles, key, files);
    runtime::storePostedAttachments(ctx_, up_, runtime::kRevisionFiles, key, files);
    if (passOn) advanceWhenPassed(ctx_.db(), step, number, point);
    step.commit();
    return Outcome::Saved;
  }

 private:
  // The first record of the document, handler and point is rewritten;
  // without one a record is added.
  Value saveRecord(const Value& number, long long at, bool passOn) {
    const std::vector<Value> values{number,
                                    Value(vb::left(up_.Form("ODIdea").toText(), 50)),
                                    Value(vb::left(up_.Form("ODSubject").toText(), 255)),
                                    up_.Form("ODContent"),
                                    Value(user_),
                                    Value(priority(up_.Form("ImpDegree"))),
                                    Value(passOn ? "1" : "0"),
                                    Value(at),
                                    Value(ctx_.now())};
    const db::Recordset found = ctx_.db().query(
        "SELECT ODID FROM OD_Accept WHERE ODNumber = ? AND Acceptor = ? AND CurrentStag = ? ORDER BY ODID",
        {number, user_, at});
    if (found.eof()) {
      ctx_.db().execute(
          "INSERT INTO OD_Accept (ODNumber, ODIdea, ODSubject, ODContent, Acceptor, ImpDegree, ContinueNext, CurrentStag,"
          " ODDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          values);
      return ctx_.db().lastInsertId("OD_Accept");
    }
    std::vector<Value> update = values;
    update.push_back(found["ODID"]);
    ctx_.db().execute(
        "UPDATE OD_Accept SET ODNumber = ?, ODIdea = ?, ODSubject = ?, ODContent = ?, Acceptor = ?, ImpDegree = ?,"
        " ContinueNext = ?, CurrentStag = ?, ODDate = ? WHERE ODID = ?",
        update);
    return found["ODID"];
  }

  runtime::PageContext& ctx_;
  runtime::UpLoadClass& up_;
  std::string user_;
};

}  // namespace

void PQodfeedbackdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  runtime::UpLoadClass up(ctx);
  up.SavePath("file/");
  up.AutoSave(2);
  up.UpLoadDo();
  const std::string user = ctx.session.get("UserName").toText();
  const db::Recordset doc = ctx.db().query("SELECT ODNumber FROM OD_Manage WHERE ODNumber = ?", {up.Form("ODNumber")});
  if (doc.eof() || !up.FormItem) runtime::endPage();
  const Value number = doc["ODNumber"];
  // Only a handler of the point the document stands at saves anything.
  const std::optional<WorkPoint> point = currentPoint(ctx.db(), number);
  if (!point || !isHandler(*point, user)) runtime::endPage();
  Outcome outcome = Outcome::Stale;
  runtime::FileChanges files;
  if (postedPoint(up.Form("CurrentStag")) == point->key) {
    RevisionSave save(ctx, up, user);
    try {
      outcome = save.run(number, *point, files);
    } catch (...) {
      runtime::discardFiles(ctx, files);
      throw;
    }
  }
  if (outcome == Outcome::Stale)
    ctx.response.redirect("MessageBoxPURL.asp?msg=" + url::param("该公文已不在此工作点，您的批改没有保存！") +
                          "&url=OD_AcceptList.asp");
  runtime::commitFiles(ctx, files);
  ctx.response.redirect("MessageBoxPURL.asp?msg=" + url::param("公文批改成功！") + "&url=OD_AcceptList.asp");
}

}  // namespace lumora::documents
