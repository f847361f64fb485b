// The deletes that take requests with them: a request type with its
// sub-types, and chosen customers. Each runs in one transaction and leaves
// exactly the rows and files that do not belong to what it deletes: other
// types' and customers' requests, official documents that share owner keys,
// staff accounts named like a customer.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::box;
using testkit::Reply;

// Seeds one small set of types, customers and requests before each test, sends a delete page its
// request, then compares what is left in the tables and on disk. The types form a chain T, T1, T2
// beside a lone U, and the requests are spread so that the deletes hit different sets: T takes R1
// and R3, cust1 takes R1, cust2 takes R2 and R3. left() folds the surviving rows into one text, so
// a single comparison catches a row too many as well as a row too few, while stored and onDisk
// look at the files.
class Cascades : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    // The type delete is content with CHKQAA09; a user who holds that one alone is turned away
    // from the customer delete, as a later test shows.
    signIn("keeper", {"CHKQAA09", "CHKQAA11"});
    t_ = type("T");
    // Each type needs its parent's key, so the chain is built from the top down.
    t1_ = type("T1", t_);
    t2_ = type("T2", t1_);
    u_ = type("U");
    customer("cust1");
    customer("cust2");
    // This staff account and the password row below carry the name of customer cust2, so a delete
    // by name that reaches too far would show.
    addUser("cust2", "pw", "1", "", 1, "同名职员");
    exec("INSERT INTO ZQ_LosePassword (UserName, SourceFrom) VALUES ('cust2', '1')");
    // R1 hangs one level below T and R3 two levels below, so a delete that stops at the direct
    // children of T would leave R3.
    filed("R1", t1_, "cust1", "r1");
    filed("R2", u_, "cust2", "r2");
    filed("R3", t2_, "cust2", "r3");
    // An official document whose keys are those of R1 and its record.
    // Serials count across both modules.
    attachment(key("R1"), "S", 9, "od_s", "OD");
    // key and recordOf read rows that filed has stored, so these attachments have to come after
    // R1.
    attachment(recordOf("R1"), "A", 9, "od_a", "OD");
    // K1 points to T1, a type that the delete of T removes, which shows what happens to a
    // reference from outside the requests.
    exec("INSERT INTO QA_Knowledge (QANumber, ReqTypeID, ODSubject) VALUES ('K1', ?, '方案')", {t1_});
  }
  // A request with a point, a record holding two files and two own files.
  void filed(const std::string& number, long long typeKey, const std::string& who, const std::string& files) {
    const long long r = request(number, typeKey, who);
    const long long p = point(number, 1, "a");
    // The record takes the point's key, which fixes the order of the steps here.
    const long long rec = record(number, "a", p);
    // Kind "A" goes with the record's key and kind "S" with the request's key. With files "r1" the
    // four names are r1_a1, r1_a2, r1_s1 and r1_s2.
    attachment(rec, "A", 1, files + "_a1");
    attachment(rec, "A", 2, files + "_a2");
    attachment(r, "S", 1, files + "_s1");
    attachment(r, "S", 2, files + "_s2");
  }
  long long key(const std::string& number) {
    return scalar("SELECT QAID FROM QA_Manage WHERE QANumber = ?", {number}).toInt64();
  }
  // The seed gives each number exactly one record, so the lookup has one row to find.
  long long recordOf(const std::string& number) {
    return scalar("SELECT QAID FROM QA_Accept WHERE QANumber = ?", {number}).toInt64();
  }
  // What is left, as one text: requests, their points, records and attachment rows.
  std::string left() {
    std::string out;
    // The sorting makes the text comparable between calls. Each number brings its own trailing
    // blank, so R2 alone reads "R2 | points 1 records 1 | files ...".
    for (const db::Row& r : query("SELECT QANumber FROM QA_Manage ORDER BY QANumber")) out += r[0].toText() + " ";
    out += "| points " + std::to_string(count("QA_Sequence")) + " records " + std::to_string(count("QA_Accept")) +
           " | files";
    for (const db::Row& r : query("SELECT FileName FROM OA_XingWenAttach ORDER BY FileName")) out += " " + r[0].toText();
    return out;
  }
  // True only when all the names are stored. To prove that files are gone, the tests ask stored
  // name by name, since a false result here means no more than that one is missing.
  bool onDisk(const std::vector<std::string>& names) {
    for (const std::string& n : names)
      if (!stored(n)) return false;
    return true;
  }
  long long t_ = 0, t1_ = 0, t2_ = 0, u_ = 0;
};

