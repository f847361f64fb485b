// The request save: a new request and its number, the duplicate refused
// (also when two saves race), an edit only of an entered request the user
// may change, the values the columns could not take refused, and the files:
// ticks that remove only this request's own rows, new files under serials
// taken in the transaction, and a failed save that leaves every file as it
// was.
#include <gmock/gmock.h>

#include "testkit/page_test.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;

class RequestSave : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("clerk");
    customer("cust");
    type_ = type("硬件");
    exec("INSERT INTO QA_Manage (QAID, QANumber, UserName, ReqTypeID, ODSubject, Author, CurrentStag)"
         " VALUES (12, 'N12', 'cust', ?, '旧', 'clerk', 0), (13, 'N13', 'cust', ?, '别的', 'clerk', 0)",
         {type_, type_});
    attachment(12, "S", 1, "12-S-1.doc");
    attachment(12, "S", 3, "12-S-3.doc");
    attachment(13, "S", 1, "13-S-1.doc");
    // An official document with the same key and a file of its own.
    exec("INSERT INTO OD_Manage (ODID, ODNumber, Author, CurrentStag) VALUES (12, 'D12', 'clerk', 0)");
    attachment(12, "S", 2, "12-S-2.doc", "OD");
  }
  Fields form(const std::string& mode, const std::string& number, const std::string& subject = "打印机卡纸") {
    return {{"AddOrEdit", mode},           {"UserName", "cust"},      {"QANumber", number},
            {"ReqTypeID", std::to_string(type_)}, {"ImpDegree", "A"}, {"ODSubject", subject},
            {"ContentPicture", ""},        {"ODContent", "<p>内容</p>"}};
  }
  // The posted order of a ticked stored file: the tick, its name, its key.
  static void tick(Fields& f, int n, const std::string& file, const Value& key) {
    f.insert(f.end(), {{"DelAttach" + std::to_string(n), "1"}, {"DelFile" + std::to_string(n), file},
                       {"AttachOAID" + std::to_string(n), key.toText()}});
  }
  Value rowKey(const std::string& file) { return scalar("SELECT OAID FROM OA_XingWenAttach WHERE FileName = ?", {file}); }
  std::vector<std::string> files(long long owner) {
    std::vector<std::string> out;
    for (const db::Row& r : query("SELECT SerialNumber, FileName, FileTitle, Module FROM OA_XingWenAttach"
                                  " WHERE XingWenID = ? AND SendOrAccept = 'S' ORDER BY SerialNumber", {owner}))
      out.push_back(r[0].toText() + ":" + r[1].toText() + ":" + r[2].toText() + ":" + r[3].toText());
    return out;
  }
  std::string content(const std::string& name) {
    std::ifstream in(uploadDir_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  long long type_ = 0;
};

TEST_F(RequestSave, NewRequestStartsEnteredAndLeadsToItsFlow) {
  Fields f = form("", "clerk 20260105#1&x", "it's 'x'");
  f.insert(f.end(), {{"AttachTitle1", "甲"}, {"AttachTitle3", "丙"}, {"AttachTitle4", "丁"}});
  const Reply r = postMultipart("/HelpDesk/QA_ManageDo.asp", f,
                                {{"Attach1", "a.doc", "", "one"}, {"Attach3", "b", "", "three"}, {"Attach4", "", "", ""}});
  EXPECT_EQ(r.location, "QA_ManageDoNext.asp?QANumber=" + urlEncode("clerk 20260105#1&x"));
  const db::Recordset rs = query("SELECT QAID, CurrentStag, Author, ODSubject, IsDocument, ODDate FROM QA_Manage"
                                 " WHERE QANumber = ?", {"clerk 20260105#1&x"});
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs["CurrentStag"].toInt64(), 0);
  EXPECT_EQ(rs["Author"].toText(), "clerk");
  EXPECT_EQ(rs["ODSubject"].toText(), "it’s ’x’");
  EXPECT_TRUE(rs["IsDocument"].isBlank());
  const long long key = rs["QAID"].toInt64();
  const std::string k = std::to_string(key);
  // Titles by the numbers of the file fields; a field without data gets no row;
  // a name sent without a point ends in the point.
  EXPECT_THAT(files(key), ElementsAreArray({"1:" + k + "-S-1.doc:甲:QA", "2:" + k + "-S-2.:丙:QA"}));
  EXPECT_EQ(content(k + "-S-1.doc"), "one");
  EXPECT_EQ(content(k + "-S-2."), "three");
}

