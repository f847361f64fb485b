// The asset multi-delete: the confirm box and wait page carry the list;
// the delete takes the listed assets of the scope with their owner rows in
// one transaction and says when it deleted nothing.
#include "tests/assets/assets_fixture.h"

#include "testkit/cases.h"
#include "testkit/refusing_trigger.h"

namespace lumora::assets {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;
using testkit::Reply;

// Sends lists of asset ids to the delete page and judges the outcome by the rows left in the
// tables, the redirect and the session's CurrentURL. The delete tests sign in before the request,
// since the rights and department given there decide which fixture assets are within reach. The
// parameterized suite compares the whole set of surviving tags, so an asset deleted by mistake
// fails a case just as one left behind does. The last test covers the two pages that hand the list
// on.
class AssetDelete : public testing::AssetsTest {
 protected:
  // A key the fixture lacks is inserted by operator[] with the value 0, so a misspelled key yields
  // id 0 rather than an error.
  std::string id(const std::string& key) { return std::to_string(asset_[key]); }
  long long owners(const std::string& key) {
    return scalar("SELECT COUNT(*) FROM AssetAssignment WHERE AssetID = ?", {asset_[key]}).toInt64();
  }
};

const std::string kDone = "../MsgSessionURL.asp?msg=" + urlEncode("资产删除成功！");
const std::string kNothing = "../MsgSessionURL.asp?msg=" + urlEncode("对不起，没有删除任何资产。");

struct DeleteCase {
  std::string name;
  std::vector<std::string> items;  // asset keys of the fixture, or text as it stands
  std::set<std::string> gone;      // tags of the assets deleted
};

class DeleteList : public AssetDelete, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteList, TakesTheListedAssetsOfTheScope) {
  const DeleteCase& c = GetParam();
  std::string list;
  for (const std::string& item : c.items) {
    const auto it = asset_.find(item);
    // Compares addresses, not text, because items may repeat: compared by value, byB twice at id 2
    // would give 22 instead of 2*2.
    if (&item != &c.items.front()) list += "*";
    list += it == asset_.end() ? item : std::to_string(it->second);
  }
  signIn("keeper", {"CHKASS02"}, dept_["B"]);
  session().set("CurrentURL", "before.asp");
  std::set<std::string> expected = remaining();
  for (const std::string& tag : c.gone) expected.erase(tag);
  const Reply r = get("/Assets/MulAssetsDel.asp", {{"dellist", list}});
  EXPECT_EQ(remaining(), expected);
  EXPECT_EQ(r.location, c.gone.empty() ? kNothing : kDone);
  // CurrentURL moves on even when no asset was deleted; only a missing right, an empty list or a
  // failure leaves it alone, as the tests below check.
  EXPECT_EQ(session().get("CurrentURL").toText(), "Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM AssetAssignment a WHERE NOT EXISTS"
                   " (SELECT OAID FROM Assets WHERE OAID = a.AssetID)").toInt64(), 0);
}

