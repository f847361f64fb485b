// The material types editor: the list in order with its filler rows, the
// edit row, the add, change and delete, the right, and the order numbers
// refused with the page's error report.
#include <gmock/gmock.h>

#include "runtime/text/html.h"
#include "testkit/cases.h"
#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;
using testkit::Reply;

constexpr std::string_view kPage = "/book/Book_DictionaryEdit.asp";
// Three blank cells and the end of the row. Because the text ends in the closing row tag, it can
// match a row at most once, and counting it counts the filler rows.
constexpr std::string_view kFiller =
    "<td align=\"center\" nowrap>&nbsp;&nbsp;</td><td align=\"center\" nowrap>&nbsp;&nbsp;</td>"
    "<td align=\"center\" nowrap>&nbsp;&nbsp;</td></tr>";

class TypesEditor : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("keeper", {"CHKBOO07"});
  }
  // Ordered by key and not by OrderNumber, so changing an order number does not move an entry in
  // the text. Two types read "甲:1;乙:2;", and an empty name leaves ":5;".
  std::string names() {
    std::string s;
    for (const auto& r : query("SELECT TypeName, OrderNumber FROM Book_Dictionary ORDER BY BOID"))
      s += r["TypeName"].toText() + ":" + r["OrderNumber"].toText() + ";";
    return s;
  }
};

TEST_F(TypesEditor, FillerRowsMakeUpTens) {
  // The list is filled up to the next multiple of ten: 3 types need 7 rows, 13 need 7 to reach 20,
  // and 10 need none. An empty list is the special case, as it still gets ten rows.
  const std::pair<int, long long> cases[] = {{0, 10}, {3, 7}, {10, 0}, {13, 7}};
  for (const auto& [types, fillers] : cases) {
    SCOPED_TRACE(types);
    // Emptied for each case, or the types of the case before would be counted as well.
    exec("DELETE FROM Book_Dictionary");
    for (int i = 0; i < types; ++i) type("t" + std::to_string(i), i);
    const Reply r = get(std::string(kPage));
    EXPECT_EQ(occurrences(r.body, kFiller), fillers);
    EXPECT_THAT(r.body, HasSubstr("&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;资料类别管理</font>"));
    EXPECT_THAT(r.body, HasSubstr("<tr height=\"21\" bgcolor=\"#E1E1E1\">"));
    EXPECT_THAT(r.body, HasSubstr("id=\"TypeNameA\" name=\"TypeNameA\" class=\"middletext\" maxlength=\"50\""));
    // Without a key in the address the hidden BOID is "0".
    EXPECT_THAT(r.body, HasSubstr("name=\"BOID\" value=\"0\""));
  }
}

TEST_F(TypesEditor, ListsByOrderNumberThenKeyWithTextEncoded) {
  // Declarators are initialised from left to right, so 乙 is created before 甲 and must still be
  // listed after it by its order number. 乙 and 丙 share the number 2, so only the key can order
  // them.
  const long long b = type("乙<b>\"", 2), a = type("甲", 1), c = type("丙", 2);
  const Reply r = get(std::string(kPage));
  const std::size_t pa = r.body.find(">甲<"), pb = r.body.find(">乙&lt;b&gt;&quot;<"), pc = r.body.find(">丙<");
  ASSERT_NE(pb, std::string::npos);
  EXPECT_LT(pa, pb);
  EXPECT_LT(pb, pc);
  EXPECT_THAT(r.body, HasSubstr("<a href=\"Book_DictionaryEdit.asp?BOID=" + std::to_string(a) +
                                "\" title=\"修改\"><img src=\"../images/L_edit.gif\" border=\"0\"></a>"));
  // The expected script passes through html::attr as well, so the test does not depend on how the
  // quotes inside the attribute are encoded.
  EXPECT_THAT(r.body, HasSubstr(html::attr("return AlertMsg('Book_DictionaryEdit.asp?DeleteBOID=" + std::to_string(c) + "')")));
  const Reply edit = get(std::string(kPage), {{"BOID", std::to_string(b)}});
  EXPECT_THAT(edit.body, HasSubstr("name=\"TypeName\" class=\"middletext\" value=\"乙&lt;b&gt;&quot;\""));
  EXPECT_THAT(edit.body, HasSubstr("value=\"改\""));
  EXPECT_THAT(edit.body, HasSubstr("onclick=\"" + html::attr("window.location.href='Book_DictionaryEdit.asp'") + "\""));
}

