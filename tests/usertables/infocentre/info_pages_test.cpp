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

// Builds an information table with a text, a list, a picture and a memo field and three rows, then
// reads it as li. list() posts to the list page, while the detail tests request their page
// directly. Some tests add applications, customers or assets by SQL, since the detail page serves
// those kinds too.
class InfoPages : public testing::UserTablesTest {
 protected:
  // Fields are added while the administrator is signed in, and the rows only afterwards, because
  // addField creates the PQ columns they fill. "50%" is there for the search on a wildcard
  // character, and the brackets in the table name test escaping.
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    info_ = makeTable("I", "通讯<录>");
    addField("I", key(), "姓名", "字符型", {{"zdcd", "20"}});
    addField("I", key(), "城市", "下拉列表型", {{"xllbz", "北京&上海"}});
    addField("I", key(), "照片", "图片型");
    // An empty LBZSFXS takes the memo out of the list's columns.
    addField("I", key(), "备忘", "备注型", {{"LBZSFXS", ""}});
    signIn("li", {"CHKINF" + key()});
    for (const char* n : {"张三", "李四", "50%"})
      exec("INSERT INTO " + table() + " (PQ姓名, PQ城市) VALUES (?, '北京&上海')", {n});
  }
  std::string key() const { return std::to_string(info_); }
  std::string table() const { return "OA_Lumora_" + key(); }
  // Adds the kind and table to what the test posts, so an empty call shows the unfiltered first
  // page.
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
  // A table that doesn't exist and a key that is no number get the same blank page as a missing
  // right, so the reply doesn't tell them apart.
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
  // Pictures can't be searched, so the field isn't offered as a search choice.
  EXPECT_THAT(r.body, Not(HasSubstr("<option value=\"照片\">")));
  EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  EXPECT_THAT(r.body, HasSubstr("id=\"BtnKBAdd\""));
  EXPECT_EQ(session().get("CurrentURL").toText(), "Usr_infocust.asp?CurrentUsrID=" + key() + "&TableType=I");

  // The percent sign is searched for literally. Taken as a wildcard, it would match all three
  // names, and 张三 would show up.
  r = list({{"kind", "姓名"}, {"keyword", "%"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;50%</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("&nbsp;张三</td>")));
  // kind is compared with the table's own field names. A text that matches none drops the search
  // and the full list appears.
  r = list({{"kind", "姓名 = 1 OR 1"}, {"keyword", "x"}});  // a field that is none of the table's
  EXPECT_THAT(r.body, HasSubstr("&nbsp;张三</td>"));
  r = list({{"kind", "姓名"}, {"keyword", "无此人"}});
  EXPECT_THAT(r.body, HasSubstr("没有您要查找的记录"));
}

TEST_F(InfoPages, DetailShowsEachKindByItsFields) {
  Reply r = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", key()}, {"TableType", "I"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;信息查看</font>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"#ff6000\">通讯&lt;录&gt;</font>"));
  // The detail joins several choices with "，", where the list keeps the stored "&".
  EXPECT_THAT(r.body, HasSubstr("<font size=\"2\">城市：</font></td><td>北京，上海</td>"));
  EXPECT_THAT(r.body, HasSubstr("value=\" 关闭 \""));
  // elehide=true leaves the print button out.
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", key()}, {"TableType", "I"}, {"elehide", "true"}}).body,
              Not(HasSubstr("打印")));
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "9"}, {"CurrentUsrID", key()}, {"TableType", "I"}}).body, HasSubstr(" Error "));
  // Without any parameters the page must not report an error, unlike a key that has no record.
  EXPECT_EQ(get("/Usr_InfoDetail.asp").body.find("Error"), std::string::npos);

  exec("UPDATE ZQ_UserInfor SET TureName = '李<四>' WHERE UserName = 'li'");
  // The reason holds a bare carriage return, which the detail has to turn into <br>.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason, Persons) VALUES ('li', 0, 'a\rb', 4)");
  r = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}});
  EXPECT_THAT(r.body, HasSubstr("用车申请单编号：SQ:1"));
  // The applicant appears as the escaped TureName followed by the account in 【】.
  EXPECT_THAT(r.body, HasSubstr("李&lt;四&gt;【li】"));
  EXPECT_THAT(r.body, HasSubstr("4位"));
  EXPECT_THAT(r.body, HasSubstr("a<br>b"));
}

