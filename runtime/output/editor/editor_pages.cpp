// The editor's pages: toolbar page, editing frame, full-screen window and
// the picture dialog with its receiver. The toolbar, frame and full-screen
// pages carry no start-up: no session check, time limits or connection.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "runtime/output/editor/editor.h"
#include "runtime/output/editor/pages.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"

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

// Writes the bytes under a new name in the upload folder; "" when no name
// could be created.
std::string storeNew(PageContext& ctx, const std::string& stem, const std::string& ext,
                     std::string_view data) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = stem + (n == 1 ? "" : "_" + std::to_string(n)) + "." + ext;
    const std::string path = uploadPath(ctx, {name}).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    if (done == data.size()) return name;
    ::unlink(path.c_str());
    return {};
  }
  return {};
}

// Whether a customer who stores `bytes` more stays within the portal's
// bounds of the uploads no record of his lists yet, in number and in size.
bool withinCustomerBounds(PageContext& ctx, const std::string& customer, std::size_t bytes) {
  const auto& s = ctx.env.settings;
  const long long most = std::max(s.portalUnsavedPictures, 0);
  std::uintmax_t total = bytes;
  long long count = 0;
  for (const auto& row : ctx.db().query("SELECT PictureName FROM OA_PictureUpload WHERE Uploader = ? AND UploaderKind = ?"
                                        " AND UnlistedSince IS NOT NULL LIMIT ?",
                                        {Value(customer), Value("C"), Value(most + 1)})) {
    ++count;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(uploadPath(ctx, {row["PictureName"].toText()}), ec);
    if (!ec) total += size;
  }
  return count < most && total <= static_cast<std::uintmax_t>(std::max(s.portalUnsavedPictureBytes, 0));
}

// The posted picture stored under a new name of the time and `account`,
// and recorded as `who`'s before the page answers: the /file/ guard opens a
// picture no record lists only to its recorded uploader. A file of another
// kind, one the reader refused (too large, empty), or a customer's beyond
// his bounds (those of his day among them) is answered with the format
// error, so the opener never gets a picture that was not stored.
std::string storedPicture(PageContext& ctx, UpLoadClass& up, const std::string& ext, std::string_view account,
                          const Uploader& who) {
  const auto refuse = [&] {
    ctx.response.write(kFormatError);
    endPage();
  };
  const Value data = up.GetData("file1");
  if (!isPictureExtension(ext) || data.kind() != Value::Kind::Bytes || data.rawBytes().empty()) refuse();
  // The editor's pages carry no start-up; the record needs the database.
  openPageConnection(ctx);
  auto& db = ctx.db();
  auto tx = db.begin();
  // A customer's uploads at once are counted one after the other, his
  // day's (and his network's) first.
  if (who.kind == UploaderKind::Customer) {
    const PortalStore store{.files = 1, .bytes = static_cast<long long>(data.rawBytes().size())};
    if (takePortalStore(ctx, who.account, store)) refuse();
    db.holdUntilCommit("OA_PictureUpload", who.account);
    if (!withinCustomerBounds(ctx, who.account, data.rawBytes().size())) refuse();
  }
  const std::string name = storeNew(ctx, nameStem(ctx.now(), account), ext, data.rawBytes());
  if (name.empty()) refuse();
  try {
    recordUploader(db, name, who, ctx.universalNow());
    tx.commit();
  } catch (...) {
    // A picture nobody is recorded to have stored serves no one.
    std::error_code ec;
    std::filesystem::remove(uploadPath(ctx, {name}), ec);
    throw;
  }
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
