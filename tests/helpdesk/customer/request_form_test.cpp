// The customer's request form and its save: the new request's number, the
// edit only of his own request before its flow starts, the number rule of
// a new request, the files of his request only, the portal's file limit,
// the pictures of his content tied to the request, and the hand-over to
// the flow start with the default template.
#include <gmock/gmock.h>

#include <fstream>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::box;
using testkit::Fields;
using testkit::FilePart;
using testkit::PrintTo;
using testkit::Reply;

// Opens the customer's request form and posts its save, then compares the redirect, the rows and
// the stored files. SetUp prepares one request the customer may edit and three he may not: one
// already started, one a clerk entered for him and one of another customer. The parameterized
// suites run the form and the save against these, and the single tests cover new requests,
// attachments, flow templates and pictures. The customer is taken from the session key
// CurrentCustomer, so a test signs him out by emptying it.
const std::string kForm = "/HelpDesk/HomeQA_Manage.asp";
const std::string kSave = "/HelpDesk/HomeQA_ManageDo.asp";
// A new number is the account name, a dash and fourteen digits. The form has to offer exactly this
// value, so the tests depend on its digits being the same on each run.
const std::string kNewNumber = "kehu01-20260105080309";

class CustomerForm : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    customer("kehu01");
    customer("kehu02");
    // The last argument is the sort order: 软件 with 1 has to be listed before 硬件 with 2, although
    // it is created later.
    parent_ = type("硬件", 0, 2);
    child_ = type("打印机", parent_);
    other_ = type("软件", 0, 1);
    own_ = request("kehu01-1", child_, "kehu01", "kehu01", 0);
    // The quotes in the subject test the escaping inside the value attribute, and degree B differs
    // from the C a new form preselects, so a form that ignored the row would be noticed.
    exec("UPDATE QA_Manage SET ODSubject = ?, ImpDegree = 'B' WHERE QAID = ?", {"说\"明\"", own_});
    // The files are inserted as 3, 1, 2 on purpose: a page that listed them in insertion order
    // instead of by serial number would fail.
    attachment(own_, "S", 3, std::to_string(own_) + "-S-3.doc", "QA", true, "丙");
    attachment(own_, "S", 1, std::to_string(own_) + "-S-1.doc", "QA", true, "甲");
    attachment(own_, "S", 2, std::to_string(own_) + "-S-2.doc", "QA", true, "乙");
    started_ = request("kehu01-2", child_, "kehu01", "kehu01", 7);
    // The request is for kehu01 but its author is the clerk. Ownership goes by the author, so the
    // customer may not edit it.
    staffEntered_ = request("kehu01-3", child_, "kehu01", "clerk", 0);
    others_ = request("kehu02-1", child_, "kehu02", "kehu02", 0);
    model_ = flowTemplate("默认", "1", 2);
    session().set("CurrentCustomer", "kehu01");
  }
  // The posted UserName is deliberately another customer's, to prove that the save ignores it.
  // Keep the order of the fields: the picture test replaces the content by its position, index 7.
  Fields form(const std::string& mode, const std::string& number) {
    return {{"AddOrEdit", mode},
            {"UserName", "kehu02"},
            {"QANumber", number},
            {"ReqTypeID", std::to_string(child_)},
            {"ImpDegree", "A"},
            {"ODSubject", "it's"},
            {"ContentPicture", ""},
            {"ODContent", "<p>新内容</p>"}};
  }
  // Returns the request's own files as serial:file name:title, sorted by serial, so that one
  // ElementsAre checks numbering, naming and titles together. Files of other modules or of the A
  // kind are left out.
  std::vector<std::string> files(long long owner) {
    std::vector<std::string> out;
    for (const db::Row& r : query("SELECT SerialNumber, FileName, FileTitle FROM OA_XingWenAttach"
                                  " WHERE XingWenID = ? AND SendOrAccept = 'S' AND Module = 'QA' ORDER BY SerialNumber",
                                  {owner}))
      out.push_back(r[0].toText() + ":" + r[1].toText() + ":" + r[2].toText());
    return out;
  }
  long long parent_ = 0, child_ = 0, other_ = 0, own_ = 0, started_ = 0, staffEntered_ = 0, others_ = 0, model_ = 0;
};

const std::string kSignIn =
    "../messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp";

