// The save of the article form: the article row, the ticked attachments
// removed, the posted files stored under the article's next serial numbers,
// the title picture and the records of the pictures the content shows, all
// in one transaction; the files follow its outcome. A key that names
// no article stores nothing.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "information/articles/article_rights.h"
#include "information/articles/pages.h"
#include "information/values.h"
#include "platform/value/vb.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/files/picture_type.h"
#include "runtime/files/upload.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::information::articles {
namespace {

// An article's files: the key, "-ZX-", the serial number, "." and the
// extension the file was sent with.
runtime::AttachmentTable articleFiles() {
  runtime::AttachmentTable t;
  t.table = "OA_Infor_Attachments";
  t.ownerColumn = "InforID";
  t.ownerTable = "OA_Infor_Article";
  t.ownerKey = "ArticleID";
  t.titleLength = 100;
  t.storedName = [](long long key, long long serial, std::string_view ext) {
    return std::to_string(key) + "-ZX-" + std::to_string(serial) + "." + std::string(ext);
  };
  return t;
}

constexpr std::string_view kList = "information/OA_InforList.asp";

// The values of the article row, checked before anything is written.
struct Posted {
  long long classId = 0, subClassId = 0;
  Value title, content, writefrom, author;
  Date day;
  bool always = false, picture = false;
  std::string pictureBytes;
};

Posted posted(runtime::PageContext& ctx, runtime::UpLoadClass& up) {
  Posted p;
  p.classId = requireWhole(up.Form("ClassID"));
  p.subClassId = requireWhole(up.Form("SubClassID"));
  p.title = requireFits(up.Form("Title"), 255);
  p.content = up.Form("content");
  p.writefrom = requireFits(up.Form("writefrom"), 255);
  p.author = requireFits(up.Form("author"), 50);
  const std::string dayText = up.Form("LogTimeYear").toText() + "-" + up.Form("LogTimeMonth").toText() + "-" +
                              up.Form("LogTimeDay").toText();
  const auto day = Date::parse(dayText);
  if (!day || day->hour != 0 || day->minute != 0 || day->second != 0)
    throw VbError(vberr::kTypeMismatch, "Type mismatch");
  p.day = *day;
  p.always = up.Form("IsAllways").toText() == "on";
  p.picture = up.Form("IsImg").toText() == "on";
  if (p.picture) {
    // Only a picture's bytes, within the installation's limit.
    const Value bytes = up.GetData("ImgFile");
    p.pictureBytes = bytes.kind() == Value::Kind::Bytes ? bytes.rawBytes() : bytes.toText();
    const long long limit = ctx.env.settings.articlePictureMaxBytes;
    const std::string_view type = runtime::pictureType(p.pictureBytes);
    if (static_cast<long long>(p.pictureBytes.size()) > limit ||
        (type != "image/jpeg" && type != "image/gif" && type != "image/png"))
      throw VbError(vberr::kInvalidCall, "The title picture is no JPEG, GIF or PNG picture within the size limit");
  }
  return p;
}

// The serial numbers of the ticked attachments of the article: a ticked box
// is followed by the stored name, the article's key and the serial; a box
// without the three, or naming another article, removes nothing.
std::vector<Value> tickedSerials(const runtime::UpLoadClass& up, long long article) {
  std::vector<Value> serials;
  if (!up.FormItem) return serials;
  const std::vector<std::string>& names = *up.FormItem;
  for (std::size_t i = 1; i + 3 < names.size(); ++i) {
    if (names[i].compare(0, 9, "DelAttach") != 0 || up.Form(names[i]).toText() != "1") continue;
    if (whole::read(up.Form(names[i + 2]), whole::kSigned) == article) serials.push_back(up.Form(names[i + 3]));
  }
  return serials;
}

}  // namespace

void PQInfoainfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::UpLoadClass up(ctx);
  up.SavePath(Value("../file/"));
  up.AutoSave(Value(2));
  up.UpLoadDo();
  const ArticleRights rights = articleRights(ctx);
  if (!rights.maintains()) runtime::endPage();

  // An empty key adds; any other key must name an article the user may change.
  const Value key = up.Form("ArticleID");
  std::optional<long long> existing;
  if (!key.isBlank()) {
    const auto id = whole::read(key, whole::kSigned);
    const db::Recordset a = id ? ctx.db().query("SELECT UserName FROM OA_Infor_Article WHERE ArticleID = ?", {*id})
                               : db::Recordset();
    if (!id || a.eof()) runtime::messageBoxURL(ctx, 1, "对不起，您要修改的记录不存在。", kList);
    if (!rights.mayChange(ctx, a["UserName"])) runtime::endPage();
    existing = *id;
  }
  const Posted p = posted(ctx, up);
  const Value user = ctx.session.get("UserName");
  const runtime::AttachmentTable files = articleFiles();
  const runtime::PictureDraft pictures =
      runtime::readPictures(ctx, runtime::kArticlePictures, {p.content.toText()}, up.Form("ContentPicture").toText());

  runtime::saveWithFiles(ctx, [&](runtime::FileChanges& changes) {
    std::vector<Value> values = {p.subClassId, p.classId, p.title, p.content, p.writefrom, p.author, user,
                                 std::string(p.always ? "1" : "0"), p.day, std::string(p.picture ? "1" : "0")};
    long long article = 0;
    if (existing) {
      // Unticked, the flag goes and the stored picture stays.
      std::string sql =
          "UPDATE OA_Infor_Article SET SubClassID = ?, ClassID = ?, title = ?, content = ?, writefrom = ?, author = ?,"
          " UserName = ?, IsAllways = ?, UpdateTime = ?, IsImg = ?";
      if (p.picture) {
        sql += ", ImgFile = ?";
        values.push_back(Value::bytes(p.pictureBytes));
      }
      values.emplace_back(*existing);
      if (ctx.db().execute(sql + " WHERE ArticleID = ?", values) == 0)
        runtime::messageBoxURL(ctx, 1, "对不起，您要修改的记录不存在。", kList);
      article = *existing;
    } else {
      values.push_back(p.picture ? Value::bytes(p.pictureBytes) : Value::null());
      ctx.db().execute(
          "INSERT INTO OA_Infor_Article (SubClassID, ClassID, title, content, writefrom, author, UserName, IsAllways,"
          " UpdateTime, IsImg, ImgFile, hits) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
          values);
      article = ctx.db().lastInsertId("OA_Infor_Article").toInt64();
    }
    runtime::removeAttachments(ctx, files, article, "SerialNumber", tickedSerials(up, article), changes);
    runtime::storePostedFiles(ctx, up, files, article, changes, {"ImgFile"});
    // Articles are public: what the content shows opens to every reader.
    runtime::listPictures(ctx, Value(article), pictures);
  });
  runtime::messageBoxURL(ctx, 1, existing ? "资讯修改成功！" : "资讯添加成功！", kList);
}

}  // namespace lumora::information::articles
