// Whose own a picture is: the account the editor's receiver recorded when
// it stored the picture, never one read back from its name. A table of
// uploaders and the accounts that try to claim the picture by saving a mail
// that shows it and names it in the editor's list; and the mail whose
// delete must leave another account's file.
#include "runtime/files/own_pictures.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "runtime/files/file_access.h"
#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using testkit::Fields;
using testkit::PrintTo;  // a failing case reports its name

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";

class Owners : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    env_.application.set(runtime::kConnectStringKey, connectString_);
    for (const char* account : {"zhaolei", "zhaolei_x", "X", "X_2", "wangfang", "xuli"}) addUser(account, "pw");
    // A customer of the portal who bears a staff member's name.
    exec("INSERT INTO ZQ_Customer (UserName, TureName, AccountState) VALUES ('zhaolei', '客户', '1')");
  }

  void asStaff(const std::string& account) {
    newSession();
    signIn(account);
  }
  void asCustomer(const std::string& account) {
    newSession();
    session().set("CurrentCustomer", account);
  }
  // The stored name the receiver answered with.
  std::string upload(const std::string& page = "/upfile.asp") { return uploadPicture(page); }
  static std::string shows(const std::string& picture) { return "<p><img src=\"file/" + picture + "\"></p>"; }
  long long mail(const std::string& to, const std::string& picture) {
    postMultipart("/MessageInforDo.asp",
                  {{"EmailTo", to}, {"EmailSubject", "图"}, {"EmailContent", shows(picture)}, {"ImpDegree", "C"},
                   {"EmailStatus", "1"}, {"ContentPicture", "*" + picture}},
                  {});
    return scalar("SELECT MAX(ZQID) FROM ZQ_Email").toInt64();
  }
  std::string listed(long long mail, const std::string& source) {
    return scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?", {mail, source}).toText();
  }
  bool opens(const std::string& picture) { return runtime::mayFetchUpload(env_, &session(), picture); }
  bool stored(const std::string& name) { return std::filesystem::exists(uploadDir_ / name); }
};

struct Claim {
  std::string name;
  std::vector<std::string> uploaders;  // accounts that upload in turn in one second; the last one's picture counts
  std::string claimant;                // the account that saves a mail naming it
  bool own;                            // whether the mail lists it as its own
};

class Claims : public Owners, public ::testing::WithParamInterface<Claim> {};

TEST_P(Claims, APictureIsItsUploadersOwnAlone) {
  const Claim& c = GetParam();
  std::string picture;
  for (const std::string& uploader : c.uploaders) {
    asStaff(uploader);
    picture = upload();
  }
  ASSERT_FALSE(picture.empty());
  // Before any record lists it, the picture opens to its uploader alone.
  EXPECT_TRUE(opens(picture));
  asStaff(c.claimant);
  EXPECT_EQ(opens(picture), c.own);
  const long long m = mail("wangfang", picture);
  EXPECT_EQ(listed(m, "1"), c.own ? "*" + picture : "");
  // Not his own, and not his to open: nothing is listed at all.
  EXPECT_EQ(listed(m, "1Q"), "");
  asStaff("wangfang");
  EXPECT_EQ(opens(picture), c.own);
}

INSTANTIATE_TEST_SUITE_P(
    Uploaders, Claims,
    ::testing::Values(Claim{"Itself", {"zhaolei"}, "zhaolei", true},
                      Claim{"AnAccountItsNameBeginsWith", {"zhaolei_x"}, "zhaolei", false},
                      Claim{"ALongerAccount", {"zhaolei"}, "zhaolei_x", false},
                      // X's second picture of one second is named as X_2's first would be.
                      Claim{"TheSecondOfOneSecondToItsOwner", {"X", "X"}, "X", true},
                      Claim{"TheSecondOfOneSecondToTheAccountItsNameReads", {"X", "X"}, "X_2", false},
                      Claim{"TheFirstOfTheLongerAccount", {"X_2"}, "X", false},
                      Claim{"AnotherLetterCase", {"zhaolei"}, "ZHAOLEI", true}),
    [](const auto& info) { return info.param.name; });

