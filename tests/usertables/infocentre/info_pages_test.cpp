// The information-centre list and the record detail: the table's right,
// the search carried as data, the grid, and the detail of every kind with
// the record-level rule of the list that offers it.
#include <gmock/gmock.h>

#include "tests/usertables/support/usertables_fixture.h"

namespace lumora::usertables {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::kSchemaRights;
using testkit::Fields;
using testkit::Reply;

class InfoPages : public testing::UserTablesTest {
 protected:
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    info_ = makeTable("I", "通讯<录>");
    addField("I", key(), "姓名", "字符型", {{"zdcd", "20"}});
    addField("I", key(), "城市", "下拉列表型", {{"xllbz", "北京&上海"}});
    addField("I", key(), "照片", "图片型");
    addField("I", key(), "备忘", "备注型", {{"LBZSFXS", ""}});
    signIn("li", {"CHKINF" + key()});
    for (const char* n : {"张三", "李四", "50%"})
      exec("INSERT INTO " + table() + " (PQ姓名, PQ城市) VALUES (?, '北京&上海')", {n});
  }
  std::string key() const { return std::to_string(info_); }
  std::string table() const { return "OA_Lumora_" + key(); }
  Reply list(Fields f = {}) {
    f.emplace_back("TableType", "I");
    f.emplace_back("CurrentUsrID", key());
    return post("/Usr_infocust.asp", f);
  }
  long long info_ = 0;
};

TEST_F(InfoPages, ListNeedsTheTablesRight) {
  signIn("wang");
  EXPECT_EQ(list().body, "");
  EXPECT_EQ(get("/Usr_infocust.asp", {{"TableType", "I"}, {"CurrentUsrID", "99"}}).body, "");
  EXPECT_EQ(get("/Usr_infocust.asp", {{"TableType", "I"}, {"CurrentUsrID", "1 OR 1=1"}}).body, "");
  EXPECT_EQ(get("/Usr_infocust.asp").body, "");
}

TEST_F(InfoPages, ListShowsTheGridAndSearchesOneFieldAtATime) {
  Reply r = list();
  EXPECT_THAT(r.body, HasSubstr("<img src=\"images/arrow1.gif\">通讯&lt;录&gt;"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;张三</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;北京&amp;上海</td>"));  // list values keep their "&"
  EXPECT_THAT(r.body, Not(HasSubstr("<font color=\"#ff6000\">备忘</font>")));  // not marked for lists
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">姓名</font>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"姓名\">姓名</option>"));
  EXPECT_THAT(r.body, Not(HasSubstr("<option value=\"照片\">")));
  EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  EXPECT_THAT(r.body, HasSubstr("id=\"BtnKBAdd\""));
  EXPECT_EQ(session().get("CurrentURL").toText(), "Usr_infocust.asp?CurrentUsrID=" + key() + "&TableType=I");

  r = list({{"kind", "姓名"}, {"keyword", "%"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;50%</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("&nbsp;张三</td>")));
  r = list({{"kind", "姓名 = 1 OR 1"}, {"keyword", "x"}});  // a field that is none of the table's
  EXPECT_THAT(r.body, HasSubstr("&nbsp;张三</td>"));
  r = list({{"kind", "姓名"}, {"keyword", "无此人"}});
  EXPECT_THAT(r.body, HasSubstr("没有您要查找的记录"));
}

TEST_F(InfoPages, DetailShowsEachKindByItsFields) {
  Reply r = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", key()}, {"TableType", "I"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;信息查看</font>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">通讯&lt;录&gt;</font>"));
  EXPECT_THAT(r.body, HasSubstr("<font size=\"2\">城市：</font></td><td>北京，上海</td>"));
  EXPECT_THAT(r.body, HasSubstr("value=\" 关闭 \""));
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", key()}, {"TableType", "I"}, {"elehide", "true"}}).body,
              Not(HasSubstr("打印")));
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "9"}, {"CurrentUsrID", key()}, {"TableType", "I"}}).body, HasSubstr(" Error "));
  EXPECT_EQ(get("/Usr_InfoDetail.asp").body.find("Error"), std::string::npos);

  exec("UPDATE ZQ_UserInfor SET TureName = '李<四>' WHERE UserName = 'li'");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason, Persons) VALUES ('li', 0, 'a\rb', 4)");
  r = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}});
  EXPECT_THAT(r.body, HasSubstr("用车申请单编号：SQ:1"));
  EXPECT_THAT(r.body, HasSubstr("李&lt;四&gt;【li】"));
  EXPECT_THAT(r.body, HasSubstr("4位"));
  EXPECT_THAT(r.body, HasSubstr("a<br>b"));
}

TEST_F(InfoPages, DetailOpensOnlyByTheRuleOfItsList) {
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('li', 0, '私事')");
  exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord) VALUES ('kh1', '客', 'hash')");
  exec("INSERT INTO Assets (TagTitle) VALUES ('ZC')");
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', '9')");
  signIn("wang");
  EXPECT_EQ(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}}).body.find("私事"),
            std::string::npos);
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "kh1"}, {"CurrentUsrID", "ZQ_Customer"}, {"TableType", "C"}}).body,
              HasSubstr("对不起，您不能查看该记录。"));
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "Assets"}, {"TableType", "S"}}).body,
              HasSubstr("对不起，您不能查看该记录。"));
  signIn("desk", {"CHKCAR03", "CHKQAA02", "CHKASS01"});
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}}).body, HasSubstr("私事"));
  const Reply c = get("/Usr_InfoDetail.asp", {{"id", "kh1"}, {"CurrentUsrID", "ZQ_Customer"}, {"TableType", "C"}});
  EXPECT_THAT(c.body, HasSubstr("客户详细资料"));
  EXPECT_THAT(c.body, Not(HasSubstr("hash")));
  const Reply s = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "Assets"}, {"TableType", "S"}});
  EXPECT_THAT(s.body, HasSubstr("资产所有者（部门）："));
  EXPECT_THAT(s.body, HasSubstr("资产使用情况："));
}

}  // namespace
}  // namespace lumora::usertables
