// The rich-text editor's pages. Each folder that holds composers serves
// its own copy under its own class name, and an editor loads the copy of
// its host page's folder through a relative address; every copy is one of
// the implementations below.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output::editor {

// Where a copy stands: the root folder, or a module folder one level down,
// which reaches the upload folder through "../file/".
enum class Folder { Root, Module };

// eokedit.asp: the toolbar alone, as the include writes it into a host.
class EokeditPage : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

// textbox.asp: the editing frame's document, whose body is the HTML the
// host stored in MyEditContent.
class TextboxPage : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

// FullScreen.asp: a second editor at screen size that takes over its
// opener's text and keeps the opener up to date.
class FullScreenPage : public Page {
 public:
  explicit FullScreenPage(std::string_view includeName) : includeName_(includeName) {}
  void I_init(PageContext& ctx) override;

 private:
  std::string_view includeName_;
};

// upload.asp: the picture dialog.
class UploadPage : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

// Who may store a picture: signed-in staff, or also a signed-in customer of
// the portal (the help desk's editor, which the customer pages embed).
enum class Uploaders { Staff, StaffAndCustomers };

// upfile.asp: stores the picture under a generated name and inserts it into
// the opener's editing frame. A folder's copy may record what it stored.
class UpfilePage : public Page {
 public:
  explicit UpfilePage(Folder folder, Uploaders uploaders = Uploaders::Staff)
      : folder_(folder), uploaders_(uploaders) {}
  void I_init(PageContext& ctx) override;

 protected:
  // Called once the picture is stored under `storedName`, before the
  // opener hears of it.
  virtual void pictureStored(PageContext&, const std::string&) {}

 private:
  Folder folder_;
  Uploaders uploaders_;
};

// TWup.asp: the picture dialog of a panorama field of the record form and
// the customer registration. It stores one picture as upfile.asp does and
// puts its address ("file/" and the stored name) into the opener's input
// that the request value zd names. Signed-in staff and customers only; a
// page may record what it stored.
class PanoramaUploadPage : public Page {
 public:
  void I_init(PageContext& ctx) override;

 protected:
  // Called once the picture is stored under `storedName`, before the
  // opener hears of it.
  virtual void pictureStored(PageContext&, const std::string&) {}
};

// The copies, by folder.
class PQeokedit final : public EokeditPage {};
class PQHeleokedit final : public EokeditPage {};
class PQInfeokedit final : public EokeditPage {};
class PQMeeeokedit final : public EokeditPage {};
class PQOuteokedit final : public EokeditPage {};
class PQWoreokedit final : public EokeditPage {};

class PQtextbox final : public TextboxPage {};
class PQHeltextbox final : public TextboxPage {};
class PQInftextbox final : public TextboxPage {};
class PQMeetextbox final : public TextboxPage {};
class PQOuttextbox final : public TextboxPage {};
class PQWortextbox final : public TextboxPage {};

class PQfullscreen final : public FullScreenPage {
 public:
  PQfullscreen() : FullScreenPage("PQeokedit2I_init") {}
};
class PQHelfullscreen final : public FullScreenPage {
 public:
  PQHelfullscreen() : FullScreenPage("PQHeleokedit2I_init") {}
};
class PQInffullscreen final : public FullScreenPage {
 public:
  PQInffullscreen() : FullScreenPage("PQInfeokedit2I_init") {}
};
class PQOutfullscreen final : public FullScreenPage {
 public:
  PQOutfullscreen() : FullScreenPage("PQOuteokedit2I_init") {}
};
class PQWorfullscreen final : public FullScreenPage {
 public:
  PQWorfullscreen() : FullScreenPage("PQWoreokedit2I_init") {}
};

class PQupload final : public UploadPage {};
class PQHelpdeskupload final : public UploadPage {};
class PQInfupload final : public UploadPage {};
class PQMeeupload final : public UploadPage {};
class PQOutupload final : public UploadPage {};
class PQWorupload final : public UploadPage {};

class PQupfile final : public UpfilePage {
 public:
  PQupfile() : UpfilePage(Folder::Root) {}
};
class PQInfupfile final : public UpfilePage {
 public:
  PQInfupfile() : UpfilePage(Folder::Module) {}
};
class PQMeeupfile final : public UpfilePage {
 public:
  PQMeeupfile() : UpfilePage(Folder::Module) {}
};
class PQOutupfile final : public UpfilePage {
 public:
  PQOutupfile() : UpfilePage(Folder::Module) {}
};
class PQWorupfile final : public UpfilePage {
 public:
  PQWorupfile() : UpfilePage(Folder::Module) {}
};

}  // namespace lumora::runtime::output::editor
