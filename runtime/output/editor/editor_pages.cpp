// The editor's pages: toolbar page, editing frame, full-screen window and
// the picture dialog with its receiver. The toolbar, frame and full-screen
// pages carry no start-up: no session check, time limits or connection.
#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/output/editor/editor.h"
#include "runtime/output/editor/pages.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "runtime/files/upload_calls.h"

namespace lumora::runtime::output::editor {
namespace {

// The window's three functions. The creator may be gone (the host closed
// or left the editor); the copies then stop instead of failing, and a
// closing window copies once more so the last keystrokes reach the host.
constexpr std::string_view kFullScreenScript =
    "<script>\r\n"
    "var parentHTML;\r\n"
    "function _creator() { var c = window.creator || window.opener; "
    "return c && !c.closed && c.frames && c.frames.message ? c : null; }\r\n"
    "function _CloseOnEsc(e) {\r\n"
    "\te = e || window.event;\r\n"
    "\tif (e && e.keyCode == 27) { update_parent(); window.close(); return; }\r\n"
    "}\r\n"
    "function init() {\r\n"
    "\tvar c = _creator();\r\n"
    "\tif (c) {\r\n"
    "\t\tparentHTML = c.frames.message.document.body.innerHTML;\r\n"
    "\t\tframes.message.document.body.innerHTML = parentHTML;\r\n"
    "\t\tform1.ContentPicture.value = c.form1.ContentPicture.value;\r\n"
    "\t}\r\n"
    "\tframes.message.document.designMode = \"On\";\r\n"
    "\twindow.setInterval(update_parent, 333);\r\n"
    "\twindow.addEventListener(\"pagehide\", update_parent);\r\n"
    "\tdocument.body.onkeydown = _CloseOnEsc;\r\n"
    "\twindow.moveTo(0,0);\r\n"
    "\twindow.resizeTo(window.screen.availWidth,window.screen.availHeight);\r\n"
    "}\r\n"
    "function update_parent() {\r\n"
    "\tvar c = _creator();\r\n"
    "\tif (!c) return;\r\n"
    "\tc.frames.message.document.body.innerHTML = frames.message.document.body.innerHTML;\r\n"
    "\tc.form1.ContentPicture.value = form1.ContentPicture.value;\r\n"
    "}\r\n"
    "</SCRIPT>\r\n";

constexpr std::string_view kFormatError =
    "<FIELDSET align=center><LEGEND align=center>插入文件图片发生错误</LEGEND><br>文件格式不正确 "
    "　[ <a href=# onclick=history.go(-1)>重新插入图片</a> ]</fieldset>";

// A picture the upload folder could not take (a full disk, a file server
// that does not answer): nothing was stored, and it may be inserted again.
constexpr std::string_view kWriteError =
    "<FIELDSET align=center><LEGEND align=center>插入文件图片发生错误</LEGEND><br>图片未能保存，请稍后再试 "
    "　[ <a href=# onclick=history.go(-1)>重新插入图片</a> ]</fieldset>";

[[noreturn]] void refuse(PageContext& ctx, std::string_view box) {
  ctx.response.write(box);
  endPage();
}

bool isPictureExtension(std::string_view ext) {
  return ext == "gif" || ext == "jpg" || ext == "png" || ext == "bmp";
}

std::string two(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Fourteen digits of the date and time, then the account: the name the
// dialog has always given. Characters that could not stand in a file name
// become "_", and a name already taken gets "_2", "_3" ... before its
// extension, so two pictures in one second never overwrite each other.
std::string nameStem(const Date& now, std::string_view account) {
  std::string stem = std::to_string(now.year) + two(now.month) + two(now.day) + two(now.hour) +
                     two(now.minute) + two(now.second);
  for (char c : account) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '_' || c == '-';
    stem += plain ? c : '_';
  }
  return stem;
}

// The stored name of the stem's n-th picture: "_2", "_3" ... before the
// extension for a name taken.
std::string pictureName(const std::string& stem, const std::string& ext, int n) {
  return stem + (n == 1 ? "" : "_" + std::to_string(n)) + "." + ext;
}

constexpr int kMostNames = 1000;

// Whether a save that has not put its file in place yet names it.
bool isNameWaiting(db::Connection& db, const std::string& name) {
  return !db.query("SELECT MoveID FROM OA_FileMove WHERE StoredName = ?", {Value(name)}).eof();
}

// The first n from `from` whose name no file has and no save waits to put
// in place, asked before the transaction; kMostNames when there is none. A
// save that puts its file there after this asked shows inside the
// transaction: its journal row, or its record newer than `lastRecord`.
int firstFreeName(PageContext& ctx, const std::string& stem, const std::string& ext, int from) {
  for (int n = from; n < kMostNames; ++n) {
    const std::string name = pictureName(stem, ext, n);
    if (isNameWaiting(ctx.db(), name)) continue;
    const std::filesystem::path file = uploadPath(ctx, {name});
    if (!uploadStep(uploadFolder(ctx), UploadCall::Form::Read, [file] {
          std::error_code ec;
          return std::filesystem::exists(std::filesystem::symlink_status(asStored(file), ec));
        }))
      return n;
  }
  return kMostNames;
}

// Whether another save took the name since firstFreeName asked (read
// inside the transaction, with the stem held): a name is stored again only
// once its file has gone.
bool isNameTaken(db::Connection& db, const std::string& name, const Value& lastRecord) {
  return isNameWaiting(db, name) ||
         !db.query("SELECT UploadID FROM OA_PictureUpload WHERE PictureName = ? AND UploadID > ?",
                   {Value(name), lastRecord.isBlank() ? Value(0) : lastRecord})
              .eof();
}

// The sizes of a customer's uploads no record of his lists yet, read before
// the transaction: no file call waits inside it.
std::map<std::string, std::uintmax_t> unlistedSizes(PageContext& ctx, const std::string& customer) {
  const long long most = std::max(ctx.env.settings.portalUnsavedPictures, 0);
  std::map<std::string, std::uintmax_t> sizes;
  std::vector<std::string> names;
  for (const auto& row : ctx.db().query("SELECT PictureName FROM OA_PictureUpload WHERE Uploader = ? AND UploaderKind = ?"
                                        " AND UnlistedSince IS NOT NULL LIMIT ?",
                                        {Value(customer), Value("C"), Value(most + 1)}))
    names.push_back(row["PictureName"].toText());
  if (names.empty()) return sizes;
  std::vector<std::filesystem::path> files;
  for (const std::string& name : names) files.push_back(uploadPath(ctx, {name}));
  const std::vector<std::uintmax_t> found = uploadStep(uploadFolder(ctx), UploadCall::Form::Read, [files] {
    std::vector<std::uintmax_t> out;
    for (const std::filesystem::path& file : files) {
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(asStored(file), ec);
      out.push_back(ec ? 0 : size);
    }
    return out;
  });
  for (std::size_t i = 0; i < names.size(); ++i) sizes[names[i]] = found[i];
  return sizes;
}

// Whether a customer who stores `bytes` more stays within the portal's
// bounds of the uploads no record of his lists yet, in number and in size.
// The rows are read again with his uploads held; one stored since the sizes
// were read counts as large as a customer's picture may be.
bool withinCustomerBounds(PageContext& ctx, const std::string& customer, std::size_t bytes,
                          const std::map<std::string, std::uintmax_t>& sizes) {
  const auto& s = ctx.env.settings;
  const long long most = std::max(s.portalUnsavedPictures, 0);
  std::uintmax_t total = bytes;
  long long count = 0;
  for (const auto& row : ctx.db().query("SELECT PictureName FROM OA_PictureUpload WHERE Uploader = ? AND UploaderKind = ?"
                                        " AND UnlistedSince IS NOT NULL LIMIT ?",
                                        {Value(customer), Value("C"), Value(most + 1)})) {
    ++count;
    const auto size = sizes.find(row["PictureName"].toText());
    total += size != sizes.end() ? size->second : static_cast<std::uintmax_t>(std::max(s.portalPictureBytes, 0));
  }
  return count < most && total <= static_cast<std::uintmax_t>(std::max(s.portalUnsavedPictureBytes, 0));
}

// The picture put under the stem's first free name, with its record, in
// one transaction; "" when every name is taken.
std::string storeStaged(PageContext& ctx, UpLoadClass& up, std::size_t bytes, const std::string& stem,
                        const std::string& ext, const Uploader& who, const std::map<std::string, std::uintmax_t>& sizes) {
  auto& db = ctx.db();
  const bool customer = who.kind == UploaderKind::Customer;
  // Read before any name is asked on disk.
  const Value lastRecord = db.scalar("SELECT MAX(UploadID) FROM OA_PictureUpload");
  for (int n = firstFreeName(ctx, stem, ext, 1); n < kMostNames; n = firstFreeName(ctx, stem, ext, n + 1)) {
    const std::string name = pictureName(stem, ext, n);
    const bool kept = commitWhen(ctx, [&](FileChanges& changes) {
      // A customer's uploads at once are counted one after the other, his
      // day's (and his network's) first.
      if (customer) {
        const PortalStore store{.files = 1, .bytes = static_cast<long long>(bytes)};
        if (takePortalStore(ctx, who.account, store)) refuse(ctx, kFormatError);
        db.holdUntilCommit("OA_PictureUpload", who.account);
        if (!withinCustomerBounds(ctx, who.account, bytes, sizes)) refuse(ctx, kFormatError);
      }
      db.holdUntilCommit("OA_PictureUpload", stem);
      if (isNameTaken(db, name, lastRecord)) return false;
      if (!placeUpload(ctx, up, "file1", name, changes)) refuse(ctx, kFormatError);
      recordUploader(db, name, who, ctx.universalNow());
      return true;
    });
    if (kept) return name;
  }
  return {};
}

// The posted picture stored under a new name of the time and `account`,
// and recorded as `who`'s before the page answers: the /file/ guard opens a
// picture no record lists only to its recorded uploader. It is written and
// flushed under a temporary name before the transaction and put in place
// at its commit, as every save's files are. A file of another kind, one
// the reader refused (too large, empty), or a customer's beyond his bounds
// (those of his day among them) is answered with the format error, so the
// opener never gets a picture that was not stored; a picture nobody is
// recorded to have stored is removed once its transaction rolled back.
std::string storedPicture(PageContext& ctx, UpLoadClass& up, const std::string& ext, std::string_view account,
                          const Uploader& who) {
  const Value data = up.GetData("file1");
  if (!isPictureExtension(ext) || data.kind() != Value::Kind::Bytes || data.rawBytes().empty())
    refuse(ctx, kFormatError);
  // The editor's pages carry no start-up; the record needs the database.
  openPageConnection(ctx);
  std::string name;
  try {
    const std::map<std::string, std::uintmax_t> sizes = who.kind == UploaderKind::Customer
                                                            ? unlistedSizes(ctx, who.account)
                                                            : std::map<std::string, std::uintmax_t>();
    name = storeStaged(ctx, up, data.rawBytes().size(), nameStem(ctx.now(), account), ext, who, sizes);
  } catch (const UploadWriteFailed&) {
    refuse(ctx, kWriteError);
  } catch (const FolderNotAnswering&) {
    refuse(ctx, kWriteError);
  }
  if (name.empty()) refuse(ctx, kFormatError);
  return name;
}

// The start of the answer to the dialog's opener, which may have gone.
constexpr std::string_view kOpenerScript =
    "<script language=\"javascript\">\r\nvar w = window.opener;\r\nif (w && !w.closed) {\r\n";

// The dialog's input: a file and its button, posted to the page itself with
// the name of the opener's input.
void writePanoramaForm(Response& out, std::string_view input) {
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<title>图片上传</title>\r\n<link rel=\"stylesheet\" href=\"site.css\">\r\n</head>\r\n");
  out.write("<body bgcolor=\"menu\" style=\"background-color:menu\" topmargin=\"15\" leftmargin=\"15\">\r\n");
  out.write("<center>\r\n<fieldset><legend>图片上传</legend>\r\n");
  out.write("<form name=\"form\" method=\"post\" action=\"" + html::attr("TWup.asp?zd=" + url::param(input)) +
            "\" enctype=\"multipart/form-data\">\r\n");
  out.write("<input type=\"file\" name=\"file1\" accept=\".jpg,.gif,.png,.bmp\">\r\n");
  out.write("<input type=\"submit\" name=\"Submit\" value=\"上传\">\r\n</form>\r\n");
  out.write("类型：jpg,gif,png,bmp\r\n</fieldset>\r\n</center>\r\n</body>\r\n</html>\r\n");
}

// A defined field's input of the record form: "zd" and its number.
bool isFieldInput(std::string_view name) {
  return name.size() > 2 && name.size() <= 8 && name.substr(0, 2) == "zd" &&
         name.find_first_not_of("0123456789", 2) == std::string_view::npos;
}

}  // namespace