TEST_F(RequestSave, TakenNumbersAreRefused) {
  struct Case {
    std::string name, mode, number;
  } cases[] = {{"New", "", "N12"}, {"OtherLetterCase", "", "n12"}, {"TrailingBlank", "", "N12 "},
               {"EditSpelledOtherwise", "Edit", "N12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = postMultipart("/HelpDesk/QA_ManageDo.asp", form(c.mode, c.number), {{"Attach1", "a.doc", "", "x"}});
    EXPECT_EQ(r.location, testkit::box("../MessageBoxURL.asp", "对不起，数据库中已经存在相同请求编号的记录！",
                                       "HelpDesk/QA_Manage.asp"));
    EXPECT_EQ(count("QA_Manage"), 2);
    EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Manage WHERE QAID = 12").toText(), "旧");
  }
  EXPECT_EQ(count("OA_XingWenAttach"), 4);
}

TEST_F(RequestSave, TwoAddsOfOneNumberAtOnceStoreOne) {
  sendAtOnce(6, testkit::multipartRequest("/HelpDesk/QA_ManageDo.asp", form("", "RACE"), {}));
  EXPECT_EQ(count("QA_Manage", "QANumber = 'RACE'"), 1);
}

TEST_F(RequestSave, NumbersKeepFiftyCharactersAndNoStar) {
  const std::string sixty = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  postMultipart("/HelpDesk/QA_ManageDo.asp", form("", sixty), {});
  EXPECT_EQ(count("QA_Manage", "QANumber = ?", {sixty.substr(0, 150)}), 1);
  const Reply star = postMultipart("/HelpDesk/QA_ManageDo.asp", form("", "a*b"), {});
  EXPECT_THAT(star.body, HasSubstr("Routine : PQHelqamanagedo.I_init"));
  EXPECT_EQ(count("QA_Manage", "QANumber = 'a*b'"), 0);
}

TEST_F(RequestSave, ValuesTheColumnsCannotTakeAreRefused) {
  struct Case {
    std::string name, field, value;
  } cases[] = {{"TypeNoNumber", "ReqTypeID", "x"}, {"TypeEmpty", "ReqTypeID", ""}, {"TypeGone", "ReqTypeID", "999"},
               {"TypeFraction", "ReqTypeID", "1.5"}, {"LongPriority", "ImpDegree", "AB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f = form("", "BAD-" + c.name);
    for (auto& [k, v] : f)
      if (k == c.field) v = c.value;
    const Reply r = postMultipart("/HelpDesk/QA_ManageDo.asp", f, {{"Attach1", "a.doc", "", "x"}});
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqamanagedo.I_init"));
    EXPECT_FALSE(r.location.has_value());
  }
  EXPECT_EQ(count("QA_Manage"), 2);
  EXPECT_EQ(count("OA_XingWenAttach"), 4);
}

TEST_F(RequestSave, EditRewritesTheEnteredRequest) {
  Fields f = form("edit", "N12", "新主题");
  const Reply r = postMultipart("/HelpDesk/QA_ManageDo.asp", f, {});
  EXPECT_EQ(r.location, "QA_ManageDoNext.asp?QANumber=N12");
  const db::Recordset rs = query("SELECT ODSubject, ImpDegree, Author, CurrentStag FROM QA_Manage WHERE QAID = 12");
  EXPECT_EQ(rs["ODSubject"].toText(), "新主题");
  EXPECT_EQ(rs["ImpDegree"].toText(), "A");
  EXPECT_EQ(rs["CurrentStag"].toInt64(), 0);
  const Reply gone = postMultipart("/HelpDesk/QA_ManageDo.asp", form("edit", "N99"), {});
  EXPECT_EQ(gone.location, testkit::box("../MessageBoxURL.asp", "对不起，您要修改的请求已经不存在。",
                                        "HelpDesk/QA_ManageList.asp"));
  EXPECT_EQ(count("QA_Manage"), 2);
}

TEST_F(RequestSave, TicksRemoveOnlyThisRequestsOwnRows) {
  Fields f = form("edit", "N12");
  tick(f, 1, "13-S-1.doc", rowKey("13-S-1.doc"));  // another request's
  tick(f, 2, "12-S-2.doc", rowKey("12-S-2.doc"));  // the document's
  tick(f, 3, "12-S-1.doc", Value("x"));            // no key
  f.emplace_back("DelAttach4", "1");               // a tick without its fields
  EXPECT_EQ(postMultipart("/HelpDesk/QA_ManageDo.asp", f, {}).location, "QA_ManageDoNext.asp?QANumber=N12");
  EXPECT_EQ(count("OA_XingWenAttach"), 4);
  for (const char* name : {"12-S-1.doc", "12-S-2.doc", "12-S-3.doc", "13-S-1.doc"}) EXPECT_TRUE(stored(name)) << name;
}

TEST_F(RequestSave, TickedFileGoesAndNewFilesTakeTheNextSerials) {
  Fields f = form("edit", "N12");
  // The posted name is not what goes: the row's own name does.
  tick(f, 1, "13-S-1.doc", rowKey("12-S-3.doc"));
  const Reply r = postMultipart("/HelpDesk/QA_ManageDo.asp", f,
                                {{"Attach1", "new.doc", "", "fresh"}, {"Attach2", "more.doc", "", "more"}});
  EXPECT_EQ(r.location, "QA_ManageDoNext.asp?QANumber=N12");
  // Serials count across both modules: the document's file holds 2.
  EXPECT_THAT(files(12), ElementsAreArray({"1:12-S-1.doc:附件:QA", "2:12-S-2.doc:附件:OD", "3:12-S-3.doc::QA",
                                           "4:12-S-4.doc::QA"}));
  // The freed name taken again keeps the new file.
  EXPECT_EQ(content("12-S-3.doc"), "fresh");
  EXPECT_EQ(content("12-S-4.doc"), "more");
  EXPECT_TRUE(stored("13-S-1.doc"));
}

TEST_F(RequestSave, FailedSaveLeavesEveryFileAsItWas) {
  refuseOn("OA_XingWenAttach", "INSERT");
  Fields f = form("edit", "N12", "改");
  tick(f, 1, "12-S-3.doc", rowKey("12-S-3.doc"));
  const Reply r = postMultipart("/HelpDesk/QA_ManageDo.asp", f, {{"Attach1", "new.doc", "", "fresh"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_FALSE(r.location.has_value());
  EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Manage WHERE QAID = 12").toText(), "旧");
  EXPECT_EQ(count("OA_XingWenAttach"), 4);
  EXPECT_EQ(content("12-S-3.doc"), "x");
  std::size_t inFolder = 0;
  for (const auto& e : std::filesystem::directory_iterator(uploadDir_)) inFolder += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(inFolder, 4u);  // no new file, staged or stored
}

}  // namespace
}  // namespace lumora
