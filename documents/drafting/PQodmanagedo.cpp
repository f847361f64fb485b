// Saves the drafting form. A new document gets its row, an edit rewrites
// the signed-in author's own document found by its key; ticked attachments
// go, posted files are stored under the numbered names of the table. Rows
// change in one transaction; files removed by the save go after the commit.
#include "documents/drafting/pages.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "documents/admin/numbering.h"
#include "runtime/frame/boxes.h"
#include "runtime/output/record_attachments.h"
#include "platform/value/vb.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "platform/value/whole.h"

namespace lumora::documents::drafting {
namespace {

constexpr std::string_view kDuplicate = "对不起，数据库中已经存在相同公文编号的记录！";
constexpr std::string_view kGone = "对不起，您要修改的公文已经不存在。";
constexpr int kAttempts = 20;

enum class Outcome { Saved, Duplicate, Gone };

bool numberTaken(db::Connection& conn, const std::string& number) {
  return !conn.query("SELECT ODID FROM OD_Manage WHERE ODNumber = ?", {number}).eof();
}

// The account and fourteen digits the form made, without a suffix a
// collision added; "" when the number is not of that form.
std::string automaticBase(const std::string& number, const std::string& account) {
  std::string base = number;
  if (const auto dash = base.rfind('-'); dash != std::string::npos && dash > account.size())
    base = base.substr(0, dash);
  if (base.size() != account.size() + 14 || base.compare(0, account.size(), account) != 0) return {};
  const bool digits = std::all_of(base.begin() + static_cast<long>(account.size()), base.end(),
                                  [](unsigned char c) { return std::isdigit(c) != 0; });
  return digits ? base : std::string();
}

class DraftSave {
 public:
  DraftSave(runtime::PageContext& ctx, runtime::UpLoadClass& up, std::string user, std::string number)
      : ctx_(ctx), up_(up), user_(std::move(user)), number_(std::move(number)),
        // Read before the save's transaction.
        pictures_(runtime::readPictures(ctx, runtime::kDocumentPictures, {up.Form("ODContent").toText()},
                                        up.Form("ContentPicture").toText())) {}

  const std::string& number() const { return number_; }

  Outcome run(bool edit, runtime::FileChanges& files) {
    if (edit) {
      // A key the form could not have sent, one too wide for the column
      // included, names no document: never cut to another one's key.
      const std::optional<long long> key = whole::read(up_.Form("ODID"), whole::kKey);
      if (!key) return Outcome::Gone;
      key_ = Value(*key);
      // The update takes the row's lock, so saves of one document take turns
      // over its serial numbers.
      const long long changed = ctx_.db().execute(
          "UPDATE OD_Manage SET ODSubject = ?, ODContent = ?, ImpDegree = ?, ODDate = ? WHERE ODID = ? AND Author = ?",
          {subject(), up_.Form("ODContent"), up_.Form("ImpDegree"), ctx_.now(), key_, user_});
      if (changed == 0) return Outcome::Gone;
      const db::Recordset rs = ctx_.db().query("SELECT ODNumber FROM OD_Manage WHERE ODID = ?", {key_});
      number_ = rs["ODNumber"].toText();
      runtime::removeTickedAttachments(ctx_, up_, runtime::kDocumentFiles, key_, files);
    } else {
      if (numberTaken(ctx_.db(), number_) && !nextAutomaticNumber()) return Outcome::Duplicate;
      ctx_.db().execute(
          "INSERT INTO OD_Manage (ODNumber, ODSubject, ODContent, Author, ImpDegree, CurrentStag, ODDate)"
          " VALUES (?, ?, ?, ?, ?, 0, ?)",
          {number_, subject(), up_.Form("ODContent"), user_, up_.Form("ImpDegree"), ctx_.now()});
      key_ = ctx_.db().lastInsertId("OD_Manage");
    }
    runtime::storePostedAttachments(ctx_, up_, runtime::kDocumentFiles, key_, files);
    runtime::listPictures(ctx_, key_, pictures_);
    return Outcome::Saved;
  }

 private:
  Value subject() const {
    std::string s = up_.Form("ODSubject").toText();
    std::string out;
    for (char c : s) out += c == '\'' ? std::string("\xE2\x80\x99") : std::string(1, c);
    return Value(out);
  }

  // Under the automatic rule a number the form made can meet one saved in
  // the same second: the account and time then take the first free "-2",
  // "-3", ... instead of refusing the document.
  bool nextAutomaticNumber() {
    if (!admin::isAutomaticNumbering(admin::numberingStyle(ctx_.db()))) return false;
    const std::string base = automaticBase(number_, user_);
    if (base.empty()) return false;
    for (int k = 2; k < 1000; ++k) {
      const std::string candidate = base + "-" + std::to_string(k);
      if (candidate.size() > 50) return false;
      if (!numberTaken(ctx_.db(), candidate)) {
        number_ = candidate;
        return true;
      }
    }
    return false;
  }

  runtime::PageContext& ctx_;
  runtime::UpLoadClass& up_;
  std::string user_;
  std::string number_;
  runtime::PictureDraft pictures_;
  Value key_;
};

}  // namespace

void PQodmanagedo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC01")) runtime::endPage();
  ctx.response.setExpires(-1);
  runtime::UpLoadClass up(ctx);
  up.SavePath("file/");
  up.AutoSave(2);
  up.UpLoadDo();
  const std::string number = vb::left(up.Form("ODNumber").toText(), 50);
  if (number.empty() || !up.FormItem) {
    ctx.response.write("编号不能为空");
    runtime::endPage();
  }
  const bool edit = up.Form("AddOrEdit").toText() == "edit";
  DraftSave save(ctx, up, ctx.session.get("UserName").toText(), number);
  Outcome outcome = Outcome::Saved;
  for (int attempt = 1;; ++attempt) {
    try {
      runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
        outcome = save.run(edit, files);
        return outcome == Outcome::Saved;
      });
      break;
    } catch (const db::DbError&) {
      // Another save took the number between the test and the insert.
      if (edit || attempt >= kAttempts || !numberTaken(ctx.db(), save.number())) throw;
    }
  }
  if (outcome == Outcome::Duplicate)
    runtime::messageBoxURL(ctx, 0, kDuplicate, "OD_Manage.asp");
  if (outcome == Outcome::Gone)
    runtime::messageBoxURL(ctx, 0, kGone, "OD_ManageList.asp");
  ctx.response.redirect("OD_ManageDoNext.asp?ODNumber=" + url::param(save.number()));
}

}  // namespace lumora::documents::drafting