void EokeditPage::I_init(PageContext& ctx) {
  PQeokeditI_init(ctx, EditorWindow::Composer, ctx.pageClass + ".I_init");
}

void TextboxPage::I_init(PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<title></title>\r\n");
  out.write("<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<LINK href=style.css rel=stylesheet>\r\n</head>\r\n");
  out.write("<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n");
  // The starting HTML can be another user's (a quoted mail): it is a
  // document of this site, so it is shown through the sanitizer.
  out.write(html::richText(ctx.request, ctx.session[kEditContentKey].toText()));
  out.write("</body>\r\n</html>");
}

void FullScreenPage::I_init(PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\r\n<head><title>全屏幕编辑</title>\r\n");
  out.write(
      "<style type=\"text/css\"> body { margin: 0px; border: 0px; background-color: buttonface; "
      "} </style>\r\n");
  out.write(kFullScreenScript);
  out.write("</head>\r\n");
  out.write(
      "<body scroll=\"no\" style=\"overflow:hidden\" onload=\"javascript:init()\" topmargin=5 "
      "leftmargin=5 rightmargin=5 bottommargin=5 >\r\n");
  // The window shows no scroll bar: the form's margin and the frame's
  // border stay inside it.
  out.write("<form method=\"post\" id=\"form1\" name=\"form1\" style=\"margin:0\">\r\n");
  out.write(
      "\t<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
      "height=\"100%\">\r\n\t<tr height=70>\r\n\t<td rowspan=2 width=5 >&nbsp;\r\n\t</td>\r\n"
      "\t<td>\r\n");
  PQeokeditI_init(ctx, EditorWindow::FullScreen, includeName_);
  out.write("\t</td>\r\n\t</tr>\r\n\t<tr>\r\n\t<TD>\r\n");
  out.write(
      "\t<iframe src=\"textbox.asp\" id=\"message\" name=\"message\" width=\"100%\" "
      "height=\"100%\" style=\"box-sizing:border-box\"></iframe>\r\n");
  out.write(
      "\t<script language=\"javascript\">\r\n\tframes.message.document.designMode = "
      "\"On\";\r\n\t</script>\r\n");
  out.write("\t<input type=\"hidden\" name=\"ContentPicture\" value=\"\" >\r\n");
  out.write("\t<script src=\"edit.js\" type=\"text/javascript\"></script>\r\n");
  out.write("\t</TD>\r\n\t</TR>\r\n\t</TABLE>\r\n</form>\r\n</body></html>\r\n");
}