TEST_F(CustomerForm, WithoutACustomerOnlyTheSignInBox) {
  session().set("CurrentCustomer", "");
  const Reply r = get(kForm);
  EXPECT_EQ(r.location, kSignIn);
  EXPECT_EQ(r.body, "");
}

TEST_F(CustomerForm, ANewRequestOffersHisNumberAndStartsEmpty) {
  get(kForm, {{"AddOrEdit", "edit"}, {"QAID", std::to_string(own_)}});
  // The mode says Edit but no QAID is sent, and that has to open an empty new form. The call
  // before it loads a request into the same session, so leftover editor content would show up in
  // the MyEditContent check.
  const Reply r = get(kForm, {{"AddOrEdit", "Edit"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&nbsp;新建服务请求</font>"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"UserName\" value=\"kehu01\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"QANumber\" readonly size=\"30\" class=\"longtext\" value=\"" + kNewNumber + "\""));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" name=\"ImpDegree\" value=\"C\" checked>一般"));
  EXPECT_THAT(r.body, HasSubstr("action=\"HomeQA_ManageDo.asp\" enctype=\"multipart/form-data\" onsubmit=\"return check()\""));
  EXPECT_THAT(r.body, Not(HasSubstr("DelAttach")));
  EXPECT_THAT(r.body, Not(HasSubstr("<OPTION selected")));
  // The editing frame never shows the content of an earlier form.
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  // The types: top level by order, each followed by its own subtree.
  const std::size_t soft = r.body.find("软件"), hard = r.body.find("硬件"), printer = r.body.find("|--打印机");
  // npos is the largest size_t, so a missing entry would satisfy the LT checks below; this
  // assertion has to come first.
  ASSERT_NE(printer, std::string::npos);
  EXPECT_LT(soft, hard);
  EXPECT_LT(hard, printer);
}

TEST_F(CustomerForm, HisOwnRequestOpensWithItsValuesAndFiles) {
  // The event handler and the script element are there to be stripped on the way to the editor, as
  // the last two checks require.
  exec("UPDATE QA_Manage SET ODContent = ? WHERE QAID = ?", {"<p onclick=\"x()\">旧</p><script>x()</script>", own_});
  const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"QAID", std::to_string(own_)}});
  EXPECT_THAT(r.body, HasSubstr("修改服务请求"));
  EXPECT_THAT(r.body, HasSubstr("value=\"kehu01-1\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"说&quot;明&quot;\""));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" name=\"ImpDegree\" value=\"B\" checked>"));
  EXPECT_THAT(r.body, HasSubstr("<OPTION selected value=" + std::to_string(child_) + ">|--打印机"));
  const std::size_t one = r.body.find("id=\"DelAttach1\""), two = r.body.find("id=\"DelAttach2\""),
                    three = r.body.find("id=\"DelAttach3\"");
  ASSERT_NE(three, std::string::npos);
  EXPECT_LT(r.body.find("甲"), r.body.find("乙"));
  EXPECT_LT(one, two);
  // The 300 characters from the second delete box on confine the check to that row, so a match in
  // another file's row cannot satisfy it.
  EXPECT_THAT(r.body.substr(two, 300), HasSubstr("删除附件2<input type=\"hidden\" name=\"DelFile2\" id=\"DelFile2\" value=\"" +
                                                  std::to_string(own_) + "-S-2.doc\"><input type=\"hidden\" name=\"AttachOAID2\""));
  // The editor gets the stored text through the sanitizer.
  EXPECT_THAT(session().get("MyEditContent").toText(), Not(HasSubstr("script")));
  EXPECT_THAT(session().get("MyEditContent").toText(), Not(HasSubstr("onclick")));
}

// qaid is either a symbolic name that key() resolves or a literal sent as it stands, such as 999.
struct RefusedEdit {
  std::string name, qaid;
  std::string message;  // "" for the standard error report
};
class CustomerFormRefusals : public CustomerForm, public ::testing::WithParamInterface<RefusedEdit> {
 protected:
  // Parameters are built before SetUp has run, when no row keys exist yet. The cases therefore
  // carry names, which are turned into keys inside the test.
  std::string key(const std::string& which) {
    if (which == "started") return std::to_string(started_);
    if (which == "staffEntered") return std::to_string(staffEntered_);
    if (which == "others") return std::to_string(others_);
    return which;
  }
};

