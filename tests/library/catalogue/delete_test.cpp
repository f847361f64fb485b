// The material delete: the ticked keys in one transaction, the return to
// the library's list, and the requests that delete nothing.
#include <gmock/gmock.h>

#include <optional>

#include "testkit/cases.h"
#include "tests/library/refusing_trigger.h"
#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using lumora::testkit::PrintTo;
using testkit::Reply;

// Sends key lists joined by "*" to the delete page and compares the materials left over, the loans
// and the redirect. SetUp() stores materials 7, 12 and 30 and a loan of 7, and keys() reads the
// remaining keys back as one text. The address under CurrentURL in the session steers where a
// finished delete returns to, so the tests set it before the request.
class MaterialDelete : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // CHKBOO01 is the right the delete asks for; RequestsThatDeleteNothing signs in again with
    // other rights.
    signIn("keeper", {"CHKBOO01"});
    const long long t = type("类", 1);
    for (int key : {7, 12, 30})
      exec("INSERT INTO Book_List (BOID, TypeID, BookName, Number, LendNumber) VALUES (?, ?, 'm', 3, 1)", {key, t});
    // A loan of 7 stays in place when the material goes.
    exec("INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, JNumber) VALUES (7, '4', 'keeper', 1)");
  }
  // A comma follows each key, so an empty table gives "" and the keys 12 and 30 give "12,30,".
  std::string keys() {
    std::string s;
    for (const auto& r : query("SELECT BOID FROM Book_List ORDER BY BOID")) s += r["BOID"].toText() + ",";
    return s;
  }
};

struct DellistCase {
  std::string name, dellist, left;
};

class DellistCases : public MaterialDelete, public ::testing::WithParamInterface<DellistCase> {};

TEST_P(DellistCases, DeleteTheListedKeys) {
  const DellistCase& c = GetParam();
  session().set("CurrentURL", "Book_List.asp");
  const Reply r = get("/book/Book_listDel.asp", {{"dellist", c.dellist}});
  EXPECT_EQ(r.location, "Book_List.asp");
  EXPECT_EQ(keys(), c.left);
  // The loan of 7 must outlive its material.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_BorrowInfor"), 1);
}

// "7**12*" splits into 7, an empty item, 12 and an empty item, which leaves 30. "7 OR 1=1" is a
// single item that is no number, so not even 7 is deleted.
INSTANTIATE_TEST_SUITE_P(Catalogue, DellistCases,
                         ::testing::Values(DellistCase{"ThreeKeys", "7*12*30", ""},
                                           DellistCase{"EmptyItems", "7**12*", "30,"},
                                           DellistCase{"LeadingStar", "*7", "12,30,"},
                                           DellistCase{"TextItemPassedOver", "a*7", "12,30,"},
                                           DellistCase{"SameKeyTwice", "7*7", "12,30,"},
                                           DellistCase{"KeyAlreadyGone", "99", "7,12,30,"},
                                           DellistCase{"NotSql", "7 OR 1=1", "7,12,30,"}),
                         [](const auto& info) { return info.param.name; });

// A kept address is used, in its own spelling, when it names a Book_ page in any letter case; the
// other values fall back to Book_List.asp.
TEST_F(MaterialDelete, ReturnGoesToTheLibrarysListOrTheCatalogue) {
  struct Case {
    std::string name;
    Value kept;
    std::string target;
  } cases[] = {{"CatalogueList", "Book_List.asp", "Book_List.asp"},
               {"OtherSpelling", "BOOK_list.asp", "BOOK_list.asp"},
               {"BorrowList", "Book_BorrowList.asp", "Book_BorrowList.asp"},
               {"Empty", "", "Book_List.asp"},
               {"Missing", Value(), "Book_List.asp"},
               {"ForeignAddress", "http://x/", "Book_List.asp"},
               {"OtherHost", "//x", "Book_List.asp"},
               {"OtherModule", "PeopleList.asp", "Book_List.asp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session().set("CurrentURL", c.kept);
    // Key 99 names no material, so the rows stay the same from case to case.
    EXPECT_EQ(get("/book/Book_listDel.asp", {{"dellist", "99"}}).location, c.target);
  }
}

TEST_F(MaterialDelete, FailingDeleteLeavesEveryMaterialAndReports) {
  // The trigger refuses key 12, the second of three. Key 7 must therefore come back with the
  // rollback, and 30 must not go either.
  for (const std::string& sql : librarytest::refusingTrigger(db().engine(), "Book_List", "DELETE", "OLD.BOID = 12"))
    exec(sql);
  const Reply r = get("/book/Book_listDel.asp", {{"dellist", "7*12*30"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobooklistdel.I_init"));
  EXPECT_EQ(keys(), "7,12,30,");
}

TEST_F(MaterialDelete, RequestsThatDeleteNothing) {
  struct Case {
    std::string name;
    testkit::Rights rights;
    // nullopt leaves the field out of the request, while "" sends it empty.
    std::optional<std::string> dellist;
  } cases[] = {{"NoRight", {"CHKBOO02"}, "7*12*30"}, {"EmptyList", {"CHKBOO01"}, ""},
               {"NoList", {"CHKBOO01"}, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("keeper", c.rights);
    const Reply r = c.dellist ? get("/book/Book_listDel.asp", {{"dellist", *c.dellist}}) : get("/book/Book_listDel.asp");
    EXPECT_EQ(r.body, "");
    // Without the right or a list there is no redirect either, unlike a list such as "99" that
    // matches nothing.
    EXPECT_FALSE(r.location);
    EXPECT_EQ(keys(), "7,12,30,");
  }
}

}  // namespace
}  // namespace lumora::cataloguetest
