// The asset owner picker and the asset delete over one scope: for each
// session department, the departments and users the picker offers and the
// assets the delete removes agree with what the asset list shows.
#include "tests/assets/assets_fixture.h"

#include "testkit/cases.h"

namespace lumora::assets {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

struct ScopeCase {
  std::string name;
  testkit::Rights rights;
  std::string department;  // a key of the fixture, or a number
  std::vector<std::string> options, notOptions;  // option texts
  std::vector<std::string> users, notUsers;      // accounts
};

class OwnerScope : public testing::AssetsTest, public ::testing::WithParamInterface<ScopeCase> {
 protected:
  long long departmentOf(const std::string& key) {
    const auto it = dept_.find(key);
    return it != dept_.end() ? it->second : std::stoll(key);
  }
};

TEST_P(OwnerScope, PickerListAndDeleteAgree) {
  const ScopeCase& c = GetParam();
  signIn("keeper", c.rights, departmentOf(c.department));
  const std::string picker = get("/AssetPeopleSelect.asp").body;
  EXPECT_THAT(picker, HasSubstr("<option value=\"ALL\">----所有部门----</option>"));
  // Top departments are written by the picker, the ones below by the tree function.
  auto option = [](const std::string& o) { return ">" + o + (o.starts_with("|--") ? "</OPTION>" : "</option>"); };
  for (const std::string& o : c.options) EXPECT_THAT(picker, HasSubstr(option(o))) << o;
  for (const std::string& o : c.notOptions) EXPECT_THAT(picker, Not(HasSubstr(option(o)))) << o;
  for (const std::string& u : c.users) EXPECT_THAT(picker, HasSubstr("[\"" + u + "#")) << u;
  for (const std::string& u : c.notUsers) EXPECT_THAT(picker, Not(HasSubstr("[\"" + u + "#"))) << u;
  EXPECT_THAT(picker, Not(HasSubstr("\"applicant#")));
  EXPECT_THAT(picker, Not(HasSubstr("\"gone#")));

  const std::set<std::string> shown = listed();
  std::string all;
  for (const auto& [name, id] : asset_) all += std::to_string(id) + "*";
  const std::set<std::string> before = remaining();
  get("/Assets/MulAssetsDel.asp", {{"dellist", all}});
  std::set<std::string> deleted;
  const std::set<std::string> after = remaining();
  for (const std::string& t : before)
    if (!after.count(t)) deleted.insert(t);
  EXPECT_EQ(deleted, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, OwnerScope,
    ::testing::Values(
        ScopeCase{"HolderOfAll", {"CHKASS01"}, "D",
                  {"总部", "|--分部", "|--|--小组", "外地"}, {"环一"},
                  {"ua", "ub", "uc", "ud", "ue", "zero"}, {}},
        ScopeCase{"OwnDepartmentAndBelow", {"CHKASS02"}, "B", {"分部", "|--小组"}, {"总部", "外地"},
                  {"ub", "uc"}, {"ua", "ud", "zero"}},
        ScopeCase{"KeyZeroIsNoDepartment", {"CHKASS02"}, "0", {}, {"总部", "分部", "外地"},
                  {"zero"}, {"ua", "ub", "ud"}},
        ScopeCase{"KeyOfNoDepartment", {"CHKASS02"}, "999", {}, {"总部"}, {}, {"ua", "ub", "zero"}},
        ScopeCase{"LoopEnds", {"CHKASS02"}, "E", {"环一", "|--环二"}, {"总部"}, {"ue"}, {"ua"}}),
    [](const auto& info) { return info.param.name; });

class OwnerPicker : public testing::AssetsTest {};

TEST_F(OwnerPicker, ReturnsAccountAndNameAndOffersNoUser) {
  signIn("sa");
  const std::string body = get("/AssetPeopleSelect.asp").body;
  EXPECT_THAT(body, HasSubstr("<title>选择用户</title>"));
  EXPECT_THAT(body, HasSubstr("AddEntry(\"0#0\", \"不选择用户\");"));
  // A name with quotes and angle brackets travels as a JSON string.
  EXPECT_THAT(body, HasSubstr("[\"ub#" + std::to_string(dept_["B"]) + "\",\"乙\\\"\\u003c二\\u003e\"]"));
  EXPECT_THAT(body, HasSubstr("function SaveAndExit()"));
  EXPECT_THAT(body, HasSubstr("id=\"btnCancle\" name=\"btnCancle\" value=\"取消\""));
  newSession();
  EXPECT_THAT(get("/AssetPeopleSelect.asp").body, Not(HasSubstr("SourceUser")));
}

}  // namespace
}  // namespace lumora::assets