TEST_F(Cascades, TypeDeleteTakesItsSubTreeAndTheirRequests) {
  const Reply r = get("/HelpDesk/ReqTypeDel.asp", {{"ReqTypeID", std::to_string(t_)}});
  EXPECT_EQ(r.location, box("../MessageBoxURL.asp", "请求类型删除成功！", "HelpDesk/ReqTypelist.asp"));
  EXPECT_EQ(count("ZQ_ReqType"), 1);
  EXPECT_EQ(count("ZQ_ReqType", "ReqTypeID = ?", {u_}), 1);
  // R2 is filed under U and survives whole. od_a and od_s stay although their owner keys equal
  // those of the deleted R1 and its record.
  EXPECT_EQ(left(), "R2 | points 1 records 1 | files od_a od_s r2_a1 r2_a2 r2_s1 r2_s2");
  EXPECT_FALSE(stored("r1_a1") || stored("r1_a2") || stored("r1_s1") || stored("r3_a1") || stored("r3_s2"));
  EXPECT_TRUE(onDisk({"od_a", "od_s", "r2_a1", "r2_s1"}));
  // Knowledge entries keep their type.
  EXPECT_EQ(scalar("SELECT ReqTypeID FROM QA_Knowledge WHERE QANumber = 'K1'").toInt64(), t1_);
}

TEST_F(Cascades, TypeDeleteActsOnlyOnAKeyThatNamesAType) {
  const std::string before = left();
  // Zero, a negative number, a fraction, letters and nothing: each ends in an empty page without a
  // redirect.
  for (const char* bad : {"0", "-3", "1.5", "abc", ""}) {
    SCOPED_TRACE(bad);
    const Reply r = get("/HelpDesk/ReqTypeDel.asp", {{"ReqTypeID", bad}});
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location.has_value());
  }
  // 999 is a well-formed key that no type has, so the answer is a message and not the empty page.
  const Reply absent = get("/HelpDesk/ReqTypeDel.asp", {{"ReqTypeID", "999"}});
  EXPECT_EQ(absent.location, box("../MessageBoxURL.asp", "对不起，您要删除的请求类型已经不存在。", "HelpDesk/ReqTypelist.asp"));
  // left() does not cover the types, so they are counted apart.
  EXPECT_EQ(count("ZQ_ReqType"), 4);
  EXPECT_EQ(left(), before);
}

TEST_F(Cascades, LeafTypeGoesAlone) {
  // The fifth type, without sub-types or requests; after its delete the four from SetUp remain.
  const long long leaf = type("叶");
  get("/HelpDesk/ReqTypeDel.asp", {{"ReqTypeID", std::to_string(leaf)}});
  EXPECT_EQ(count("ZQ_ReqType"), 4);
  EXPECT_EQ(count("QA_Manage"), 3);
}

TEST_F(Cascades, FailureHalfWayKeepsEveryRowAndFile) {
  const std::string before = left();
  // Makes the delete break at the points, part of the way through the cascade.
  refuseDeletesFrom("QA_Sequence");
  // Both paths run on the same seed: the second pass counts on the first having changed nothing.
  for (const std::string& path : {std::string("/HelpDesk/ReqTypeDel.asp?ReqTypeID=") + std::to_string(t_),
                                  std::string("/HelpDesk/MulCustomerDel.asp?dellist=cust1")}) {
    SCOPED_TRACE(path);
    Request::Init init;
    init.method = "GET";
    init.path = path.substr(0, path.find('?'));
    init.rawQuery = path.substr(path.find('?') + 1);
    const Reply r = send(std::move(init));
    EXPECT_FALSE(r.location.has_value());
    EXPECT_THAT(r.body, HasSubstr(" Error "));
    EXPECT_THAT(r.body, Not(HasSubstr("成功")));
    EXPECT_EQ(left(), before);
    EXPECT_EQ(count("ZQ_ReqType"), 4);
    EXPECT_EQ(count("ZQ_Customer"), 2);
    // A rollback brings back rows but not files, so a file removed before the transaction is
    // through would be missing here.
    EXPECT_TRUE(onDisk({"r1_a1", "r1_a2", "r1_s1", "r1_s2", "r3_a1"}));
  }
}

TEST_F(Cascades, FileAlreadyGoneFromDiskLetsItsRowGoQuietly) {
  // The last argument leaves this row without a file on disk. It is the third attachment of R1's
  // record.
  attachment(recordOf("R1"), "A", 3, "never_stored", "QA", false);
  const Reply r = get("/HelpDesk/ReqTypeDel.asp", {{"ReqTypeID", std::to_string(t1_)}});
  EXPECT_EQ(r.location, box("../MessageBoxURL.asp", "请求类型删除成功！", "HelpDesk/ReqTypelist.asp"));
  // A file that is missing already is no reason for a log line.
  EXPECT_TRUE(r.logLines.empty());
  EXPECT_EQ(count("OA_XingWenAttach", "FileName = 'never_stored'"), 0);
}