void UploadPage::I_init(PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<title>图片上传</title>\r\n<link rel=\"stylesheet\" href=\"site.css\">\r\n</head>\r\n");
  out.write("<body bgcolor=\"menu\" style=\"background-color:menu\" topmargin=\"15\" leftmargin=\"15\">\r\n");
  out.write("<center>\r\n<fieldset><legend>图片上传</legend>\r\n");
  out.write(
      "<form name=\"form\" method=\"post\" action=\"upfile.asp\" "
      "enctype=\"multipart/form-data\">\r\n");
  out.write("<input type=\"file\" name=\"file1\">\r\n");
  out.write("<input type=\"submit\" name=\"Submit\" value=\"插入图片\">\r\n</form>\r\n");
  out.write("类型：jpg,gif,png,bmp\r\n</fieldset>\r\n</center>\r\n</body>\r\n</html>\r\n");
}

void UpfilePage::I_init(PageContext& ctx) {
  auto& out = ctx.response;
  // Staff, or where the customer pages embed the editor a signed-in
  // customer of the portal.
  const bool staff = isStaffSignedIn(ctx);
  const bool customer =
      uploaders_ == Uploaders::StaffAndCustomers && !currentCustomer(ctx).empty();
  if (!staff && !customer) {
    out.write(kEntryPageScript);
    endPage();
  }
  out.write("<html>\r\n<head>\r\n<title>文件插入图片</title>\r\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\">\r\n</head>\r\n<body>\r\n");
  const std::string prefix = folder_ == Folder::Root ? "file/" : "../file/";
  UpLoadClass up(ctx);
  up.SavePath(Value(prefix));
  up.AutoSave(Value(2));
  // A customer's picture has the bound of the portal's pictures.
  if (!staff) up.MaxSize(Value(static_cast<long long>(std::max(ctx.env.settings.portalPictureBytes, 1))));
  up.UpLoadDo();
  // Cameras and phones name their files "IMG_0001.JPG": the extension is
  // tested and stored in lower case by every receiver.
  std::string ext = up.Form("file1_Ext").toText();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string name = storedPicture(ctx, up, ext, ctx.session["UserName"].toText(),
                                         staff ? Uploader{UploaderKind::Staff, ctx.session["UserName"].toText()}
                                               : Uploader{UploaderKind::Customer, currentCustomer(ctx)});
  pictureStored(ctx, name);
  out.write(kOpenerScript);
  out.write("\tw.frames.message.focus();\r\n");
  out.write("\tw.form1.ContentPicture.value += \"*" + js::str(name) + "\";\r\n");
  out.write("\tif (w.EditorInsertPicture) w.EditorInsertPicture(\"" + js::str(prefix + name) +
            "\");\r\n");
  out.write("\telse w.frames.message.document.execCommand(\"InsertImage\", false, \"" +
            js::str(prefix + name) + "\");\r\n");
  out.write("}\r\nwindow.close();\r\n</script>\r\n</body>\r\n</html>\r\n");
}

