// Saves the document form: the document row, the removed and the added
// attachments in one transaction (files written by a failed save are
// removed, files freed by it go after the commit), then the reading notice
// to the accounts that may read the folder. Filing an official document of
// the author's marks it filed and answers with the filing box.
#include <map>
#include <string>
#include <vector>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/messages/short_message.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::library {
namespace {

constexpr std::string_view kRefused = "对不起，您没有修改该记录的权限。";
constexpr int kAttempts = 3;

class DocumentSave {
 public:
  DocumentSave(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long folder, bool filing)
      : ctx_(ctx), up_(up), folder_(folder), filing_(filing), user_(ctx.session.get("UserName").toText()),
        // Read before the save's transaction.
        pictures_(runtime::readPictures(ctx, runtime::kLibraryPictures, {up.Form("DocContent").toText()},
                                        up.Form("ContentPicture").toText())) {}

  // Writes the row and the attachments; returns the document's key.
  long long run(const std::optional<Document>& existing, runtime::FileChanges& files) {
    const Date now = ctx_.now();
    const Value today(Date{now.year, now.month, now.day});
    long long id = 0;
    if (existing) {
      id = existing->id;
      // The source stays as it was: an edit does not unfile a document.
      ctx_.db().execute(
          "UPDATE OA_Document SET CatNumber = ?, DocNumber = ?, DocSubject = ?, DocContent = ?, UpdateDate = ?"
          " WHERE OAID = ? AND UserName = ?",
          {folder_, cut("DocNumber", 50), cut("DocSubject", 50), up_.Form("DocContent"), today, id, user_});
    } else {
      ctx_.db().execute(
          "INSERT INTO OA_Document (CatNumber, DocNumber, DocSubject, DocContent, UserName, DocSource, DocDate, UpdateDate)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {folder_, cut("DocNumber", 50), cut("DocSubject", 50), up_.Form("DocContent"), user_,
           std::string(filing_ ? "1" : "0"), today, today});
      id = ctx_.db().lastInsertId("OA_Document").toInt64();
    }
    removeTicked(id, files);
    addFiles(id, files);
    runtime::listPictures(ctx_, Value(id), pictures_);
    if (filing_)
      ctx_.db().execute("UPDATE OD_Manage SET IsDocument = '1' WHERE ODNumber = ? AND Author = ?",
                        {up_.Form("ODNumber"), user_});
    return id;
  }

 private:
  // The form's limits, in characters, hold for a post made without it too.
  Value cut(const std::string& field, long long characters) const {
    return Value(vb::left(up_.Form(field).toText(), characters));
  }

  // A tick named exactly DelAttach<i> with "1" removes the document's
  // attachment whose serial number XuHaoID<i> carries.
  void removeTicked(long long id, runtime::FileChanges& files) {
    if (!up_.FormItem) return;
    for (const std::string& name : *up_.FormItem) {
      if (name.compare(0, 9, "DelAttach") != 0 || up_.Form(name).toText() != "1") continue;
      const std::optional<long long> serial = whole::read(up_.Form("XuHaoID" + name.substr(9)), whole::kSigned);
      if (!serial) continue;
      const db::Recordset rs = ctx_.db().query(
          "SELECT FileName FROM OA_DocAttachments WHERE DOCID = ? AND SerialNumber = ?", {id, *serial});
      if (rs.eof()) continue;
      files.release(rs["FileName"].toText());
      ctx_.db().execute("DELETE FROM OA_DocAttachments WHERE DOCID = ? AND SerialNumber = ?", {id, *serial});
    }
  }

  void addFiles(long long id, runtime::FileChanges& files) {
    if (!up_.FileItem) return;
    for (const std::string& field : *up_.FileItem) {
      if (field.empty()) continue;
      const Value top =
          ctx_.db().scalar("SELECT MAX(SerialNumber) FROM OA_DocAttachments WHERE DOCID = ?", {id});
      const long long serial = top.isBlank() ? 1 : top.toInt64() + 1;
      const std::string name = storedAttachmentName(id, serial, up_.Form(field + "_Ext").toText());
      if (!runtime::placeUpload(ctx_, up_, field, name, files)) continue;  // no file, or one the reader refused
      const std::string n = field.size() > 6 ? field.substr(6) : std::string();
      ctx_.db().execute("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?)",
                        {id, serial, name, cut("AttachTitle" + n, 100)});
    }
  }

  runtime::PageContext& ctx_;
  runtime::UpLoadClass& up_;
  long long folder_;
  bool filing_;
  std::string user_;
  runtime::PictureDraft pictures_;
};

// A new or moved document goes only where the publish button and the
// picker lead: a folder the user may enter, or one below such a folder.
bool mayFileInto(runtime::PageContext& ctx, long long folder) {
  FolderRights rights(ctx);
  if (rights.mayEnter(folder)) return true;
  const std::vector<FolderStep> steps = ancestry(ctx, folder);
  return !steps.empty() && steps.front().parent != 0 && rights.mayEnter(steps.front().parent);
}

