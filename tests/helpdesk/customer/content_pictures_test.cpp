// The pictures customers put into their requests: the help desk's picture
// receiver records the customer who stored one (a staff member's with
// him, told apart from a customer of his name), and the /file/ guard opens
// it to him before the request is saved and, once the request lists it,
// to whoever may open the request.
#include <gmock/gmock.h>

#include <fstream>

#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::PrintTo;

// Checks what the picture receiver records on upload and who may fetch a stored picture. SetUp
// seeds one picture listed by a request, one customer picture and one staff picture that no
// request lists; PictureReaders then asks mayFetchUpload about them for different visitors. kGif
// states its length, 6 + 7 = 13 bytes, because its zero bytes would otherwise end the string
// early.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";

class ContentPictures : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    customer("kehu01");
    customer("kehu02");
    addUser("a", "pw", "1", "", 1, "张三");
    addUser("other", "pw", "1", "", 1, "李四");
    const long long key = request("kehu01-1", 0, "kehu01", "kehu01", 0);
    // The work point names "a", which is what lets the Handler case open the request and so its
    // picture.
    point("kehu01-1", 1, "a");
    for (const char* name : {"tied.gif", "untied.gif", "20260105080309other.gif"}) {
      std::ofstream(uploadDir_ / name) << "x";
      // The first character picks the owner: the name starting with 2 goes to "other" as staff,
      // the remaining two to kehu01 as customer.
      recordUpload(name, name[0] == '2' ? "other" : "kehu01", name[0] == '2' ? Uploader::Staff : Uploader::Customer);
    }
    // Lists tied.gif alone, in the star-prefixed form that the upload page also produces;
    // untied.gif stays known by its uploader only.
    runtime::appendPictures(db(), Value(key), runtime::kRequestPictures.sources.own, "*tied.gif");
  }
};

TEST_F(ContentPictures, ACustomersPictureIsRecordedWithHim) {
  session().set("CurrentCustomer", "kehu02");
  const testkit::Reply r = postMultipart("/HelpDesk/upfile.asp", {}, {{"file1", "a.gif", "image/gif", kGif}});
  // The name is the fixed clock, 2026-01-05 08:03:09, written without separators.
  EXPECT_THAT(r.body, HasSubstr("ContentPicture.value += \"*20260105080309.gif\""));
  EXPECT_EQ(count("OA_PictureUpload", "PictureName = '20260105080309.gif' AND Uploader = 'kehu02' AND UploaderKind = 'C'"),
            1);
  // Drops the customer from the session, so that the next upload counts as the staff member's.
  newSession();
  signIn("clerk");
  postMultipart("/HelpDesk/upfile.asp", {}, {{"file1", "b.gif", "image/gif", kGif}});
  // The clock has not moved, so the appended user name keeps this file apart from the customer's.
  EXPECT_EQ(count("OA_PictureUpload", "PictureName = '20260105080309clerk.gif' AND Uploader = 'clerk' AND UploaderKind = 'S'"),
            1);
}

// Handler is on the request's work point, AllRequests has the right CHKQAA05, and Colleague has
// neither but uploaded the staff picture.
enum class Who { Nobody, Owner, AnotherCustomer, Handler, AllRequests, Colleague };

struct PictureCase {
  std::string name, file;
  Who who;
  bool open;
};
class PictureReaders : public ContentPictures, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureReaders, ByUploaderThenByTheRequest) {
  const PictureCase& c = GetParam();
  switch (c.who) {
    // Without a session there is none to pass, so this case is checked with a null pointer and
    // returns at once.
    case Who::Nobody: EXPECT_EQ(runtime::mayFetchUpload(env_, nullptr, c.file), c.open); return;
    // Upper case against the recorded "kehu01": the customer must be recognised whatever the
    // letter case.
    case Who::Owner: session().set("CurrentCustomer", "KEHU01"); break;
    case Who::AnotherCustomer: session().set("CurrentCustomer", "kehu02"); break;
    case Who::Handler: signIn("a"); break;
    case Who::AllRequests: signIn("boss", {"CHKQAA05"}); break;
    case Who::Colleague: signIn("other"); break;
  }
  EXPECT_EQ(runtime::mayFetchUpload(env_, &session(), c.file), c.open);
}

// The same staff member is refused untied.gif and allowed tied.gif, since his right applies to
// requests and reaches a picture only through one that lists it.
INSTANTIATE_TEST_SUITE_P(Customer, PictureReaders, ::testing::Values(
    PictureCase{"UntiedNobody", "untied.gif", Who::Nobody, false},
    PictureCase{"UntiedOwner", "untied.gif", Who::Owner, true},
    PictureCase{"UntiedAnotherCustomer", "untied.gif", Who::AnotherCustomer, false},
    PictureCase{"UntiedStaff", "untied.gif", Who::AllRequests, false},
    PictureCase{"TiedNobody", "tied.gif", Who::Nobody, false},
    PictureCase{"TiedOwner", "tied.gif", Who::Owner, true},
    PictureCase{"TiedAnotherCustomer", "tied.gif", Who::AnotherCustomer, false},
    PictureCase{"TiedHandler", "tied.gif", Who::Handler, true},
    PictureCase{"TiedAllRequests", "tied.gif", Who::AllRequests, true},
    PictureCase{"TiedColleague", "tied.gif", Who::Colleague, false},
    // A staff member's picture no record lists opens to him alone.
    PictureCase{"StaffPictureItsUploader", "20260105080309other.gif", Who::Colleague, true},
    PictureCase{"StaffPictureOtherStaff", "20260105080309other.gif", Who::Handler, false},
    PictureCase{"StaffPictureCustomer", "20260105080309other.gif", Who::Owner, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