TEST_P(CustomerFormRefusals, OnlyHisOwnBeforeTheStart) {
  const RefusedEdit& c = GetParam();
  const Reply r = get(kForm, {{"AddOrEdit", "edit"}, {"QAID", key(c.qaid)}});
  if (c.message.empty()) {
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelhomeqamanage.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("form1")));
    return;
  }
  EXPECT_EQ(r.location, box("../MessageBoxURL.asp", c.message, "HelpDesk/HomeQA_ManageList.asp"));
}

// A request entered by staff, one of another customer and a missing one share the same message, so
// the answer does not tell whether the key exists. Only his own started request gets a different
// text.
INSTANTIATE_TEST_SUITE_P(Customer, CustomerFormRefusals, ::testing::Values(
    RefusedEdit{"Started", "started", "对不起，该请求已经不能修改。"},
    RefusedEdit{"StaffEnteredForHim", "staffEntered", "对不起，您要修改的请求已经不存在。"},
    RefusedEdit{"AnotherCustomers", "others", "对不起，您要修改的请求已经不存在。"},
    RefusedEdit{"Gone", "999", "对不起，您要修改的请求已经不存在。"},
    RefusedEdit{"NotANumber", "1 OR 1=1", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(CustomerForm, ANewRequestIsHisAndGoesToTheDefaultFlow) {
  // Slot 2 is left empty. The save has to number the files it receives without a gap, so slot 3
  // becomes serial 2, keeps its title 丙 and keeps the extension PDF in capitals.
  Fields f = form("", kNewNumber);
  f.insert(f.end(), {{"AttachTitle1", "甲"}, {"AttachTitle3", "丙"}});
  const Reply r = postMultipart(kSave, f, {{"Attach1", "a.doc", "", "one"}, {"Attach3", "b.PDF", "", "three"}});
  EXPECT_EQ(r.location, "HomeQA_ManageSequenceDis.asp?QANumber=" + urlEncode(kNewNumber) +
                            "&FileModel=" + std::to_string(model_) + "&InStream=1");
  const db::Recordset rs =
      query("SELECT QAID, UserName, Author, CurrentStag, ODSubject FROM QA_Manage WHERE QANumber = ?", {kNewNumber});
  ASSERT_FALSE(rs.eof());
  // The customer comes from the session, never from the form.
  EXPECT_EQ(rs["UserName"].toText(), "kehu01");
  EXPECT_EQ(rs["Author"].toText(), "kehu01");
  // The save itself leaves the flow unstarted; starting it is left to the page in the redirect,
  // which gets the default template's key.
  EXPECT_EQ(rs["CurrentStag"].toInt64(), 0);
  // The straight apostrophe of the posted subject is stored as a typographic one. Later tests look
  // for this form to tell whether a save went through.
  EXPECT_EQ(rs["ODSubject"].toText(), "it’s");
  const std::string k = rs["QAID"].toText();
  EXPECT_THAT(files(rs["QAID"].toInt64()), ElementsAre("1:" + k + "-S-1.doc:甲", "2:" + k + "-S-2.PDF:丙"));
  EXPECT_TRUE(stored(k + "-S-1.doc"));
}

TEST_F(CustomerForm, TheFirstDefaultTemplateOrTheBoxWithoutOne) {
  // This template is added after the one from SetUp but has order 1 against 2, so the choice has
  // to go by order and not by key.
  const long long earlier = flowTemplate("先", "1", 1);
  EXPECT_THAT(*postMultipart(kSave, form("", kNewNumber), {}).location,
              HasSubstr("&FileModel=" + std::to_string(earlier) + "&"));
  exec("UPDATE QA_FileModel SET IsDefault = '0'");
  // The first post has already stored this number, so a second new request would be refused as a
  // duplicate. Posting it as an edit reaches the template lookup again, now with no default left.
  const Reply r = postMultipart(kSave, form("edit", kNewNumber), {});
  EXPECT_EQ(r.location, "../MessageboxNone.asp?msg=" + urlEncode("目前没有默认的处理流程，请联系客服中心。"));
}

struct NumberCase {
  std::string name, number;
  bool stored;
};
class CustomerNumbers : public CustomerForm, public ::testing::WithParamInterface<NumberCase> {};

// A new request takes only the number his form makes.
TEST_P(CustomerNumbers, OnlyTheFormsNumber) {
  const NumberCase& c = GetParam();
  const Reply r = postMultipart(kSave, form("", c.number), {});
  // The count uses the spelling that was posted, so the accepted KEHU01 case is found under its
  // own letters.
  EXPECT_EQ(count("QA_Manage", "QANumber = ?", {c.number}), c.stored ? 1 : 0);
  if (!c.stored) {
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelhomeqamanage3.I_init"));
  }
}

// The refused numbers each break one part of the pattern: a foreign account, thirteen digits
// instead of fourteen, a letter in the last place, a star after the account, or no dash.
INSTANTIATE_TEST_SUITE_P(Customer, CustomerNumbers, ::testing::Values(
    NumberCase{"His", kNewNumber, true},
    NumberCase{"HisInOtherLetters", "KEHU01-20260105080309", true},
    NumberCase{"AnotherCustomers", "kehu02-20260105080309", false},
    NumberCase{"TooFewDigits", "kehu01-2026010508030", false},
    NumberCase{"NotDigits", "kehu01-2026010508030x", false},
    NumberCase{"AStar", "kehu01*-20260105080309", false},
    NumberCase{"NoSeparator", "kehu0120260105080309", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(CustomerForm, ATakenNumberIsRefusedAndNothingStored) {
  request(kNewNumber, child_, "kehu01", "kehu01", 0);
  const Reply r = postMultipart(kSave, form("", kNewNumber), {{"Attach1", "a.doc", "", "one"}});
  EXPECT_EQ(r.location, box("../MessageBoxURL.asp", "对不起，数据库中已经存在相同请求编号的记录！", "HelpDesk/HomeQA_Manage.asp"));
  // The three files are those SetUp gave to own_, so the posted one has left no row behind. The
  // box also leads back to the form, not to the list.
  EXPECT_EQ(count("OA_XingWenAttach"), 3);
  EXPECT_EQ(count("QA_Manage", "QANumber = ?", {kNewNumber}), 1);
}

TEST_F(CustomerForm, AnEditTicksOnlyHisRequestsFilesAndAddsUnderTheNextSerial) {
  const Value three = scalar("SELECT OAID FROM OA_XingWenAttach WHERE FileName = ?", {std::to_string(own_) + "-S-3.doc"});
  attachment(others_, "S", 1, std::to_string(others_) + "-S-1.doc");
  const Value foreign = scalar("SELECT OAID FROM OA_XingWenAttach WHERE XingWenID = ?", {others_});
  Fields f = form("edit", "kehu01-1");
  // DelFile carries made-up names, so the row to remove has to be found by AttachOAID. Slot 4
  // names another customer's file, and its tick must have no effect.
  f.insert(f.end(), {{"DelAttach3", "1"}, {"DelFile3", "x"}, {"AttachOAID3", three.toText()},
                     {"DelAttach4", "1"}, {"DelFile4", "y"}, {"AttachOAID4", foreign.toText()},
                     {"AttachTitle1", "新"}});
  postMultipart(kSave, f, {{"Attach1", "n.txt", "", "new"}});
  const std::string k = std::to_string(own_);
  // Serial 3 is free again once the old file is gone, and the new file takes it: the highest
  // remaining serial is 2, plus one. This works only if the save deletes before it adds.
  EXPECT_THAT(files(own_), ElementsAre("1:" + k + "-S-1.doc:甲", "2:" + k + "-S-2.doc:乙", "3:" + k + "-S-3.txt:新"));
  EXPECT_EQ(count("OA_XingWenAttach", "XingWenID = ?", {others_}), 1);
  EXPECT_TRUE(stored(std::to_string(others_) + "-S-1.doc"));
  EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Manage WHERE QAID = ?", {own_}).toText(), "it’s");
}

struct RefusedSave {
  std::string name, number, message;
  std::string back = "HelpDesk/HomeQA_ManageList.asp";
};
class CustomerSaveRefusals : public CustomerForm, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(CustomerSaveRefusals, NothingOfAnotherOrAStartedRequestChanges) {
  const RefusedSave& c = GetParam();
  const Reply r = postMultipart(kSave, form("edit", c.number), {{"Attach1", "a.doc", "", "one"}});
  EXPECT_EQ(r.location, box("../MessageBoxURL.asp", c.message, c.back));
  // A save that went through would have stored this subject, so a count of 0 shows that no row was
  // changed.
  EXPECT_EQ(count("QA_Manage", "ODSubject = ?", {"it’s"}), 0);
  EXPECT_EQ(count("OA_XingWenAttach"), 3);
}

// A started request of his own and a number nobody uses lead back to the list; a number held under
// another author leads back to the form, as a duplicate does.
INSTANTIATE_TEST_SUITE_P(Customer, CustomerSaveRefusals, ::testing::Values(
    RefusedSave{"Started", "kehu01-2", "对不起，该请求已经不能修改。"},
    // The number of a request another account entered reads as a number in use.
    RefusedSave{"StaffEnteredForHim", "kehu01-3", "对不起，数据库中已经存在相同请求编号的记录！",
                "HelpDesk/HomeQA_Manage.asp"},
    RefusedSave{"AnotherCustomers", "kehu02-1", "对不起，数据库中已经存在相同请求编号的记录！",
                "HelpDesk/HomeQA_Manage.asp"},
    RefusedSave{"Gone", "kehu01-9", "对不起，您要修改的请求已经不存在。"}),
    [](const auto& info) { return info.param.name; });

TEST_F(CustomerForm, WithoutACustomerNothingIsStored) {
  session().set("CurrentCustomer", "");
  const Reply r = postMultipart(kSave, form("", kNewNumber), {{"Attach1", "a.doc", "", "one"}});
  EXPECT_EQ(r.location, kSignIn);
  EXPECT_EQ(count("QA_Manage", "QANumber = ?", {kNewNumber}), 0);
}

TEST_F(CustomerForm, AFileOverThePortalLimitGetsNoRow) {
  // The limit is inclusive: five bytes are refused and four are stored. The refused file uses up
  // no serial, so the second file becomes serial 1, and the request itself is saved all the same.
  env_.settings.portalUploadBytes = 4;
  Fields f = form("", kNewNumber);
  f.insert(f.end(), {{"AttachTitle1", "大"}, {"AttachTitle2", "小"}});
  postMultipart(kSave, f, {{"Attach1", "big.doc", "", "12345"}, {"Attach2", "s.doc", "", "1234"}});
  const long long key = scalar("SELECT QAID FROM QA_Manage WHERE QANumber = ?", {kNewNumber}).toInt64();
  const std::string k = std::to_string(key);
  EXPECT_THAT(files(key), ElementsAre("1:" + k + "-S-1.doc:小"));
}

// His pictures that the content shows are tied to the request; another's
// and those the content no longer shows stay as they were.
// The pictures the content shows are listed for the request: his own
// uploads as its own; another customer's, which he cannot open, not at all.
TEST_F(CustomerForm, TheSaveListsHisPicturesTheContentShows) {
  // The first picture is his, with the account in other letter case; the second is his but not
  // shown in the content; the third is shown but belongs to kehu02. Only the first meets both
  // conditions.
  for (const auto& [name, uploader] : {std::pair{"20260105080309.gif", "KEHU01"}, std::pair{"20260105080309_2.gif", "kehu01"},
                                       std::pair{"20260105080309_3.gif", "kehu02"}}) {
    std::ofstream(uploadDir_ / name) << "GIF89a";
    recordUpload(name, uploader, Uploader::Customer);
  }
  Fields f = form("", kNewNumber);
  // Index 7 is ODContent in the list that form() returns.
  f[7].second = "<p><img src=\"../file/20260105080309.gif\"><img src=\"../file/20260105080309_3.gif\"></p>";
  postMultipart(kSave, f, {});
  const Value key = scalar("SELECT QAID FROM QA_Manage WHERE QANumber = ?", {kNewNumber});
  ASSERT_FALSE(key.isBlank());
  // The stored list puts a star before the name. A second entry would make the text longer, so
  // equality also proves that the other two were left out.
  EXPECT_EQ(scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = 'QA'", {key}).toText(),
            "*20260105080309.gif");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ? AND Source IN ('QA', 'QAQ')", {key}).toInt64(),
            1);
}

}  // namespace
}  // namespace lumora
