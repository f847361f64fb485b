// The knowledge-base save: who may save what in which mode, the number kept
// unique (also when two saves race), an edit only of an entry that exists,
// values the columns cannot take refused, a request's solution marking its
// request, and the files: ticks that remove only this entry's own rows,
// new files under serials taken in the transaction, and a failed save that
// leaves every file as it was.
#include <gmock/gmock.h>

#include "tests/helpdesk/knowledge/knowledge_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;
using testkit::PrintTo;

// Posts the entry form as multipart data and compares the answer with what is left in the tables
// and in the upload folder. The fixture holds one request and one stored entry; form() builds the
// fields for an add, a request's solution or an edit, tick() adds the fields of a file to delete,
// and save() sends them. Menu adds and edits answer with a redirect to a message box, a request's
// solution answers in the page body, and failures give an error report. Refused saves are checked
// for rows and files left behind as well as for their message.
constexpr std::string_view kSave = "/HelpDesk/QA_DocumentInforDo.asp";
// The refusal for menu adds and for edits, which share one right. A request's solution has a right
// and a refusal of its own, given next.
constexpr std::string_view kNo06 = "您没有增加/删除/修改知识库的权限.";
constexpr std::string_view kNo07 = "您没有将请求解决结果加入知识库的权限.";

class EntrySave : public testkit::KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    type_ = type("硬件");
    request("R1", type_, "cust", "clerk");
    const long long last = point("R1", 2, "clerk");
    record("R1", "clerk", last);
    existing_ = entry("KB-OLD", type_, "旧主题");
  }
  // The QANumber field is added only for a request's solution: its presence turns an add into one,
  // so it is left out rather than sent blank. DocNumber is the number of the entry itself and is
  // sent in every mode. The key is needed by an edit alone.
  Fields form(const std::string& mode, const std::string& number, const std::string& requestNumber = "",
              const std::string& key = "") {
    Fields f = {{"AddOrEdit", mode}};
    if (!requestNumber.empty()) f.push_back({"QANumber", requestNumber});
    f.insert(f.end(), {{"QAID", key},
                       {"ReqTypeID", std::to_string(type_)},
                       {"DocNumber", number},
                       {"DocSubject", "打印机卡纸"},
                       {"ContentPicture", ""},
                       {"ODContent", "<p>换纸</p>"}});
    return f;
  }
  Reply save(const Fields& f, const std::vector<FilePart>& parts = {}) {
    return postMultipart(std::string(kSave), f, parts);
  }
  // The posted order of a ticked stored file: the tick, its name, its
  // entry, its serial.
  static void tick(Fields& f, int n, const std::string& file, long long owner, long long serial) {
    // n is the place of the file on the form and only joins the four fields together. The serial
    // is that of the stored row and may differ from n.
    const std::string i = std::to_string(n);
    f.insert(f.end(), {{"DelAttach" + i, "1"}, {"DelFile" + i, file}, {"DelID" + i, std::to_string(owner)},
                       {"XuHaoID" + i, std::to_string(serial)}});
  }
  long long type_ = 0, existing_ = 0;
};

struct RightsCase {
  std::string name;
  std::string user;
  testkit::Rights rights;
  std::string mode;  // "menu", "request" or "edit"
  bool stored;
  std::string answer;  // part of the body, or the redirect target
};

class EntrySaveRights : public EntrySave, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(EntrySaveRights, EachModeNeedsItsRight) {
  const RightsCase& c = GetParam();
  signIn(c.user, c.rights);
  // The request case uses R1 both as the request and as the entry's number, since the two must
  // agree. The edit case names the stored entry by its key.
  const Reply r = c.mode == "menu"      ? save(form("add", "KB-NEW"))
                  : c.mode == "request" ? save(form("add", "R1", "R1"))
                                        : save(form("edit", "KB-OLD", "", std::to_string(existing_)));
  // The modes answer in different ways, some by redirect and some in the body. Taking the target
  // where there is one lets a single check serve them all.
  const std::string shown = r.location.value_or(r.body);
  EXPECT_THAT(shown, HasSubstr(c.answer));
  // An edit adds no row, so its effect is read from the subject. The other modes are judged by
  // whether an entry with the posted number exists.
  if (c.mode == "edit") {
    EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Knowledge WHERE QAID = ?", {existing_}).toText(),
              c.stored ? "打印机卡纸" : "旧主题");
  } else {
    EXPECT_EQ(count("QA_Knowledge", "QANumber = ?", {c.mode == "menu" ? "KB-NEW" : "R1"}), c.stored ? 1 : 0);
  }
  // Only a request's solution marks its request.
  EXPECT_EQ(scalar("SELECT IsDocument FROM QA_Manage WHERE QANumber = 'R1'").toText(),
            c.stored && c.mode == "request" ? "1" : "");
}

