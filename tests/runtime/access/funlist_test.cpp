// The right-code list functions: whole codes only, order and repeats kept.
#include "runtime/access/funlist.h"

#include <gmock/gmock.h>

namespace lumora::runtime {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the functions on lists of right codes, where each code is closed by a star, as in
// "CHKFOU01*CHKDOC12*". Tables of lists and codes go through contains, append and remove; the
// later tests split a list into codes or keys, clean a posted one and join codes again. Each
// function takes a list and gives back a result, so no state is shared.
struct ContainsCase {
  std::string list, code;
  bool held;
};

TEST(FunList, ContainsWholeCodesOnly) {
  // The closing star is part of the match: "CHKDOC1" is not found in "CHKDOC12*" because a 2
  // follows where the star should be.
  const ContainsCase cases[] = {
      {"CHKDOC1*", "CHKDOC1", true},
      {"CHKDOC12*", "CHKDOC1", false},        // a key is not a prefix of a longer key
      {"CHKDOC1*", "CHKDOC12", false},
      {"CHKFOU01*CHKDOC12*", "CHKDOC12", true},
      {"*CHKDOC12*", "CHKDOC12", true},       // a list as the editor posts it
      {"CHKDOC12", "CHKDOC12", false},        // a code without its "*" is not held
      {"chkdoc12*", "CHKDOC12", false},       // letter case counts
      {"", "CHKFOU01", false},
  };
  for (const ContainsCase& c : cases) {
    SCOPED_TRACE(c.list + " / " + c.code);
    EXPECT_EQ(funlist::contains(c.list, c.code), c.held);
  }
}

struct EditCase {
  // One list and code serve both functions; appended and removed are separate results, each made
  // from the original list.
  std::string list, code, appended, removed;
};

TEST(FunList, AppendAndRemoveKeepTheStoredForm) {
  // In the fourth row append leaves the list as it is, since the code is already there, while
  // remove takes out both copies. A last code without a star does not count as held:
  // "CHKFOU01*CHKDOC1" is first closed and then gets a second CHKDOC1. Remove closes the list too,
  // even when the code is not in it.
  const EditCase cases[] = {
      {"", "CHKDOC1", "CHKDOC1*", ""},
      {"CHKFOU01*", "CHKDOC1", "CHKFOU01*CHKDOC1*", "CHKFOU01*"},
      {"CHKDOC12*", "CHKDOC1", "CHKDOC12*CHKDOC1*", "CHKDOC12*"},
      {"CHKDOC1*CHKFOU01*CHKDOC1*", "CHKDOC1", "CHKDOC1*CHKFOU01*CHKDOC1*", "CHKFOU01*"},
      {"CHKFOU01", "CHKDOC1", "CHKFOU01*CHKDOC1*", "CHKFOU01*"},  // a last code without "*"
      {"CHKFOU01*CHKDOC1", "CHKDOC1", "CHKFOU01*CHKDOC1*CHKDOC1*", "CHKFOU01*"},
      {"XCHKDOC1*", "CHKDOC1", "XCHKDOC1*", "XCHKDOC1*"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.list + " / " + c.code);
    EXPECT_EQ(funlist::append(c.list, c.code), c.appended);
    EXPECT_EQ(funlist::remove(c.list, c.code), c.removed);
  }
}

TEST(FunList, CodesAndKeysInListOrder) {
  // Empty items between stars are dropped, but the repeated CHKDOC3 stays in its place.
  EXPECT_THAT(funlist::codes("*CHKDOC3*CHKFOU01**CHKDOC3*CHKDOP7*"),
              ElementsAre("CHKDOC3", "CHKFOU01", "CHKDOC3", "CHKDOP7"));
  EXPECT_THAT(funlist::codes(""), IsEmpty());
  // Keys come back as text without the prefix: CHKDOC3 and CHKDOC12 give "3" and "12", while
  // CHKDOP7 and CHKDOO01 have other prefixes.
  EXPECT_THAT(funlist::keysOf("CHKDOC3*CHKDOP7*CHKDOC12*CHKDOO01*", "CHKDOC"), ElementsAre("3", "12"));
  EXPECT_THAT(funlist::keysOf("CHKFOU01*", "CHKPMC"), IsEmpty());
}

TEST(FunList, PostedListLosesOneLeadingStar) {
  EXPECT_EQ(funlist::fromPosted("*CHKFOU01*CHKIFM02*"), "CHKFOU01*CHKIFM02*");
  EXPECT_EQ(funlist::fromPosted("*"), "");
  // Just one star is taken off, so the second one remains.
  EXPECT_EQ(funlist::fromPosted("**"), "*");
  EXPECT_EQ(funlist::fromPosted("CHKFOU01*"), "CHKFOU01*");
  EXPECT_EQ(funlist::fromPosted(""), "");
  // join closes every code, the last one too, which is the form contains needs.
  EXPECT_EQ(funlist::join({"CHKFOU01", "CHKDOC3"}), "CHKFOU01*CHKDOC3*");
}

}  // namespace
}  // namespace lumora::runtime