TEST_F(Cascades, CustomerDeleteTakesOnlyThatCustomersRequests) {
  const Reply r = get("/HelpDesk/MulCustomerDel.asp", {{"dellist", "cust1"}});
  EXPECT_EQ(r.location, "../MsgSessionURL.asp?msg=" + urlEncode("客户删除成功！"));
  EXPECT_EQ(session().get("CurrentURL").toText(), "Usr_searchcust.asp?CurrentUsrID=ZQ_Customer&TableType=C");
  EXPECT_EQ(count("ZQ_Customer"), 1);
  // Both requests of cust2 stay, though R3 lies in the same type tree as the deleted R1.
  EXPECT_EQ(left(), "R2 R3 | points 2 records 2 | files od_a od_s r2_a1 r2_a2 r2_s1 r2_s2 r3_a1 r3_a2 r3_s1 r3_s2");
  EXPECT_FALSE(stored("r1_a1") || stored("r1_s2"));
  EXPECT_TRUE(onDisk({"od_a", "od_s"}));
}

TEST_F(Cascades, CustomerListsCompareCaseBlindAndSkipEmptyItems) {
  // Split at the stars, the list reads CUST2, empty, cust2, empty: one customer named twice in
  // different case.
  const Reply r = get("/HelpDesk/MulCustomerDel.asp", {{"dellist", "CUST2**cust2*"}});
  EXPECT_EQ(r.location, "../MsgSessionURL.asp?msg=" + urlEncode("客户删除成功！"));
  EXPECT_EQ(count("ZQ_Customer"), 1);
  // R2 and R3 lie under different types and both go, as the customer alone decides here.
  EXPECT_EQ(left(), "R1 | points 1 records 1 | files od_a od_s r1_a1 r1_a2 r1_s1 r1_s2");
  // The staff account of the same name and its password request stay.
  EXPECT_EQ(count("ZQ_UserInfor", "UserName = 'cust2'"), 1);
  EXPECT_EQ(count("ZQ_LosePassword", "UserName = 'cust2'"), 1);
}

TEST_F(Cascades, CustomerDeleteOfNoCustomerOrWithoutRight) {
  const std::string before = left();
  EXPECT_EQ(get("/HelpDesk/MulCustomerDel.asp", {{"dellist", "nobody*"}}).location,
            "../MsgSessionURL.asp?msg=" + urlEncode("对不起，您要删除的客户已经不存在。"));
  EXPECT_EQ(get("/HelpDesk/MulCustomerDel.asp", {{"dellist", ""}}).body, "");
  signIn("clerk", {"CHKQAA09"});
  // cust1 exists, so the empty answer comes from the missing right and not from the name.
  const Reply noRight = get("/HelpDesk/MulCustomerDel.asp", {{"dellist", "cust1"}});
  EXPECT_EQ(noRight.body, "");
  EXPECT_FALSE(noRight.location.has_value());
  EXPECT_EQ(count("ZQ_Customer"), 2);
  EXPECT_EQ(left(), before);
}

TEST_F(Cascades, CustomerPromptAndWaitCarryALongList) {
  std::string list;
  // 400 names make a list of more than 8000 characters, which has to come through both pages
  // uncut.
  for (int i = 0; i < 400; ++i) list += "customer_account_" + std::to_string(i) + "*";
  // The prompt and the wait page answer without a sign-in.
  newSession();
  const Reply prompt = get("/HelpDesk/DelMulCustomer.asp", {{"dellist", list + "a&b"}});
  EXPECT_THAT(prompt.body, HasSubstr("您确信要删除选择客户吗？"));
  EXPECT_THAT(prompt.body, HasSubstr("<li>该客户所有请求处理记录。</li>"));
  EXPECT_THAT(prompt.body, HasSubstr("name=\"dellist\" value=\"" + list + "a&amp;b\""));
  const Reply wait = post("/HelpDesk/DelMulCustomerWait.asp", {{"dellist", list + "a&b"}});
  // The list is encoded for the address first and for the attribute second. Without the first step
  // the ampersand in "a&b" would end the dellist parameter.
  EXPECT_THAT(wait.body, HasSubstr("content=\"0;url=MulCustomerDel.asp?dellist=" + html::attr(urlEncode(list + "a&b")) + "\""));
}

}  // namespace
}  // namespace lumora