const std::string kAdded = testkit::box("../MessageBoxURL.asp", "记录成功加入知识库！",
                                        "HelpDesk/QA_DocumentInfor.asp?AddOrEdit=add");
const std::string kEdited = testkit::box("../MessageBoxURL.asp", "成功修改知识库记录！", "HelpDesk/QA_Knowledge.asp");
// Just a part of the text, because a request's solution is answered in the page body rather than
// by a redirect to a message box.
const std::string kJoined = "请求处理结果成功加入知识库！";

// Every mode meets the same five accounts: no right, either right alone, both, and sa without any.
// The crossed cases, Menu07, Request06 and Edit07, show that one right does not stand in for the
// other.
INSTANTIATE_TEST_SUITE_P(
    Knowledge, EntrySaveRights,
    ::testing::Values(RightsCase{"MenuNone", "clerk", {}, "menu", false, std::string(kNo06)},
                      RightsCase{"Menu06", "clerk", {"CHKQAA06"}, "menu", true, kAdded},
                      RightsCase{"Menu07", "clerk", {"CHKQAA07"}, "menu", false, std::string(kNo06)},
                      RightsCase{"MenuBoth", "clerk", {"CHKQAA06", "CHKQAA07"}, "menu", true, kAdded},
                      RightsCase{"MenuSa", "sa", {}, "menu", true, kAdded},
                      RightsCase{"RequestNone", "clerk", {}, "request", false, std::string(kNo07)},
                      RightsCase{"Request06", "clerk", {"CHKQAA06"}, "request", false, std::string(kNo07)},
                      RightsCase{"Request07", "clerk", {"CHKQAA07"}, "request", true, kJoined},
                      RightsCase{"RequestBoth", "clerk", {"CHKQAA06", "CHKQAA07"}, "request", true, kJoined},
                      RightsCase{"RequestSa", "sa", {}, "request", true, kJoined},
                      RightsCase{"EditNone", "clerk", {}, "edit", false, std::string(kNo06)},
                      RightsCase{"Edit06", "clerk", {"CHKQAA06"}, "edit", true, kEdited},
                      RightsCase{"Edit07", "clerk", {"CHKQAA07"}, "edit", false, std::string(kNo06)},
                      RightsCase{"EditBoth", "clerk", {"CHKQAA06", "CHKQAA07"}, "edit", true, kEdited},
                      RightsCase{"EditSa", "sa", {}, "edit", true, kEdited}),
    [](const auto& info) { return info.param.name; });

TEST_F(EntrySave, NewEntryTakesTheDayAndTheSaver) {
  signIn("clerk", {"CHKQAA06"});
  save(form("add", "KB-NEW"));
  const db::Recordset rs = query("SELECT UserName, ODDate, ODSubject FROM QA_Knowledge WHERE QANumber = 'KB-NEW'");
  ASSERT_FALSE(rs.eof());
  // The entry takes the signed-in account; the form sends no user name.
  EXPECT_EQ(rs["UserName"].toText(), "clerk");
  // The day alone, shown without leading zeros.
  EXPECT_EQ(rs["ODDate"].toText(), "2026-1-5");
}

TEST_F(EntrySave, RequestSolutionAnswersInTheDisplayFrame) {
  signIn("clerk", {"CHKQAA07"});
  const Reply r = save(form("add", "R1", "R1"));
  EXPECT_THAT(r.body, HasSubstr(kJoined));
  // The answer is shown inside a frame, so its button has to move the parent window; otherwise the
  // list would open within the frame.
  EXPECT_THAT(r.body, HasSubstr("onclick=\"parent.window.location.href='QA_Document.asp'\""));
  EXPECT_EQ(scalar("SELECT IsDocument FROM QA_Manage WHERE QANumber = 'R1'").toText(), "1");
  // Posted a second time, it is refused in the same frame.
  const Reply again = save(form("add", "R1", "R1"));
  // The first save has already used the number R1, so the check for taken numbers stops a repeated
  // post before it can add a second entry.
  EXPECT_THAT(again.body, HasSubstr("对不起，数据库中已经存在相同请求编号的记录！"));
  EXPECT_FALSE(again.location.has_value());
  EXPECT_EQ(count("QA_Knowledge", "QANumber = 'R1'"), 1);
}

