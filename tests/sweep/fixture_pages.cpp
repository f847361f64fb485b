// The sweep's fixture pages.
#include "tests/sweep/fixture_pages.h"

#include <fstream>

#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/vb.h"
#include "runtime/files/upload.h"
#include "runtime/files/upload_calls.h"
#include "platform/http/folder_calls.h"

namespace lumora::sweep {
namespace {

// Writes the query value back as it came.
class PQsweepreflect final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    ctx.response.write("<p>" + ctx.request.queryString()["q"].toText() + "</p>");
  }
};

// Makes a link of an address from the request, encoded but unchecked.
class PQsweeplink final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    ctx.response.write("<a href=\"" + html::attr(ctx.request["url"].toText()) + "\">back</a>");
  }
};

// Lets an exception leave the page runner when n is no number.
class PQsweepthrow final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override { bad_ = !ctx.request.number("n"); }
  void OnEndPage() override {
    if (bad_) throw 42;
  }

 private:
  bool bad_ = false;
};

// Answers 500 when a multipart field holds anything but a number.
class PQsweepstatus final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::UpLoadClass up(ctx);
    up.SavePath("../file/");  // the sweep's picture part is stored where uploads go
    up.UpLoadDo();
    if (!vb::isNumeric(up.Form("count"))) ctx.response.setStatus(500);
  }
};

// Writes a file beside the upload folder instead of into it.
class PQsweepescape final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    if (ctx.request.form()["name"].toText().empty()) return;
    std::ofstream(runtime::uploadFolder(ctx).parent_path() / "escaped.txt") << "x";
  }
};

// Deletes a file of the web part instead of one of its uploads.
class PQsweepremove final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    if (ctx.request.form()["name"].toText().empty()) return;
    std::filesystem::remove(ctx.server.webRoot() / "lmx-canary.htm");
  }
};

// Writes its head before the session check.
class PQsweepearly final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    ctx.response.write("<html>");
    runtime::PQdbconnI_init(ctx);
  }
};

// Names a picture that nothing answers, beside ones that are there (a drawn
// picture in another letter case, a page) and a page still to come.
class PQsweepasset final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    ctx.response.write("<table background=\"../images/FIRST.GIF\"><tr><td>"
                       "<img src=\"../images/lmx-missing.gif?v=1\">"
                       "<iframe src=\"clean.asp?id=1\"></iframe>"
                       "<iframe src=\"lmx-notbuilt.asp\"></iframe>"
                       "<img src=\"javascript:void(0)\"><img src=\"http://example.com/x.gif\">"
                       "</td></tr></table>");
  }
};

// Writes a posted number into an INT column without holding it to the
// column first; the server engine refuses the statement.
class PQsweepwide final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQdbconnI_init(ctx);
    const auto n = ctx.request.number("order");
    if (n) ctx.db().execute("INSERT INTO ZQ_Department (DepartName, OrderNumber) VALUES (?, ?)", {"x", *n});
  }
};

// A list the page table says changes nothing on a GET, which stamps a row
// when asked with a key.
class PQsweepview final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQdbconnI_init(ctx);
    if (ctx.request["seen"].toText().empty()) return;
    ctx.db().execute("UPDATE ZQ_UserInfor SET UserRemark = ? WHERE UserName = ?", {"seen", ctx.session.get("UserName")});
  }
};

// Runs for visitors, which the page table does not say.
class PQsweepunmarked final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override { ctx.response.write("<p>open</p>"); }
};
// Open to visitors, and keeps what one sends, which the page table does not
// mark as a store of theirs; what it rolls back is no store.
class PQsweepkeeps final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQSysdbconn2I_init(ctx);
    const std::string note = ctx.request["note"].toText();
    if (note.empty()) return;
    {
      auto tx = ctx.db().begin();
      ctx.db().execute("INSERT INTO ZQ_LosePassword (UserName, Remark) VALUES (?, ?)", {"rolled", note});
    }
    ctx.db().execute("INSERT INTO ZQ_LosePassword (UserName, Remark) VALUES (?, ?)", {"kept", note});
  }
};
// Reads keys from every source, encodes what it writes back and stores an
// upload where uploads belong.
class PQsweepclean final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQdbconnI_init(ctx);
    const long long id = ctx.request.number("id").value_or(0);
    ctx.response.write("<p title=\"" + html::attr(ctx.request["q"].toText()) + "\">" +
                       html::text(ctx.request.form()["t"].toText()) + "</p>");
    ctx.response.write("<p>" + std::to_string(id) + "</p>");
    for (const auto& row : ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?",
                                          {ctx.request["q"]}))
      ctx.response.write(html::text(row["UserName"].toText()));
    if (ctx.request.serverVariable("CONTENT_TYPE").rfind("multipart/", 0) != 0) return;
    runtime::UpLoadClass up(ctx);
    up.SavePath("../file/");
    up.UpLoadDo();
    Value name = 0;
    up.Save("upfile", name);
    ctx.response.write("<p>" + html::text(up.Form("u").toText()) + "</p>");
  }
};