void PanoramaUploadPage::I_init(PageContext& ctx) {
  auto& out = ctx.response;
  const std::string input = ctx.request["zd"].toText();
  if (!isFieldInput(input)) endPage();
  const bool staff = isStaffSignedIn(ctx) && !ctx.session["UserName"].isBlank();
  const std::string customer = staff ? std::string() : ctx.session["CurrentCustomer"].toText();
  // A picture no signed-in account can fetch again is not stored at all:
  // the registration's visitor adds it once signed in, in his profile.
  if (!staff && customer.empty()) {
    out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
              "<title>图片上传</title>\r\n</head>\r\n<body>对不起，请首先登录系统。</body>\r\n</html>\r\n");
    endPage();
  }
  if (ctx.request.method() != "POST") {
    writePanoramaForm(out, input);
    endPage();
  }
  out.write("<html>\r\n<head>\r\n<title>文件插入图片</title>\r\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\">\r\n</head>\r\n<body>\r\n");
  UpLoadClass up(ctx);
  up.SavePath(Value("file/"));
  up.AutoSave(Value(2));
  // A customer's picture has the bound of the portal's pictures.
  if (!staff) up.MaxSize(Value(static_cast<long long>(std::max(ctx.env.settings.portalPictureBytes, 1))));
  up.UpLoadDo();
  std::string ext = up.Form("file1_Ext").toText();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The account's first twenty characters keep the address within the
  // field's column; a customer's names carry "c-", which no staff account
  // holds, so that none reads as a staff member's own picture.
  const std::string account = staff ? ctx.session["UserName"].toText() : "c-" + customer;
  const std::string name =
      storedPicture(ctx, up, ext, account.substr(0, 20),
                    staff ? Uploader{UploaderKind::Staff, ctx.session["UserName"].toText()}
                          : Uploader{UploaderKind::Customer, customer});
  pictureStored(ctx, name);
  out.write(kOpenerScript);
  out.write("\tvar e = w.document.getElementById(\"" + js::str(input) + "\");\r\n");
  out.write("\tif (e) e.value = \"" + js::str("file/" + name) + "\";\r\n");
  out.write("}\r\nwindow.close();\r\n</script>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::runtime::output::editor