TEST_F(EntrySave, TakenNumbersAreRefused) {
  signIn("clerk", {"CHKQAA06"});
  // Numbers count as equal regardless of letter case and trailing blanks. The last case is about
  // the mode: Edit is not edit and is handled as an add, so the number of the stored entry counts
  // as taken although the posted key belongs to that very entry.
  struct Case {
    std::string name, mode, number;
  } cases[] = {{"Same", "add", "KB-OLD"}, {"OtherLetterCase", "add", "kb-old"}, {"TrailingBlank", "add", "KB-OLD "},
               {"EditSpelledOtherwise", "Edit", "KB-OLD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file is sent along so that the checks after the loop can show that a refused save leaves
    // neither a file row nor a file in the folder.
    const Reply r = save(form(c.mode, c.number, "", std::to_string(existing_)), {{"Attach1", "a.doc", "", "x"}});
    EXPECT_EQ(r.location, testkit::box("../MessageBoxURL.asp", "对不起，数据库中已经存在相同请求编号的记录！",
                                       "HelpDesk/QA_DocumentInfor.asp?AddOrEdit=add"));
    EXPECT_EQ(count("QA_Knowledge"), 1);
    EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Knowledge").toText(), "旧主题");
  }
  EXPECT_EQ(count("QA_DocAttachments"), 0);
  EXPECT_THAT(folder(), ElementsAre());
}

TEST_F(EntrySave, TwoAddsOfOneNumberAtOnceStoreOne) {
  signIn("clerk", {"CHKQAA06"});
  // Looking for the number first is not enough when requests overlap, as each may look before
  // another has stored. A count of exactly one rules out both a double entry and requests that all
  // refuse each other.
  sendAtOnce(6, testkit::multipartRequest(std::string(kSave), form("add", "RACE"), {}));
  EXPECT_EQ(count("QA_Knowledge", "QANumber = 'RACE'"), 1);
}

TEST_F(EntrySave, EditKeepsTheNumberAndChangesOnlyAnEntryThatExists) {
  signIn("editor", {"CHKQAA06"});
  // Posts a number that differs from the stored one. The entry is found by its key and keeps
  // KB-OLD, while the subject and the account change to those of this save.
  const Reply r = save(form("edit", "OTHER-NUMBER", "", std::to_string(existing_)));
  EXPECT_EQ(r.location, kEdited);
  const db::Recordset rs = query("SELECT QANumber, ODSubject, UserName FROM QA_Knowledge WHERE QAID = ?", {existing_});
  EXPECT_EQ(rs["QANumber"].toText(), "KB-OLD");
  EXPECT_EQ(rs["ODSubject"].toText(), "打印机卡纸");
  EXPECT_EQ(rs["UserName"].toText(), "editor");
  // An entry deleted meanwhile is reported, never added again.
  for (const std::string key : {"999", "", "x"}) {
    SCOPED_TRACE(key);
    const Reply gone = save(form("edit", "KB-GONE", "", key), {{"Attach1", "a.doc", "", "x"}});
    EXPECT_EQ(gone.location,
              testkit::box("../MessageBoxURL.asp", "对不起，您要修改的记录不存在。", "HelpDesk/QA_Knowledge.asp"));
  }
  // None of the three keys may have led to an insert, and the file sent with each of them must not
  // have stayed in the folder.
  EXPECT_EQ(count("QA_Knowledge"), 1);
  EXPECT_THAT(folder(), ElementsAre());
}

TEST_F(EntrySave, ValuesTheColumnsCannotTakeAreRefused) {
  signIn("clerk", {"CHKQAA06", "CHKQAA07"});
  const std::string fiftyOne(51, 'n');
  // Fifty characters but 150 bytes in UTF-8. A limit counted in bytes would refuse this subject,
  // which must fit; one more character must not.
  const std::string fiftyChinese = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "题";
    return s;
  }();
  // Each case spoils one field of a form that is otherwise complete. The last two concern the
  // request instead: R9 does not exist, and R2 is not the number of the request R1 it is posted
  // with.
  struct Case {
    std::string name, field, value;
    std::string requestNumber = "";
  } cases[] = {{"TypeNoNumber", "ReqTypeID", "x"},     {"TypeEmpty", "ReqTypeID", ""},
               {"TypeFraction", "ReqTypeID", "1.5"},   {"NumberEmpty", "DocNumber", ""},
               {"NumberLong", "DocNumber", fiftyOne},  {"SubjectLong", "DocSubject", fiftyChinese + "长"},
               {"SolutionEmpty", "ODContent", ""},     {"TitleLong", "AttachTitle1", std::string(101, 't')},
               {"RequestGone", "DocNumber", "R9", "R9"}, {"NotTheRequestsNumber", "DocNumber", "R2", "R1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f = form("add", "BAD-" + c.name, c.requestNumber);
    // Put in before the loop that swaps in the bad value, because that loop only changes fields
    // already present and TitleLong needs a title to replace.
    f.push_back({"AttachTitle1", "标题"});
    for (auto& [k, v] : f)
      if (k == c.field) v = c.value;
    const Reply r = save(f, {{"Attach1", "a.doc", "", "x"}});
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqadocumentin2.I_init"));
    EXPECT_FALSE(r.location.has_value());
  }
  // Fifty characters of any script fit.
  Fields fits = form("add", "FITS");
  for (auto& [k, v] : fits)
    if (k == "DocSubject") v = fiftyChinese;
  EXPECT_EQ(save(fits).location, kAdded);
  // The entry from the fixture and FITS; none of the refused forms has added one.
  EXPECT_EQ(count("QA_Knowledge"), 2);
  EXPECT_EQ(count("QA_DocAttachments"), 0);
  // One refused form did name R1, so this shows that a request is not marked when its solution is
  // refused.
  EXPECT_EQ(scalar("SELECT IsDocument FROM QA_Manage WHERE QANumber = 'R1'").toText(), "");
  // A post that is no multipart form is no save either.
  const Reply plain = post(std::string(kSave), form("add", "PLAIN"));
  EXPECT_THAT(plain.body, HasSubstr("Routine : PQHelqadocumentin2.I_init"));
  EXPECT_EQ(count("QA_Knowledge"), 2);
}

TEST_F(EntrySave, NewFilesTakeTheirTitlesAndTheNextSerials) {
  signIn("clerk", {"CHKQAA06"});
  Fields f = form("add", "KB-NEW");
  // Titles go with files by the number of the field, whereas serials count the files really
  // stored. Attach3 therefore keeps the title 丙 but gets serial 2, and the title 丁 is dropped
  // because Attach4 brings no data.
  f.insert(f.end(), {{"AttachTitle1", "甲"}, {"AttachTitle3", "丙"}, {"AttachTitle4", "丁"}});
  save(f, {{"Attach1", "report.pdf", "", "one"}, {"Attach3", "noext", "", "three"}, {"Attach4", "", "", ""}});
  const long long key = scalar("SELECT QAID FROM QA_Knowledge WHERE QANumber = 'KB-NEW'").toInt64();
  const std::string k = std::to_string(key);
  // A field without data gets no row; a name without a point ends in it.
  EXPECT_THAT(files(key), ElementsAre("1:" + k + "-1-KB.pdf:甲", "2:" + k + "-2-KB.:丙"));
  EXPECT_EQ(content(k + "-1-KB.pdf"), "one");
  EXPECT_EQ(content(k + "-2-KB."), "three");
}

TEST_F(EntrySave, TickedFilesFreeTheirNumbersOnlyAtTheTop) {
  signIn("clerk", {"CHKQAA06"});
  // A new file takes the highest remaining serial plus one. With 3 ticked, 1 and 2 remain and the
  // new file becomes 3. With 2 ticked, 1 and 3 remain, so it becomes 4 and the gap at 2 stays
  // open.
  struct Case {
    std::string name;
    long long ticked;
    std::vector<std::string> rows;
  } cases[] = {{"HighestTicked", 3, {"1:K-1-KB.doc:附件", "2:K-2-KB.doc:附件", "3:K-3-KB.pdf:新"}},
               {"MiddleTicked", 2, {"1:K-1-KB.doc:附件", "3:K-3-KB.doc:附件", "4:K-4-KB.pdf:新"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long long key = entry("KB-" + c.name, type_);
    const std::string k = std::to_string(key);
    for (long long s : {1, 2, 3}) entryFile(key, s, k + "-" + std::to_string(s) + "-KB.doc");
    Fields f = form("edit", "KB-" + c.name, "", k);
    tick(f, static_cast<int>(c.ticked), k + "-" + std::to_string(c.ticked) + "-KB.doc", key, c.ticked);
    f.push_back({"AttachTitle1", "新"});
    EXPECT_EQ(save(f, {{"Attach1", "new.pdf", "", "new bytes"}}).location, kEdited);
    std::vector<std::string> expected;
    // K stands for the entry's key, which is known only once the entry has been added. With a key
    // of 7, 1:K-1-KB.doc:附件 becomes 1:7-1-KB.doc:附件. The search is for K- so that the K of KB is
    // left alone.
    for (std::string row : c.rows) expected.push_back(row.replace(row.find("K-"), 1, k));
    EXPECT_THAT(files(key), ElementsAreArray(expected));
    EXPECT_FALSE(stored(k + "-" + std::to_string(c.ticked) + "-KB.doc"));
    // Cuts the file name out of a row text by dropping the serial with its colon in front and the
    // title behind the last colon. The fixed 2 holds for serials of one digit, as used here.
    EXPECT_EQ(content(expected.back().substr(2, expected.back().rfind(':') - 2)), "new bytes");
    // No temporary name is left behind.
    std::vector<std::string> names;
    for (const std::string& row : expected) names.push_back(row.substr(2, row.rfind(':') - 2));
    std::vector<std::string> own;
    // The folder still holds the files of the case before, so it is narrowed to names that start
    // with this entry's key. It is sorted by name while the rows are in serial order; the two
    // agree as long as serials have one digit.
    for (const std::string& name : folder())
      if (name.rfind(k + "-", 0) == 0) own.push_back(name);
    EXPECT_THAT(own, ElementsAreArray(names));
  }
}

TEST_F(EntrySave, ATickNamesOnlyThisEntrysOwnFile) {
  signIn("clerk", {"CHKQAA06"});
  const long long other = entry("KB-OTHER", type_);
  // The edited entry's own file has serial 2, not 1, so the tick below fits none of its rows. A
  // save that trusted the posted key or file name would delete the other entry's file.
  entryFile(existing_, 2, std::to_string(existing_) + "-2-KB.doc");
  entryFile(other, 1, std::to_string(other) + "-1-KB.doc");
  Fields f = form("edit", "KB-OLD", "", std::to_string(existing_));
  // The other entry's file, by its name, its key and its serial.
  tick(f, 1, std::to_string(other) + "-1-KB.doc", other, 1);
  save(f);
  // Rows and files are checked apart, since deleting the file while keeping its row would be just
  // as wrong.
  EXPECT_EQ(files(other).size(), 1u);
  EXPECT_EQ(files(existing_).size(), 1u);
  EXPECT_TRUE(stored(std::to_string(other) + "-1-KB.doc"));
  EXPECT_TRUE(stored(std::to_string(existing_) + "-2-KB.doc"));
}

TEST_F(EntrySave, AFailedSaveLeavesRowsAndFilesAsTheyWere) {
  signIn("clerk", {"CHKQAA06", "CHKQAA07"});
  const std::string k = std::to_string(existing_);
  // The stored files must be set up before failOn, because entryFile inserts into the very table
  // whose inserts are then made to fail.
  for (long long s : {1, 2}) entryFile(existing_, s, k + "-" + std::to_string(s) + "-KB.doc");
  failOn("QA_DocAttachments", "INSERT");
  struct Case {
    std::string name;
    Fields form;
  } cases[] = {{"Add", form("add", "KB-NEW")}, {"Request", form("add", "R1", "R1")},
               {"Edit", form("edit", "KB-OLD", "", k)}};
  // Index 2 is the edit, so the order of the cases matters. Its tick asks for a stored file to be
  // deleted in the same save that then fails on the new one, so the deletion has to be undone as
  // well.
  tick(cases[2].form, 2, k + "-2-KB.doc", existing_, 2);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.form.push_back({"AttachTitle1", "新"});
    const Reply r = save(c.form, {{"Attach1", "new.pdf", "", "new bytes"}});
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqadocumentin2.I_init"));
    EXPECT_EQ(count("QA_Knowledge"), 1);
    EXPECT_EQ(scalar("SELECT ODSubject FROM QA_Knowledge").toText(), "旧主题");
    EXPECT_THAT(files(existing_), ElementsAre("1:" + k + "-1-KB.doc:附件", "2:" + k + "-2-KB.doc:附件"));
    // The exact list of names rules out a leftover of the new file and a stored file that was
    // moved to another name and not moved back.
    EXPECT_THAT(folder(), ElementsAre(k + "-1-KB.doc", k + "-2-KB.doc"));
    // The name alone would not prove that the ticked file came back intact; old is what the
    // fixture wrote into it.
    EXPECT_EQ(content(k + "-2-KB.doc"), "old");
    EXPECT_EQ(scalar("SELECT IsDocument FROM QA_Manage WHERE QANumber = 'R1'").toText(), "");
  }
}

}  // namespace
}  // namespace lumora
