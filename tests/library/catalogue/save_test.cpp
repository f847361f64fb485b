// The material save: add, edit of the ten form columns, a material that
// has gone, and the values checked before anything is written.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Reply;

// The key alone picks the mode: an empty key gives AddOrEdit "add" with an empty BOID, any other
// key gives "edit". The values differ from the name and number of the record that SetUp stores, so
// a test can tell whether a save took place.
Fields form(const std::string& key, const std::string& typeId) {
  return {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"BOID", key}, {"BookCode", "N-1"}, {"TypeID", typeId},
          {"BookName", "新名"}, {"Author", "新作者"}, {"PubName", "新社"}, {"VerCode", "ISBN 1"}, {"VerNumber", "2版"},
          {"Number", "8"}, {"Status", "2"}, {"Content", "甲\r\n乙"}, {"btnOK", "确认"}};
}

// Works on its own copy of the form and changes only fields already present. A name that matches
// none leaves the form as it was, so a misspelt name would post a valid form.
Fields with(Fields f, const std::string& name, const std::string& value) {
  for (auto& [k, v] : f)
    if (k == name) v = value;
  return f;
}

class MaterialSave : public CatalogueTest {
 protected:
  // The stored material has two loans, so an edit that resets LendNumber shows up against an add,
  // which starts at 0.
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("keeper", {"CHKBOO01"});
    t = type("类", 1);
    stored = material({.name = "旧名", .type = t, .number = 5, .lent = 2});
  }
  std::string row(long long key) {
    std::string s;
    const auto rs = query("SELECT BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Number, Status,"
                          " Content, LendNumber, RegDate FROM Book_List WHERE BOID = ?",
                          {key});
    if (rs.eof()) return "<none>";
    for (int i = 0; i < rs.fieldCount(); ++i) s += rs[i].toText() + "|";
    return s;
  }
  long long t = 0, stored = 0;
};

TEST_F(MaterialSave, AddStoresTheFormWithTheMomentAndNoLoans) {
  const Reply r = post("/book/BOOK_InforDo.asp", form("", std::to_string(t)));
  EXPECT_EQ(r.location, "../MessageBoxURL.asp?msg=" + urlEncode("新建资料信息成功") + "&url=book/BOOK_list.asp");
  // The reply does not name the new key, so the highest BOID is taken as the added record.
  const long long added = count("SELECT MAX(BOID) FROM Book_List");
  EXPECT_EQ(row(added), "N-1|" + std::to_string(t) + "|新名|新作者|新社|ISBN 1|2版|8|2|甲\r\n乙|0|2026-1-5 8:03:09|");
}

TEST_F(MaterialSave, EditRewritesTheTenColumnsAndKeepsRegistrationAndLoans) {
  // AddOrEdit says "add" here while BOID holds a stored key, and an update is still expected: the
  // key decides, not the mode field.
  const Reply r = post("/book/BOOK_InforDo.asp", with(form(std::to_string(stored), std::to_string(t)), "AddOrEdit", "add"));
  EXPECT_EQ(r.location, "../MessageBoxURL.asp?msg=" + urlEncode("更新资料信息成功") + "&url=book/BOOK_list.asp");
  // The last two columns must be the stored ones, 2 loans and the earlier RegDate, where an add
  // writes 0 and the current moment.
  EXPECT_EQ(row(stored), "N-1|" + std::to_string(t) + "|新名|新作者|新社|ISBN 1|2版|8|2|甲\r\n乙|2|2026-1-2 9:05:00|");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List"), 1);
}

TEST_F(MaterialSave, MaterialThatHasGoneIsReportedAndNotStoredAgain) {
  exec("DELETE FROM Book_List WHERE BOID = ?", {stored});
  const Reply r = post("/book/BOOK_InforDo.asp", form(std::to_string(stored), std::to_string(t)));
  EXPECT_EQ(r.location, "../MessageBoxURL.asp?msg=" + urlEncode("该资料不存在，可能已被删除！") + "&url=book/BOOK_list.asp");
  // An update that finds no record must not fall back to an insert, which would bring the deleted
  // material back.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List"), 0);
}

// One field of an otherwise valid form is replaced by value, so the refusal can only come from
// that field. The description is the text expected right after " Error ", and name becomes the
// test's suffix.
struct RefusedCase {
  std::string name, field, value, description;
};

class RefusedValues : public MaterialSave, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedValues, GetTheReportAndStoreNothing) {
  const RefusedCase& c = GetParam();
  // The add and the edit run in turn against the same stored record. That works because neither
  // may write, so the counts below hold after both.
  for (const std::string& key : {std::string(), std::to_string(stored)}) {
    SCOPED_TRACE(key.empty() ? "add" : "edit");
    const Reply r = post("/book/BOOK_InforDo.asp", with(form(key, std::to_string(t)), c.field, c.value));
    EXPECT_THAT(r.body, HasSubstr(" Error " + c.description));
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobookinfordo.I_init"));
    EXPECT_FALSE(r.location);
    // The total rules out an insert and the old name rules out an update; either check alone would
    // miss one of the two.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List WHERE BookName = '旧名'"), 1);
  }
}

// Each text is one character over its limit: 26 for 25, 31 for 30, 51 for 50. The Chinese name has
// 26 characters but many more bytes in UTF-8, and its message still speaks of characters. A number
// of seven digits is an overflow, while 2.5 counts as a wrong type.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RefusedValues,
    ::testing::Values(RefusedCase{"EmptyType", "TypeID", "", "类型不匹配"},
                      RefusedCase{"TextType", "TypeID", "x", "类型不匹配"},
                      RefusedCase{"TextNumber", "Number", "x", "类型不匹配"},
                      RefusedCase{"DecimalNumber", "Number", "2.5", "类型不匹配"},
                      RefusedCase{"SevenDigits", "Number", "1000000", "溢出"},
                      RefusedCase{"LongName", "BookName", std::string(26, 'a'), "BookName 超过 25 个字符"},
                      RefusedCase{"LongChineseName", "BookName", "一二三四五六七八九十一二三四五六七八九十一二三四五六",
                                  "BookName 超过 25 个字符"},
                      RefusedCase{"LongCode", "BookCode", std::string(31, 'c'), "BookCode 超过 30 个字符"},
                      RefusedCase{"LongAuthor", "Author", std::string(51, 'w'), "Author 超过 50 个字符"}),
    [](const auto& info) { return info.param.name; });

// The other side of the LongName case: 25 characters pass where 26 are refused.
TEST_F(MaterialSave, NameOfTheColumnsWidthIsStored) {
  const std::string name(25, 'a');
  post("/book/BOOK_InforDo.asp", with(form("", std::to_string(t)), "BookName", name));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List WHERE BookName = ?", {name}), 1);
}

// This sign-in follows the keeper's from SetUp and carries another right. The form is a valid
// edit, so only the right can stop it.
TEST_F(MaterialSave, WithoutTheRightNothingIsWritten) {
  signIn("reader", {"CHKBOO02"});
  const Reply r = post("/book/BOOK_InforDo.asp", form(std::to_string(stored), std::to_string(t)));
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.location);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List WHERE BookName = '旧名'"), 1);
}

}  // namespace
}  // namespace lumora::cataloguetest
