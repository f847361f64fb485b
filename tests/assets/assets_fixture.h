// The asset tests' organisation: departments A ⊃ B ⊃ C, D apart and the
// loop E ⇄ F; users of every account state; assets owned by users, by
// departments, by another asset and by nobody.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>

#include "testkit/page_test.h"

namespace lumora::assets::testing {

// Fills the database before each test and keeps the generated row ids in two maps under short
// keys, so tests name rows without knowing their ids. SetUp inserts departments first, then users,
// then assets, because later rows refer to the ids of earlier ones. The remaining helpers read the
// state back, either straight from the tables or through the asset list page as the signed-in user
// sees it.
class AssetsTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    dept_["A"] = department("总部", 0, 1);
    dept_["B"] = department("分部", dept_["A"], 2);
    dept_["C"] = department("小组", dept_["B"], 3);
    dept_["D"] = department("外地", 0, 4);
    dept_["E"] = department("环一", 0, 5);
    dept_["F"] = department("环二", dept_["E"], 6);
    // The loop is closed by an update, since F's id does not exist yet when E is inserted.
    exec("UPDATE ZQ_Department SET ParentID = ? WHERE DepartMentID = ?", {dept_["F"], dept_["E"]});
    addUser("ua", "p", "1", "", dept_["A"], "甲一");
    addUser("ub", "p", "2", "", dept_["B"], "乙\"<二>");
    addUser("uc", "p", "1", "", dept_["C"], "丙三");
    addUser("ud", "p", "1", "", dept_["D"], "丁四");
    addUser("ue", "p", "1", "", dept_["E"], "戊五");
    addUser("applicant", "p", "0", "", dept_["B"], "申请人");
    addUser("gone", "p", "3", "", dept_["B"], "离职");
    addUser("zero", "p", "1", "", 0, "零号");
    asset_["byA"] = asset("ZC-A", "1", "ua");
    asset_["byB"] = asset("ZC-B", "1", "ub");
    asset_["byC"] = asset("ZC-C", "1", "uc");
    asset_["byD"] = asset("ZC-D", "1", "ud");
    asset_["deptB"] = asset("ZC-DB", "2", std::to_string(dept_["B"]));
    asset_["deptD"] = asset("ZC-DD", "2", std::to_string(dept_["D"]));
    // Needs byB's id, so it must come after that asset.
    asset_["byAsset"] = asset("ZC-AS", "3", std::to_string(asset_["byB"]));
    asset_["nobody"] = asset("ZC-NO", "", "");
    asset_["byZero"] = asset("ZC-ZERO", "1", "zero");
  }
  long long department(const std::string& name, long long parent, int order) {
    exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES (?, ?, ?)", {name, parent, order});
    return db().lastInsertId("ZQ_Department").toInt64();
  }
  // The kind decides how the owner is read: an account for 1, a department id for 2, an asset id
  // for 3. An empty kind writes no owner row at all.
  long long asset(const std::string& tag, const std::string& kind, const std::string& owner) {
    exec("INSERT INTO Assets (TagTitle, Name) VALUES (?, ?)", {tag, tag});
    const long long id = db().lastInsertId("Assets").toInt64();
    if (!kind.empty())
      exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (?, ?, ?)", {id, kind, owner});
    return id;
  }
  // The tags of the assets the asset list shows the signed-in user.
  std::set<std::string> listed() {
    const std::string body =
        post("/Usr_searchcust.asp", {{"TableType", "S"}, {"CurrentUsrID", "Assets"}}, {{"action", "dosearch"}}).body;
    std::set<std::string> tags;
    // Deleted assets keep their entry in asset_, hence the exists check before the tag is read.
    // Matching up to the closing cell tag keeps ZC-D from being found inside ZC-DB or ZC-DD.
    for (const auto& [name, id] : asset_)
      if (exists(id) && body.find("<td>&nbsp;" + tag(id) + "</td>") != std::string::npos) tags.insert(tag(id));
    return tags;
  }
  std::string tag(long long id) { return scalar("SELECT TagTitle FROM Assets WHERE OAID = ?", {id}).toText(); }
  bool exists(long long id) { return !scalar("SELECT OAID FROM Assets WHERE OAID = ?", {id}).isEmpty(); }
  std::set<std::string> remaining() {
    std::set<std::string> tags;
    for (const db::Row& row : query("SELECT TagTitle FROM Assets")) tags.insert(row["TagTitle"].toText());
    return tags;
  }
  // Ids by test key, set in SetUp and not cleared when a page deletes the row.
  std::map<std::string, long long> dept_, asset_;
};

}  // namespace lumora::assets::testing