// A customer and a staff member of one name are two uploaders.
TEST_F(Owners, ACustomerAndAStaffMemberOfOneNameAreApart) {
  asCustomer("zhaolei");
  const std::string customers = upload("/HelpDesk/upfile.asp");
  ASSERT_FALSE(customers.empty());
  EXPECT_TRUE(opens(customers));
  asStaff("zhaolei");
  EXPECT_FALSE(opens(customers));
  const std::string staffs = upload("/HelpDesk/upfile.asp");
  EXPECT_TRUE(opens(staffs));
  asCustomer("zhaolei");
  EXPECT_FALSE(opens(staffs));
  const auto uploader = [&](const std::string& name) {
    return query("SELECT UploaderKind, Uploader FROM OA_PictureUpload WHERE PictureName = ?", {name});
  };
  EXPECT_EQ(uploader(customers)["UploaderKind"].toText(), "C");
  EXPECT_EQ(uploader(staffs)["UploaderKind"].toText(), "S");
  asStaff("zhaolei");
  const long long m = mail("wangfang", customers);
  EXPECT_EQ(listed(m, "1"), "");
}

// A file no upload record names (put there before uploaders were
// recorded, or by anything else) is nobody's: it opens to no one and no
// save takes it.
TEST_F(Owners, AFileWithoutARecordIsNobodys) {
  const std::string old = "20260105080309zhaolei.gif";
  std::ofstream(uploadDir_ / old) << kGif;
  asStaff("zhaolei");
  EXPECT_FALSE(opens(old));
  const long long m = mail("wangfang", old);
  EXPECT_EQ(listed(m, "1"), "");
  asStaff("wangfang");
  EXPECT_FALSE(opens(old));
}

// The names an upgrade reads for pictures stored before: one staff account
// alone may bear it.
TEST_F(Owners, AnOldNameBelongsToTheOneAccountThatCouldBearIt) {
  const struct {
    const char* name;
    std::optional<std::string> account;
  } cases[] = {
      {"20260105080309wangfang.gif", "wangfang"},
      {"20260105080309WANGFANG.jpg", "wangfang"},
      {"20260105080309wangfang_3.png", "wangfang"},
      {"20260105080309zhaolei_x.gif", "zhaolei_x"},
      // X's second, or X_2's first.
      {"20260105080309X_2.gif", std::nullopt},
      // A staff member's, or the customer's of that name.
      {"20260105080309zhaolei.gif", std::nullopt},
      {"20260105080309nobody.gif", std::nullopt},
      {"20260105080309.gif", std::nullopt},
      {"20260105080309wangfang.pdf", std::nullopt},
      {"E-3-1-abc.gif", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runtime::accountByName(db(), c.name), c.account);
  }
}

// zhaolei mails on a picture of zhaolei_x's mail to wangfang that he
// cannot open: his mail lists nothing of it, and deleting his mail leaves
// the file for wangfang.
TEST_F(Owners, AMailNamingAnothersPictureNeitherOwnsNorFreesIt) {
  asStaff("zhaolei_x");
  const std::string picture = upload();
  mail("wangfang", picture);
  asStaff("zhaolei");
  const long long m = mail("xuli", picture);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ?", {m}).toInt64(), 0);
  asStaff("xuli");
  EXPECT_FALSE(opens(picture));
  get("/MulMessageDel.asp", {{"dellist", std::to_string(m)}, {"box", "inbox"}});
  asStaff("zhaolei");
  get("/MulMessageDel.asp", {{"dellist", std::to_string(m)}, {"box", "sent"}});
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {m}).eof());
  EXPECT_TRUE(stored(picture));
  asStaff("wangfang");
  EXPECT_TRUE(opens(picture));
}

}  // namespace
}  // namespace lumora