// The key is matched as text: a leading zero names the same number but opens no edit row. The key
// sent comes back in the hidden field in all four cases, encoded, since the quote in a"b would
// otherwise end the attribute.
TEST_F(TypesEditor, EditRowOnlyForTheKeyAsListed) {
  const long long k = type("甲", 1);
  struct Case {
    std::string name, key;
    bool editRow;
  } cases[] = {{"Listed", std::to_string(k), true},
               {"LeadingZero", "0" + std::to_string(k), false},
               {"Text", "a\"b", false},
               {"Gone", "999", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = get(std::string(kPage), {{"BOID", c.key}});
    EXPECT_EQ(r.body.find("value=\"改\"") != std::string::npos, c.editRow);
    EXPECT_THAT(r.body, HasSubstr("name=\"BOID\" value=\"" + html::attr(c.key) + "\""));
  }
}

TEST_F(TypesEditor, AddChangeAndDelete) {
  const long long k = type("甲", 1), other = type("乙", 2);
  // The add row has its own field names ending in A, while the change below uses TypeName and
  // OrderNumber together with BOID. Mixing them up would post fields the action does not read.
  post(std::string(kPage), {{"submit", "增加"}, {"TypeNameA", "丙"}, {"OrderNumberA", "3"}});
  EXPECT_EQ(names(), "甲:1;乙:2;丙:3;");
  const Reply changed =
      post(std::string(kPage), {{"submit", "改"}, {"BOID", std::to_string(k)}, {"TypeName", "甲甲"}, {"OrderNumber", "4"}});
  // After a change the page closes the edit row and sets BOID back to 0, although the request
  // carried the key.
  EXPECT_THAT(changed.body, Not(HasSubstr("value=\"改\"")));
  EXPECT_THAT(changed.body, HasSubstr("name=\"BOID\" value=\"0\""));
  EXPECT_EQ(names(), "甲甲:4;乙:2;丙:3;");
  // An add posted to an address that also deletes does both.
  post(std::string(kPage), {{"submit", "增加"}, {"TypeNameA", "丁"}, {"OrderNumberA", "0"}},
       {{"DeleteBOID", std::to_string(other)}});
  // 乙 has gone and 丁 is there, so both actions ran. Order number 0 is accepted; RefusedOrders
  // shows that -1 is not.
  EXPECT_EQ(names(), "甲甲:4;丙:3;丁:0;");
  // An empty name is stored as sent, as the database took any name.
  post(std::string(kPage), {{"submit", "增加"}, {"TypeNameA", ""}, {"OrderNumberA", "5"}});
  EXPECT_EQ(names(), "甲甲:4;丙:3;丁:0;:5;");
}

// The delete does not cascade: the material keeps a TypeID that no longer names a type, so code
// that reads materials can meet such a key.
TEST_F(TypesEditor, DeletingATypeKeepsItsMaterials) {
  const long long k = type("甲", 1);
  material({.name = "书", .type = k});
  get(std::string(kPage), {{"DeleteBOID", std::to_string(k)}});
  EXPECT_EQ(names(), "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_List WHERE TypeID = ?", {k}), 1);
}

struct RefusalCase {
  std::string name, typeName, order, description;
};

// Inherits the sign-in with the editor's right, so a refusal here comes from the values and not
// from a lack of rights.
class RefusedOrders : public TypesEditor, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedOrders, GetTheReportAloneAndStoreNothing) {
  const RefusalCase& c = GetParam();
  const long long k = type("甲", 1);
  // The same values go through the add fields and then the change fields, as both paths must
  // refuse them. The single type created above must come through both unchanged.
  const Reply added = post(std::string(kPage), {{"submit", "增加"}, {"TypeNameA", c.typeName}, {"OrderNumberA", c.order}});
  const Reply changed = post(std::string(kPage), {{"submit", "改"}, {"BOID", std::to_string(k)},
                                                  {"TypeName", c.typeName}, {"OrderNumber", c.order}});
  for (const Reply* r : {&added, &changed}) {
    EXPECT_THAT(r->body, HasSubstr(" Error " + c.description));
    EXPECT_THAT(r->body, HasSubstr(" Routine : PQBoobookdictiona.I_init"));
    // The report replaces the page, so no part of the editor's document may stand around it.
    EXPECT_THAT(r->body, Not(HasSubstr("<html>")));
  }
  EXPECT_EQ(names(), "甲:1;");
}

// "3abc" shows that the whole text must be a number, not just its start. The name of 51 characters
// is one over the input's maxlength of 50; its description is empty, so for that case only the "
// Error " mark is checked and not the wording.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RefusedOrders,
    ::testing::Values(RefusalCase{"EmptyOrder", "乙", "", "请输入合法序号。"},
                      RefusalCase{"TextOrder", "乙", "3abc", "请输入合法序号，序号必须是数字形式。"},
                      RefusalCase{"NegativeOrder", "乙", "-1", "请输入合法序号，序号不能为负数。"},
                      RefusalCase{"NameBeyondTheColumn", std::string(51, 'n'), "1", ""}),
    [](const auto& info) { return info.param.name; });

// Both ways of writing are tried, the delete by address and the add by form, since each could miss
// the check on its own.
TEST_F(TypesEditor, WithoutTheRightNothingIsWrittenOrChanged) {
  const long long k = type("甲", 1);
  signIn("reader", {"CHKBOO01"});
  EXPECT_EQ(get(std::string(kPage), {{"DeleteBOID", std::to_string(k)}}).body, "");
  EXPECT_EQ(post(std::string(kPage), {{"submit", "增加"}, {"TypeNameA", "乙"}, {"OrderNumberA", "1"}}).body, "");
  EXPECT_EQ(names(), "甲:1;");
}

}  // namespace
}  // namespace lumora::cataloguetest
