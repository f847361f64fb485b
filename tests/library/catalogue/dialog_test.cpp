// The condition dialog: the types in the order they were entered, encoded,
// for every signed-in user, and the hand-back it is built for.
#include <gmock/gmock.h>

#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the search dialog and looks for exact pieces of its markup: the option list of types,
// the title, the preset return value and the picker script. The types come from the fixture's
// dictionary rows, and a signed-in session is needed to see them.
TEST_F(CatalogueTest, DialogListsTheTypesAsEntered) {
  signIn("reader");
  // The order numbers 1 and 0 run against the order of entry, so sorting by them would swap the
  // two options.
  const long long late = type("后<b>&", 1), early = type("先", 0);
  const Reply r = get("/book/BOOK_SearCondition.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">----所有类别----</option>\n<option value=\"" +
                                std::to_string(late) + "\">后&lt;b&gt;&amp;</option>\n<option value=\"" +
                                std::to_string(early) + "\">先</option>\n</select>"));
  EXPECT_THAT(r.body, HasSubstr("<title>查询条件</title>"));
  EXPECT_THAT(r.body, HasSubstr("window.returnValue = {type: \"\"};"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">---全部---</option>"));
  EXPECT_THAT(r.body, HasSubstr("src=\"../picker.js\""));
}

TEST_F(CatalogueTest, DialogWithoutTypesOffersAllTypesAlone) {
  signIn("reader");
  EXPECT_THAT(get("/book/BOOK_SearCondition.asp").body,
              HasSubstr("<option value=\"\">----所有类别----</option>\n</select>"));
}

// No signIn() here, so the reply must point to the entry page and list no types.
TEST_F(CatalogueTest, DialogNeedsALogin) {
  const Reply r = get("/book/BOOK_SearCondition.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("所有类别")));
}

}  // namespace
}  // namespace lumora::cataloguetest