// The keeper reaches departments B and C. With byB at 2 and byC at 3, the first case sends
// 2**abc*3, and the unusable items must not stop the others. byAsset stays although its owner byB
// is within reach.
INSTANTIATE_TEST_SUITE_P(
    Assets, DeleteList,
    ::testing::Values(DeleteCase{"SkipsEmptyAndLetters", {"byB", "", "abc", "byC"}, {"ZC-B", "ZC-C"}},
                      DeleteCase{"TwiceIsOnce", {"byB", "byB"}, {"ZC-B"}},
                      DeleteCase{"OutOfScopeStays", {"byD", "deptB", "deptD"}, {"ZC-DB"}},
                      DeleteCase{"OwnedByAnAssetOrNobodyStays", {"byAsset", "nobody"}, {}},
                      DeleteCase{"OnlyGoneKeys", {"90001", "90002"}, {}},
                      DeleteCase{"AFractionNamesNoAsset", {"2.5"}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(AssetDelete, BlanksAroundAKeyAreIgnored) {
  signIn("keeper", {"CHKASS02"}, dept_["B"]);
  EXPECT_EQ(get("/Assets/MulAssetsDel.asp", {{"dellist", " " + id("byC") + " "}}).location, kDone);
  EXPECT_FALSE(exists(asset_["byC"]));
}

// The owner row of byAsset holds byB's id in OwnerValue, not in AssetID. Owner rows go by AssetID
// alone, so this one outlives byB.
TEST_F(AssetDelete, OwnerRowsNamingADeletedAssetStay) {
  signIn("boss", {"CHKASS01"});
  get("/Assets/MulAssetsDel.asp", {{"dellist", id("byB")}});
  EXPECT_EQ(owners("byAsset"), 1);
  EXPECT_FALSE(exists(asset_["byB"]));
}

TEST_F(AssetDelete, WithoutARightOrAListNothingHappens) {
  signIn("nobody");
  session().set("CurrentURL", "before.asp");
  const Reply none = get("/Assets/MulAssetsDel.asp", {{"dellist", id("byB")}});
  EXPECT_EQ(none.body, "");
  EXPECT_FALSE(none.location);
  signIn("keeper", {"CHKASS02"}, dept_["B"]);
  const Reply empty = get("/Assets/MulAssetsDel.asp", {{"dellist", ""}});
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(empty.location);
  EXPECT_EQ(session().get("CurrentURL").toText(), "before.asp");
  EXPECT_TRUE(exists(asset_["byB"]));
}

// The trigger's condition 1 = 1 holds for every row, so any DELETE on Assets fails. Both owner
// rows must still be there afterwards, whichever table the page empties first.
TEST_F(AssetDelete, AFailureInsideDeletesNothing) {
  for (const std::string& sql : testkit::refusingTrigger(db().engine(), "Assets", "DELETE", "1 = 1")) exec(sql);
  signIn("boss", {"CHKASS01"});
  session().set("CurrentURL", "before.asp");
  const Reply r = get("/Assets/MulAssetsDel.asp", {{"dellist", id("byA") + "*" + id("byB")}});
  EXPECT_THAT(r.body, HasSubstr("Routine : PQAssmulassetsdel.I_init"));
  EXPECT_FALSE(r.location);
  EXPECT_EQ(owners("byA"), 1);
  EXPECT_EQ(owners("byB"), 1);
  EXPECT_EQ(session().get("CurrentURL").toText(), "before.asp");
}

// The list is escaped for where it lands: as HTML in the form field, percent-encoded in the
// refresh address. Left raw there, the & in 12*15&x=1 would end dellist and start a parameter x.
TEST_F(AssetDelete, ConfirmAndWaitCarryTheListEncoded) {
  newSession();  // neither page needs a sign-in
  const std::string confirm = get("/Assets/DelMulAssets.asp", {{"dellist", "12*\"<x>"}}).body;
  EXPECT_THAT(confirm, HasSubstr("您确信要删除选择资产吗？"));
  EXPECT_THAT(confirm, HasSubstr("删除资产，同时会删除以下级联信息："));
  EXPECT_THAT(confirm, HasSubstr("<li>该资产所有所属信息。</li>"));
  EXPECT_THAT(confirm, HasSubstr("action=\"DelMulAssetsWait.asp\""));
  EXPECT_THAT(confirm, HasSubstr("name=\"dellist\" value=\"12*&quot;&lt;x&gt;\""));
  EXPECT_THAT(confirm, HasSubstr("href=\"../style.css\""));
  const std::string wait = post("/Assets/DelMulAssetsWait.asp", {{"dellist", "12*15&x=1"}}).body;
  EXPECT_THAT(wait, HasSubstr("content=\"0;url=MulAssetsDel.asp?dellist=12%2A15%26x%3D1\""));
  EXPECT_THAT(wait, HasSubstr("系统正在删除，请稍候... "));
}

}  // namespace
}  // namespace lumora::assets
