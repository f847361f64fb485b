// The application form: its modes, the material panel shown open, and the
// applicant's own waiting application as the only one it loads.
#include <gmock/gmock.h>

#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Opens the application form with different query fields and looks for pieces of the HTML that
// comes back. SetUp signs in u1 with the right the form asks for, and open() sends the fields as a
// GET. What a test stores beforehand through material() and record() decides which material and
// which values the form should show. The expected texts are exact markup, so attribute order and
// line breaks count too.
class ApplicationForm : public BorrowTest {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    signIn("u1", {"CHKBOO02"});
  }
  Reply open(const Fields& f) { return get("/book/Book_Borrow.asp", f); }
};

TEST_F(ApplicationForm, NewApplicationShowsTheMaterialOpen) {
  const Reply r = open({{"Source", "Apply"}, {"AddOrEdit", "add"}, {"BookID", std::to_string(book)}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;资料借阅申请</font>"));
  // The four hidden fields are matched as one text, so their order is fixed as well. BOID is
  // present but empty, because a new application has no record yet.
  EXPECT_THAT(r.body, HasSubstr("name=\"Source\" id=\"Source\" class=\"longtext\" value=\"Apply\">\n"
                                "<input type=\"hidden\" name=\"AddOrEdit\" id=\"AddOrEdit\" class=\"longtext\" "
                                "value=\"add\">\n<input type=\"hidden\" name=\"BOID\" id=\"BOID\" class=\"longtext\" "
                                "value=\"\">\n<input type=\"hidden\" name=\"BookID\" id=\"BookID\" class=\"longtext\" "
                                "value=\"" + std::to_string(book) + "\">"));
  EXPECT_THAT(r.body, HasSubstr("id=\"inforFoundation\">"));
  // The whole page is searched, so no part of it may start collapsed.
  EXPECT_THAT(r.body, Not(HasSubstr("display:none")));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"#\" onclick="));
  // The fixture names its material "书<b>", so the name must arrive encoded.
  EXPECT_THAT(r.body, HasSubstr("资料名称：</font>书&lt;b&gt;"));
  EXPECT_THAT(r.body, Not(HasSubstr("申请人信息")));
  EXPECT_THAT(r.body, HasSubstr("name=\"SNumber\" id=\"SNumber\" class=\"longtext\" maxlength=\"6\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("action=\"BOOK_BorrowDo.asp\" onsubmit=\"return check()\""));
}

TEST_F(ApplicationForm, ChangeLoadsOnlyTheApplicantsWaitingApplication) {
  // The request names this second material while the records belong to the first. The name in the
  // panel therefore tells where it came from: "书<b>" means the record was loaded, "别的" means the
  // page fell back to the BookID of the request.
  const long long other = material("别的", 2, 0);
  const long long waiting = record("u1", "1");
  // Unencoded, this note would close the text area early and spill into the page.
  exec("UPDATE Book_BorrowInfor SET SContent = '</textarea><b>' WHERE BOID = ?", {waiting});
  const long long agreed = record("u1", "3"), foreign = record("u2", "1");
  struct Case {
    std::string name;
    long long key;
    bool loaded;
  } cases[] = {{"OwnWaiting", waiting, true}, {"OwnAgreed", agreed, false}, {"OthersWaiting", foreign, false},
               {"Gone", 9999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = open({{"Source", "Apply"}, {"AddOrEdit", "edit"}, {"BookID", std::to_string(other)},
                          {"BOID", std::to_string(c.key)}});
    EXPECT_THAT(r.body, HasSubstr("&nbsp;修改资料</font>"));
    if (c.loaded) {
      // 2 is the SNumber that record() stores.
      EXPECT_THAT(r.body, HasSubstr("value=\"2\"></td>"));
      EXPECT_THAT(r.body, HasSubstr("&lt;/textarea&gt;&lt;b&gt;</textarea>"));
      EXPECT_THAT(r.body, HasSubstr("资料名称：</font>书&lt;b&gt;"));
    } else {
      // A record that is not loaded leaves the count blank, yet the page still carries the title
      // of a change.
      EXPECT_THAT(r.body, HasSubstr("maxlength=\"6\" value=\"\""));
      EXPECT_THAT(r.body, HasSubstr("资料名称：</font>别的"));
    }
  }
}

TEST_F(ApplicationForm, ModesRightAndKeysThatEndThePage) {
  struct Case {
    std::string name;
    Fields f;
    bool right;
    // The mode is compared with its letter case, so "Add" ends the page just as a missing mode
    // does. A BOID of "abc" gives the error report, but a BookID of "x" does not: the form still
    // opens and shows a total of 1.
    std::string expected;  // "" for an empty page
  } cases[] = {{"NoRight", {{"Source", "Apply"}, {"AddOrEdit", "add"}}, false, ""},
               {"ModeInOtherCase", {{"Source", "Apply"}, {"AddOrEdit", "Add"}}, true, ""},
               {"NoMode", {{"Source", "Apply"}}, true, ""},
               {"EditWithTextKey", {{"Source", "Apply"}, {"AddOrEdit", "edit"}, {"BOID", "abc"}}, true,
                " Routine : PQBookbookborrow.I_init"},
               {"OtherSourceHasNoTitle", {{"Source", "x"}, {"AddOrEdit", "add"}}, true, "arrow1.gif\">&nbsp;</font>"},
               {"MaterialThatIsNoNumber", {{"Source", "Apply"}, {"AddOrEdit", "add"}, {"BookID", "x"}}, true,
                "总共数量：</font>1</td>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signing in inside the loop gives each case its own rights, an empty set for NoRight.
    signIn("u1", c.right ? testkit::Rights{"CHKBOO02"} : testkit::Rights{});
    const Reply r = open(c.f);
    // An empty page needs its own check, since HasSubstr("") would match any body.
    if (c.expected.empty()) {
      EXPECT_EQ(r.body, "");
    } else {
      EXPECT_THAT(r.body, HasSubstr(c.expected));
    }
  }
}

}  // namespace
}  // namespace lumora::borrowtest
