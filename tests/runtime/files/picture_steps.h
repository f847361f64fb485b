// The steps the picture tests take through the pages: staff signing in
// afresh, the editor's receiver storing a picture, a body showing it, and
// the guard asked as an account; cases call them on the fixture.
#pragma once

#include <filesystem>
#include <string>

#include "runtime/files/file_access.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"

namespace lumora::testkit {

class PictureSteps : public PageTest {
 public:
  using PageTest::exec;
  using PageTest::get;
  using PageTest::post;
  using PageTest::postMultipart;
  using PageTest::scalar;
  using PageTest::session;

  void SetUp() override {
    PageTest::SetUp();
    // As a server's first page leaves it: the embedded guard then keeps
    // answers between writes.
    env_.application.set(runtime::kConnectStringKey, connectString_);
  }
  void asStaff(const std::string& account, const Rights& rights = {}) {
    newSession();
    signIn(account, rights);
  }
  // The name the editor's receiver gave the picture it stored.
  std::string upload(const std::string& page = "/upfile.asp") { return uploadPicture(page); }
  static std::string shows(const std::string& picture) { return "<p><img src=\"file/" + picture + "\"></p>"; }
  bool stored(const std::string& name) { return std::filesystem::exists(uploadDir_ / name); }
  long long last(const std::string& sql) { return scalar(sql).toInt64(); }
  bool opensTo(const std::string& account, const std::string& picture, const Rights& rights = {}) {
    asStaff(account, rights);
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
};

}  // namespace lumora::testkit
