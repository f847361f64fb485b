// The material form: its modes, the values it shows encoded, and the type
// and status lists.
#include <gmock/gmock.h>

#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the material form in its add and edit modes and checks which values the fields, the
// type list and the status list start with. SetUp() signs in a keeper with the maintenance right
// and makes three types whose order of entry differs from their order numbers. The edit tests
// store a material first and pass its key as BOID.
class MaterialForm : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("keeper", {"CHKBOO01"});
    // Types 2 and 3 entered share order number 2, so their place in the list is decided by the
    // key.
    second = type("后排", 2);
    first = type("前排<b>", 1);
    tied = type("同序", 2);
  }
  long long first = 0, second = 0, tied = 0;
};

TEST_F(MaterialForm, AddModeStartsAvailableWithOneCopy) {
  // The page name has a small "i" here and a capital one in the edit tests; both spellings must
  // reach the form.
  const Reply r = get("/book/Book_infor.asp", {{"AddOrEdit", "add"}});
  EXPECT_THAT(r.body, HasSubstr("新建资料"));
  EXPECT_THAT(r.body, HasSubstr("name=\"AddOrEdit\" class=\"longtext\" value=\"add\"><input type=\"hidden\" name=\"BOID\" "
                                "class=\"longtext\" value=\"\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"Number\" id=\"Number\" class=\"longtext\" maxlength=\"6\" value=\"1\""));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1\" selected>可用</option>"));
  // No type is preselected in add mode.
  EXPECT_THAT(r.body, Not(HasSubstr("\" selected>前排")));
  // Types by order number, then by key.
  const std::size_t a = r.body.find(">前排&lt;b&gt;<"), b = r.body.find(">后排<"), c = r.body.find(">同序<");
  // Entered as 后排, 前排, 同序 with the order numbers 2, 1, 2, they must appear as 前排, 后排, 同序.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_THAT(r.body, HasSubstr("action=\"BOOK_InforDo.asp\" onsubmit=\"return check()\""));
}

TEST_F(MaterialForm, EditModeShowsTheStoredValuesEncoded) {
  // Each text holds a character that would break out of its attribute or the textarea if written
  // raw.
  const long long key = material({.name = "名\"<x>", .type = second, .author = "作'者", .status = "3",
                                  .content = "</textarea><script>x</script>", .code = "C&1", .number = 7});
  const Reply r = get("/book/Book_Infor.asp", {{"AddOrEdit", "edit"}, {"BOID", std::to_string(key)}});
  EXPECT_THAT(r.body, HasSubstr("修改资料"));
  EXPECT_THAT(r.body, HasSubstr("value=\"" + std::to_string(key) + "\">"));
  EXPECT_THAT(r.body, HasSubstr("maxlength=\"25\" value=\"名&quot;&lt;x&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("maxlength=\"50\" value=\"作&#39;者\""));
  EXPECT_THAT(r.body, HasSubstr("maxlength=\"30\" value=\"C&amp;1\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"7\""));
  EXPECT_THAT(r.body, HasSubstr(">&lt;/textarea&gt;&lt;script&gt;x&lt;/script&gt;</textarea>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"" + std::to_string(second) + "\" selected>后排</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"3\" selected>丢失</option>"));
  // The stored status 3 must replace the add mode's default of 1, not stand beside it.
  EXPECT_THAT(r.body, Not(HasSubstr("<option value=\"1\" selected>可用")));
}

// The form keeps the mode "edit" and the key 999, but with no row to read it falls back to the add
// defaults. It is sent as a POST, which must work like the GETs.
TEST_F(MaterialForm, EditOfAGoneMaterialShowsTheAddValues) {
  const Reply r = post("/book/Book_Infor.asp", {{"AddOrEdit", "edit"}, {"BOID", "999"}});
  EXPECT_THAT(r.body, HasSubstr("修改资料"));
  EXPECT_THAT(r.body, HasSubstr("value=\"edit\"><input type=\"hidden\" name=\"BOID\" class=\"longtext\" value=\"999\">"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1\" selected>可用</option>"));
}

// The mode is compared with its letter case, so "Add" writes nothing, like a missing right. Only
// an edit whose key is no number gets as far as the report.
TEST_F(MaterialForm, ModeRightAndKeyDecideWhetherAnythingIsWritten) {
  struct Case {
    std::string name, mode, key;
    bool right;
    std::string expected;  // "" for an empty response
  } cases[] = {{"NoRight", "add", "", false, ""},
               {"ModeInOtherCase", "Add", "", true, ""},
               {"ModeMissing", "", "", true, ""},
               {"EditWithoutKey", "edit", "", true, " Routine : PQBookbookinfor.I_init"},
               {"EditWithTextKey", "edit", "abc", true, " Routine : PQBookbookinfor.I_init"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("keeper", c.right ? testkit::Rights{"CHKBOO01"} : testkit::Rights{});
    const Reply r = get("/book/Book_Infor.asp", {{"AddOrEdit", c.mode}, {"BOID", c.key}});
    if (c.expected.empty()) {
      EXPECT_EQ(r.body, "");
    } else {
      EXPECT_THAT(r.body, HasSubstr(c.expected));
      // The report stands alone, without the form.
      EXPECT_THAT(r.body, Not(HasSubstr("form1")));
    }
  }
}

}  // namespace
}  // namespace lumora::cataloguetest