TEST_F(InfoPages, DetailOpensOnlyByTheRuleOfItsList) {
  // One record for each rule: an application of li's, a customer, and an asset assigned to
  // department 9. wang is neither the applicant nor holds a right for any of them.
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
  // Each right opens one of the three: CHKCAR03 the application, CHKQAA02 the customer and
  // CHKASS01 the asset, whatever its department.
  signIn("desk", {"CHKCAR03", "CHKQAA02", "CHKASS01"});
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}}).body, HasSubstr("私事"));
  const Reply c = get("/Usr_InfoDetail.asp", {{"id", "kh1"}, {"CurrentUsrID", "ZQ_Customer"}, {"TableType", "C"}});
  EXPECT_THAT(c.body, HasSubstr("客户详细资料"));
  // Even with the right to view the customer, the stored password text stays off the page.
  EXPECT_THAT(c.body, Not(HasSubstr("hash")));
  const Reply s = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "Assets"}, {"TableType", "S"}});
  EXPECT_THAT(s.body, HasSubstr("资产所有者（部门）："));
  EXPECT_THAT(s.body, HasSubstr("资产使用情况："));
}

}  // namespace
}  // namespace lumora::usertables

namespace lumora::usertables {
namespace {

// Starts from the plain fixture, as these kinds need none of the information table that InfoPages
// sets up.
class DetailKinds : public testing::UserTablesTest {};

// Application forms and room bookings: the names their lists give them,
// their fields by type, and who opens them.
TEST_F(DetailKinds, FormRowsAndRoomBookings) {
  signIn("admin", testing::kSchemaRights);
  const long long form = makeTable("A", "请假单");
  // With XDTP on, the picture is shown at the defined size, here 120 by 90.
  addField("A", std::to_string(form), "照片", "图片型", {{"XDTP", "on"}, {"tpxwidth", "120"}, {"tpxheight", "90"}});
  addField("A", std::to_string(form), "网址", "下载导航型", {{"zdcd", "100"}});
  addField("A", std::to_string(form), "说明", "备注型");
  const std::string t = "OA_Lumora_" + std::to_string(form);
  // A link field stores address and label in one text, split at "+++": "files/a.doc+++说明书" becomes
  // a link to files/a.doc reading 说明书.
  exec("INSERT INTO " + t + " (UserName, WorkStag, PQ照片, PQ网址, PQ说明) VALUES ('li', 0, ?, ?, ?)",
       {Value::bytes(Bytes("GIF89a", 6)), "files/a.doc+++说明书", "<b>粗</b>"});
  // The row was inserted directly, so the waiting counts have to be rebuilt to agree with the
  // table again.
  runtime::waiting::rebuild(db());
  // li holds no right here and can open the record only as its applicant.
  signIn("li");
  const testkit::Reply a = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", std::to_string(form)}, {"TableType", "A"}});
  EXPECT_THAT(a.body, HasSubstr("<font color=\"#ff6000\">请假单</font>"));
  EXPECT_THAT(a.body, HasSubstr("alt=\"如果您看不到该图片,请您点击下面的刷新按钮.\" width=\"120\" height=\"90\"><br>"));
  EXPECT_THAT(a.body, HasSubstr("<a href=\"files/a.doc\" target=\"_blank\">说明书</a>"));
  // The memo's tags are escaped, so they show as text instead of taking effect.
  EXPECT_THAT(a.body, HasSubstr("<tr height=\"21\"><td bgcolor=\"#f2f8ff\" nowrap><font size=\"2\">说明：</font></td>"
                                "<td><font size=\"2\">&lt;b&gt;粗&lt;/b&gt;</font></td></tr>"));
  signIn("wang");
  EXPECT_THAT(get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", std::to_string(form)}, {"TableType", "A"}}).body,
              HasSubstr("对不起，您不能查看该记录。"));

  // wang is still signed in, neither the applicant nor a holder of any right, and yet the room
  // booking opens, unlike the form record just refused.
  exec("INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, ApplyReason, Sdate) VALUES ('li', 0, '例会', '2026-1-6 9:00')");
  const testkit::Reply m = get("/Usr_InfoDetail.asp", {{"id", "1"}, {"CurrentUsrID", "-2"}, {"TableType", "MeetingRoom"}});
  EXPECT_THAT(m.body, HasSubstr("会议室申请单编号：SQ-H1"));
  EXPECT_THAT(m.body, HasSubstr("<font color=\"#ff6000\">会议室申请</font>"));
  EXPECT_THAT(m.body, HasSubstr("例会"));
  // The passenger count belongs to vehicle applications and mustn't appear on a booking.
  EXPECT_THAT(m.body, Not(HasSubstr("乘车人数")));
}

}  // namespace
}  // namespace lumora::usertables