// Stores a posted picture inside its transaction, as the editor's
// receivers once did: the write is a file call the transaction waits on.
class PQsweepfileintx final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQdbconnI_init(ctx);
    if (ctx.request.serverVariable("CONTENT_TYPE").rfind("multipart/", 0) != 0) return;
    runtime::UpLoadClass up(ctx);
    up.SavePath("../file/");
    up.AutoSave(2);
    up.UpLoadDo();
    if (up.Form("file1_Ext").toText() != "gif") return;
    auto tx = ctx.db().begin();
    up.SaveNew("file1", "sweep-" + std::to_string(++stored_) + ".gif");
    tx.commit();
  }

 private:
  static inline int stored_ = 0;
};

// Asks the upload folder on its own thread, holding its connection, as
// pages once did before their calls were sent aside.
class PQsweepheldhere final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQdbconnI_init(ctx);
    ctx.db().scalar("SELECT COUNT(*) FROM ZQ_UserInfor");
    const std::filesystem::path folder = runtime::uploadFolder(ctx);
    http::FolderCalls calls;
    calls.in(folder.lexically_normal().string(), true);
    std::error_code ec;
    (void)std::filesystem::exists(folder / "lmx-held", ec);
  }
};

// Past the bound, tells the reader's failure and where the file lies.
class PQsweepheldwords final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override {
    runtime::PQdbconnI_init(ctx);
    const std::filesystem::path file = runtime::uploadPath(ctx, {"lmx-held.txt"});
    try {
      runtime::readUpload(file);
    } catch (const runtime::FolderNotAnswering&) {
      ctx.response.write("cannot read " + file.string());
      throw;
    }
  }
};

}  // namespace

const runtime::PageRegistry& fixturePages() {
  static const runtime::PageRegistry pages = [] {
    runtime::PageRegistry r;
    r.add<PQsweepreflect>("QuellinSystemOne.PQsweepreflect", "/sweep/reflect.asp", runtime::Reach::Outsiders);
    r.add<PQsweeplink>("QuellinSystemOne.PQsweeplink", "/sweep/link.asp", runtime::Reach::Outsiders);
    r.add<PQsweepthrow>("QuellinSystemOne.PQsweepthrow", "/sweep/throw.asp", runtime::Reach::Outsiders);
    r.add<PQsweepstatus>("QuellinSystemOne.PQsweepstatus", "/sweep/status.asp", runtime::Reach::Outsiders);
    r.add<PQsweepescape>("QuellinSystemOne.PQsweepescape", "/sweep/escape.asp", runtime::Reach::Outsiders);
    r.add<PQsweepremove>("QuellinSystemOne.PQsweepremove", "/sweep/remove.asp", runtime::Reach::Outsiders);
    r.add<PQsweepearly>("QuellinSystemOne.PQsweepearly", "/sweep/early.asp");
    r.add<PQsweepasset>("QuellinSystemOne.PQsweepasset", "/sweep/asset.asp", runtime::Reach::Outsiders);
    r.add<PQsweepwide>("QuellinSystemOne.PQsweepwide", "/sweep/wide.asp");
    r.add<PQsweepview>("QuellinSystemOne.PQsweepview", "/sweep/view.asp", runtime::PageKind::View);
    r.add<PQsweepunmarked>("QuellinSystemOne.PQsweepunmarked", "/sweep/unmarked.asp");
    r.add<PQsweepkeeps>("QuellinSystemOne.PQsweepkeeps", "/sweep/keeps.asp", runtime::Reach::Outsiders);
    r.add<PQsweepclean>("QuellinSystemOne.PQsweepclean", "/sweep/clean.asp");
    r.add<PQsweepfileintx>("QuellinSystemOne.PQsweepfileintx", "/sweep/fileintx.asp");
    r.add<PQsweepheldhere>("QuellinSystemOne.PQsweepheldhere", "/sweep/heldhere.asp");
    r.add<PQsweepheldwords>("QuellinSystemOne.PQsweepheldwords", "/sweep/heldwords.asp");
    return r;
  }();
  return pages;
}

}  // namespace lumora::sweep
