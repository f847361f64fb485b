// The page table of the whole system.
#include <gmock/gmock.h>

#include <set>

#include "runtime/frame/page_registry.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

// Names are put into the sets in lower case, so two that differ only in case clash and the insert
// reports false.
TEST(PageTable, EveryPageConstructsAndIsUniqueWithoutLetterCase) {
  const auto& pages = testkit::allPages();
  std::set<std::string> addresses, ids;
  for (const auto* e : pages.all()) {
    SCOPED_TRACE(e->progId);
    EXPECT_TRUE(ids.insert(toLowerAscii(e->progId)).second);
    // A page may have no address, and several such pages must not count as duplicates of each
    // other.
    if (!e->address.empty()) EXPECT_TRUE(addresses.insert(toLowerAscii(e->address)).second);
    EXPECT_TRUE(e->library == "QuellinSystemOne" || e->library == "QuellinSystemTwo" ||
                e->library == "QuellinSystemThree");
    EXPECT_NE(e->make(), nullptr);
  }
}

// Pages are created by their programmatic identifiers; the help desk's
// picture pages once stood under short names of their own.
TEST(PageTable, PagesStandUnderTheIdentifiersTheyAreCreatedBy) {
  const auto& pages = testkit::allPages();
  for (const auto& [address, progId] : {std::pair{"/HelpDesk/upload.asp", "QuellinSystemOne.PQHelpdeskupload"},
                                        std::pair{"/HelpDesk/upfile.asp", "QuellinSystemOne.PQHelpdeskupfile"}}) {
    SCOPED_TRACE(address);
    // This has to stop the test on a missing page, since the next line follows the pointer.
    ASSERT_NE(pages.byAddress(address), nullptr);
    EXPECT_EQ(pages.byAddress(address)->progId, progId);
  }
}

TEST(PageTable, RefusesDuplicatesInAnyLetterCase) {
  runtime::PageRegistry r;
  // A factory that yields nothing is enough, as only the names are checked here.
  auto make = [] { return std::unique_ptr<runtime::Page>(); };
  r.add("QuellinSystemTwo.PQlogin", "/login.asp", make);
  EXPECT_THROW(r.add("QuellinSystemTwo.PQother", "/LOGIN.asp", make), std::logic_error);
  EXPECT_THROW(r.add("quellinsystemtwo.pqlogin", "/x.asp", make), std::logic_error);
  // An identifier needs a dot between library and class; the class name expected below is the part
  // after it.
  EXPECT_THROW(r.add("NoDot", "/y.asp", make), std::logic_error);
  EXPECT_EQ(r.byAddress("/Login.ASP")->className, "PQlogin");
}

}  // namespace
}  // namespace lumora