std::string noticePath(runtime::PageContext& ctx, long long folder) {
  std::vector<FolderStep> steps;
  runtime::guard(ctx, "PQoadocumentinfor2.parentclass", [&] { steps = ancestry(ctx, folder); });
  if (steps.empty()) return "&nbsp;根目录&nbsp;";
  std::string path = "目录：&nbsp;根目录&nbsp;";
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "&nbsp;-->&nbsp;" + html::text(it->name);
  return path;
}

// Every account that may see the folder's documents: "sa", or one whose
// positions grant CHKDOS of the folder. Each position is asked once.
void sendReadingNotice(runtime::PageContext& ctx, long long folder, const std::string& subject) {
  const std::string code = "CHKDOS" + std::to_string(folder);
  const std::string text = noticePath(ctx, folder) + ">>目录下的更新文档：【" + html::text(subject) + "】，请注意查阅！";
  const std::string sender = ctx.session.get("UserName").toText();
  const std::string senderName = ctx.session.get("TureName").toText();
  std::map<std::string, bool> positions;
  const auto grants = [&](const std::string& item) {
    const std::string position = item.substr(0, item.find('*'));
    const auto it = positions.find(position);
    if (it != positions.end()) return it->second;
    const bool granted = runtime::haspowerdetail(ctx, code, item);
    positions.emplace(position, granted);
    return granted;
  };
  for (const auto& row : ctx.db().query("SELECT UserName, TureName, Duty FROM ZQ_UserInfor ORDER BY UserName")) {
    const std::string account = row["UserName"].toText();
    bool receives = account == "sa";
    const std::string duty = row["Duty"].toText();
    for (std::size_t at = 0; !receives && at <= duty.size();) {
      const std::size_t comma = std::min(duty.find(',', at), duty.size());
      const std::string item = duty.substr(at, comma - at);
      if (!item.empty() && grants(item)) receives = true;
      at = comma + 1;
    }
    if (!receives) continue;
    runtime::guard(ctx, "PQoadocumentinfor2.sendmsg", [&] {
      const Date now = ctx.now();
      const std::string header =
          runtime::shortmsg::header(runtime::shortmsg::Header::Notice, now, senderName, row["TureName"].toText());
      runtime::shortmsg::store(ctx.db(), {sender, account, runtime::shortmsg::content(header, text),
                                          runtime::shortmsg::stamp(now)});
    });
  }
}

void returngongwen(runtime::PageContext& ctx, std::string_view message = "公文归档成功！") {
  runtime::BoxContent box;
  box.message = std::string(message);
  box.caption = "确定";
  box.onclick = runtime::navigateScript("parent.window", "OD_Document.asp");
  runtime::writeMessageBox(ctx, box);
}

}  // namespace

void PQoadocumentinfor2::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "file/");
  const std::optional<long long> folder = whole::read(up.Form("CatNumber"), whole::kSigned);
  if (!folder) runtime::endPage();
  const std::optional<long long> key = whole::read(up.Form("ZQID"), whole::kSigned);
  const std::optional<Document> existing = key ? readDocument(ctx, *key) : std::nullopt;
  if (existing && !runtime::isSessionAccount(ctx, existing->author)) {
    ctx.response.write(kRefused);
    runtime::endPage();
  }
  if ((!existing || existing->folder != *folder) && !mayFileInto(ctx, *folder)) runtime::endPage();
  // Only an official document of the author's is filed; for any other the
  // filing is refused and nothing is published in its place.
  const bool filing = !existing && up.Form("Source").toText() == "IsGongWen";
  if (filing && !isOwnOfficialDocument(ctx, up.Form("ODNumber"))) {
    returngongwen(ctx, "对不起，您要归档的公文已经不存在。");
    return;
  }

  DocumentSave save(ctx, up, *folder, filing);
  for (int attempt = 1;; ++attempt) {
    try {
      runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
        save.run(existing, files);
        return true;
      });
      break;
    } catch (const db::DbError&) {
      // Two saves took the same serial number: the unique index refused
      // one, which tries again with its files written anew.
      if (attempt >= kAttempts) throw;
    }
  }
  if (up.Form("alertevery").toText() == "1") sendReadingNotice(ctx, *folder, vb::left(up.Form("DocSubject").toText(), 50));
  if (up.Form("Source").toText() == "IsGongWen") {
    returngongwen(ctx);
    return;
  }
  runtime::messageBoxURL(ctx, 0, "文档发布成功！", "OA_DocumentList.asp?CatNumber=" + std::to_string(*folder), runtime::kWholeReturn);
}

}  // namespace lumora::documents::library
