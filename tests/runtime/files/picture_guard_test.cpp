// The /file/ guard over the pictures that rich texts show: each record kind
// saved through its own page with one picture, then the picture asked for
// by its author, a reader of the record, another staff member, a customer
// and no one; and what a delete of a mail leaves of the pictures it quoted.
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "platform/db/schema.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using testkit::Fields;
using testkit::Rights;
using testkit::PrintTo;  // a failing case reports its name

enum class Record { SentMail, Draft, Reply, Forward, Notice, Minutes, Knowledge };
enum class Who { Author, Reader, Colleague, Customer, Nobody };

// sunhao writes the source mail to zhaolei; zhaolei answers or forwards it
// to wangfang; xuli reads none of them.
constexpr const char* kSourcePicture = "20261230115751sunhao.gif";

class PictureGuard : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // As a server's first page leaves it: on the embedded engine the guard
    // then keeps answers between writes.
    env_.application.set(runtime::kConnectStringKey, connectString_);
    for (const char* account : {"sunhao", "zhaolei", "wangfang", "xuli"}) addUser(account, "pw");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, AccountState) VALUES ('kehu1', '客户', '1')");
    exec("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('硬件', 0, 1)");
  }

  void storePicture(const std::string& name) { std::ofstream(uploadDir_ / name) << "GIF89a"; }
  bool stored(const std::string& name) { return std::filesystem::exists(uploadDir_ / name); }
  long long lastMail() { return scalar("SELECT MAX(ZQID) FROM ZQ_Email").toInt64(); }

  // A mail as the composer posts it; `picture` the editor's upload.
  testkit::Reply mail(const std::string& to, const std::string& status, const std::string& body,
                      const std::string& picture, Fields more = {}) {
    Fields f = {{"EmailTo", to},   {"EmailSubject", "图"},  {"EmailContent", body},
                {"ImpDegree", "C"}, {"EmailStatus", status}, {"ContentPicture", picture.empty() ? "" : "*" + picture}};
    f.insert(f.end(), more.begin(), more.end());
    return postMultipart("/MessageInforDo.asp", f, {});
  }
  static std::string shows(const std::string& picture) { return "<p><img src=\"file/" + picture + "\"></p>"; }

  // sunhao's draft to zhaolei with the picture.
  long long draftToZhaolei(const std::string& picture) {
    signIn("sunhao");
    storePicture(picture);
    mail("zhaolei", "0", shows(picture), picture);
    return lastMail();
  }
  // sunhao's mail to zhaolei with his picture.
  long long sourceMail() {
    signIn("sunhao");
    storePicture(kSourcePicture);
    mail("zhaolei", "1", shows(kSourcePicture), kSourcePicture);
    return lastMail();
  }
  // zhaolei's reply or forward to wangfang, quoting the source's body.
  long long answer(bool forward, long long source) {
    signIn("zhaolei");
    Fields more = {{"ZQID", std::to_string(source)}};
    if (forward) more.emplace_back("isToOther", "1");
    mail("wangfang", "1", "<p>见下</p><BLOCKQUOTE>" + shows(kSourcePicture) + "</BLOCKQUOTE>", "", more);
    return lastMail();
  }

  // Saves the record through its page and answers the picture it shows,
  // with the reader of the record in `reader`.
  std::string save(Record record, std::string& author, std::string& reader, Rights& readerRights) {
    const std::string own = "20260105080309sunhao.gif";
    author = "sunhao";
    reader = "zhaolei";
    switch (record) {
      case Record::SentMail:
      case Record::Draft:
        signIn("sunhao");
        storePicture(own);
        mail("zhaolei", record == Record::Draft ? "0" : "1", shows(own), own);
        return own;
      case Record::Reply:
      case Record::Forward:
        answer(record == Record::Forward, sourceMail());
        author = "zhaolei";
        reader = "wangfang";
        return kSourcePicture;
      case Record::Notice: {
        signIn("sunhao");
        storePicture(own);
        const Fields f = {{"EOAID", ""},         {"CanYuRen", "zhaolei"}, {"ImpDegree", "A"},      {"Title", "例会"},
                          {"SYear", "2026"},     {"SMonth", "1"},         {"SDay", "10"},          {"SHour", "9"},
                          {"SMinute", "0"},      {"EYear", "2026"},       {"EMonth", "1"},         {"EDay", "10"},
                          {"EHour", "10"},       {"EMinute", "30"},       {"ContentPicture", "*" + own},
                          {"MeetingDis", shows(own)}, {"ZhuChiRen", "主持"}, {"ShuJiYuan", ""},    {"InOrOut", "1"},
                          {"saddress1", ""},     {"saddress2", "外面"}};
        postMultipart("/meetingroom/MeetingInforDo.asp", f, {});
        return own;
      }
      case Record::Minutes: {
        // Minutes open to everyone with the meetings' search right.
        exec("INSERT INTO OA_MeetingReg (OAID, Title, RegMan, CanYuRen) VALUES (7, '周会', 'sunhao', '*')");
        signIn("sunhao");
        storePicture(own);
        postMultipart("/meetingroom/MeetingHeaderInforDo.asp",
                      {{"OAID", "7"}, {"Title", "纪要"}, {"MeetingDis", shows(own)}, {"SearchScope", "0"},
                       {"ContentPicture", "*" + own}},
                      {});
        reader = "wangfang";
        readerRights = {"CHKHYS06"};
        return own;
      }
      case Record::Knowledge: {
        signIn("sunhao", {"CHKQAA06"});
        storePicture(own);
        const std::string type = scalar("SELECT MAX(ReqTypeID) FROM ZQ_ReqType").toText();
        postMultipart("/HelpDesk/QA_DocumentInforDo.asp",
                      {{"AddOrEdit", "add"}, {"QANumber", ""}, {"QAID", ""}, {"ReqTypeID", type},
                       {"DocNumber", "KB-1"}, {"DocSubject", "s"}, {"ODContent", "<img src=\"../file/" + own + "\">"}},
                      {});
        return own;
      }
    }
    return {};
  }

  bool opens(Who who, const std::string& picture, const std::string& author, const std::string& reader,
             const Rights& readerRights) {
    newSession();
    switch (who) {
      case Who::Author: signIn(author); break;
      case Who::Reader: signIn(reader, readerRights); break;
      case Who::Colleague: signIn("xuli"); break;
      case Who::Customer: session().set("CurrentCustomer", "kehu1"); break;
      case Who::Nobody: return runtime::mayFetchUpload(env_, nullptr, picture);
    }
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
  bool opensTo(const std::string& account, const std::string& picture) {
    newSession();
    signIn(account);
    return runtime::mayFetchUpload(env_, &session(), picture);
  }
};

struct PictureCase {
  std::string name;
  Record record;
  std::string opensTo;  // initials: a(uthor) r(eader) o(ther staff) c(ustomer) n(obody)
};

class PictureCases : public PictureGuard, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureCases, OpensToTheReadersOfTheRecordThatShowsIt) {
  const PictureCase& c = GetParam();
  std::string author, reader;
  Rights readerRights;
  const std::string picture = save(c.record, author, reader, readerRights);
  ASSERT_FALSE(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE PictureName = ?", {picture}).toInt64() == 0)
      << "the save listed no picture";
  const std::pair<Who, char> sessions[] = {
      {Who::Author, 'a'}, {Who::Reader, 'r'}, {Who::Colleague, 'o'}, {Who::Customer, 'c'}, {Who::Nobody, 'n'}};
  for (const auto& [who, initial] : sessions) {
    SCOPED_TRACE(std::string("session ") + initial);
    EXPECT_EQ(opens(who, picture, author, reader, readerRights), c.opensTo.find(initial) != std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Records, PictureCases,
                         ::testing::Values(PictureCase{"SentMail", Record::SentMail, "ar"},
                                           // A draft's recipients are listed, but it is not theirs yet.
                                           PictureCase{"Draft", Record::Draft, "a"},
                                           PictureCase{"ReplyQuotingTheSource", Record::Reply, "ar"},
                                           PictureCase{"ForwardQuotingTheSource", Record::Forward, "ar"},
                                           PictureCase{"MeetingNotice", Record::Notice, "ar"},
                                           PictureCase{"Minutes", Record::Minutes, "ar"},
                                           PictureCase{"KnowledgeEntry", Record::Knowledge, "arocn"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PictureGuard, ADraftsPicturesOpenToItsRecipientsOnceSent) {
  const std::string own = "20260105080309sunhao.gif";
  const long long draft = draftToZhaolei(own);
  EXPECT_FALSE(opensTo("zhaolei", own));
  signIn("sunhao");
  mail("zhaolei", "1", shows(own), "", {{"EZQID", std::to_string(draft)}});
  EXPECT_EQ(lastMail(), draft);
  EXPECT_TRUE(opensTo("zhaolei", own));
  EXPECT_FALSE(opensTo("xuli", own));
}

// A draft names whom it will go to, but until it is sent they can neither
// read it nor pass its pictures on by forwarding it.
TEST_F(PictureGuard, ADraftsRecipientCanNeitherReadItNorForwardItsPictures) {
  const std::string own = "20260105080309sunhao.gif";
  const long long draft = draftToZhaolei(own);
  signIn("zhaolei");
  EXPECT_EQ(get("/MessageInfoDis.asp", {{"ZQID", std::to_string(draft)}}).body.find(own), std::string::npos);
  mail("xuli", "1", "<BLOCKQUOTE>" + shows(own) + "</BLOCKQUOTE>", "",
       {{"ZQID", std::to_string(draft)}, {"isToOther", "1"}});
  const long long forward = lastMail();
  ASSERT_NE(forward, draft);
  EXPECT_TRUE(query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source IN ('1', '1Q')", {forward}).eof());
  EXPECT_FALSE(opensTo("zhaolei", own));
  EXPECT_FALSE(opensTo("xuli", own));
  EXPECT_TRUE(opensTo("sunhao", own));
}

TEST_F(PictureGuard, DeletingTheForwardLeavesTheSourcesPicture) {
  const long long source = sourceMail();
  const long long forward = answer(true, source);
  ASSERT_TRUE(opensTo("wangfang", kSourcePicture));
  // The recipient deletes it, then the sender: the forward goes whole.
  signIn("wangfang");
  get("/MulMessageDel.asp", {{"dellist", std::to_string(forward)}, {"box", "inbox"}});
  signIn("zhaolei");
  get("/MulMessageDel.asp", {{"dellist", std::to_string(forward)}, {"box", "sent"}});
  ASSERT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {forward}).eof());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Picture WHERE SourceID = ?", {forward}).toInt64(), 0);
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_TRUE(opensTo("sunhao", kSourcePicture));
  EXPECT_TRUE(opensTo("zhaolei", kSourcePicture));
  EXPECT_FALSE(opensTo("wangfang", kSourcePicture));
  // The source's own delete still takes its picture.
  signIn("zhaolei");
  get("/MulMessageDel.asp", {{"dellist", std::to_string(source)}, {"box", "inbox"}});
  signIn("sunhao");
  get("/MulMessageDel.asp", {{"dellist", std::to_string(source)}, {"box", "sent"}});
  EXPECT_FALSE(stored(kSourcePicture));
}

TEST_F(PictureGuard, ASenderForwardingHisOwnPictureDoesNotMakeItTheForwards) {
  const long long source = sourceMail();
  // The source's picture posted again as one of the forward's uploads.
  mail("wangfang", "0", shows(kSourcePicture), kSourcePicture,
       {{"ZQID", std::to_string(source)}, {"isToOther", "1"}});
  const long long forward = lastMail();
  EXPECT_TRUE(query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = '1'", {forward}).eof());
  get("/MulMessageDel.asp", {{"dellist", std::to_string(forward)}, {"box", "drafts"}});
  EXPECT_TRUE(query("SELECT ZQID FROM ZQ_Email WHERE ZQID = ?", {forward}).eof());
  EXPECT_TRUE(stored(kSourcePicture));
  EXPECT_TRUE(opensTo("zhaolei", kSourcePicture));
}

TEST_F(PictureGuard, OnlyWhatTheBodyStillQuotesIsListed) {
  const long long source = sourceMail();
  // A reply whose quote was cut, saved as a draft.
  signIn("zhaolei");
  mail("wangfang", "0", "<p>不引用</p>", "", {{"ZQID", std::to_string(source)}});
  const long long cut = lastMail();
  mail("wangfang", "1", "<p>不引用</p>", "", {{"EZQID", std::to_string(cut)}});
  EXPECT_FALSE(opensTo("wangfang", kSourcePicture));
  // A draft that quotes it, sent later from the drafts, where the source is
  // no longer posted: what it quoted before stays listed while shown.
  signIn("zhaolei");
  mail("wangfang", "0", shows(kSourcePicture), "", {{"ZQID", std::to_string(source)}});
  const long long draft = lastMail();
  EXPECT_FALSE(opensTo("wangfang", kSourcePicture));
  signIn("zhaolei");
  mail("wangfang", "1", shows(kSourcePicture), "", {{"EZQID", std::to_string(draft)}});
  EXPECT_TRUE(opensTo("wangfang", kSourcePicture));
  // A name that only begins like the picture is no quote of it.
  signIn("zhaolei");
  mail("xuli", "1", "<img src=\"file/" + std::string(kSourcePicture) + "x\">", "", {{"ZQID", std::to_string(source)}});
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
  // A source the saver may not read quotes nothing.
  signIn("xuli");
  mail("xuli", "1", shows(kSourcePicture), "", {{"ZQID", std::to_string(source)}, {"isToOther", "1"}});
  EXPECT_FALSE(opensTo("xuli", kSourcePicture));
}

TEST_F(PictureGuard, AQuoteOfAQuoteOpensToItsReadersToo) {
  const long long forward = answer(true, sourceMail());
  signIn("wangfang");
  mail("xuli", "1", "<p>再转</p>" + shows(kSourcePicture), "",
       {{"ZQID", std::to_string(forward)}, {"isToOther", "1"}});
  EXPECT_TRUE(opensTo("xuli", kSourcePicture));
}

// A database from before the quoted lists is brought forward on start:
// what a stored mail shows of another mail's pictures is listed for it.
TEST_F(PictureGuard, StartUpListsWhatStoredMailsQuote) {
  exec("UPDATE OA_SchemaVersion SET Version = 17");
  const std::string quote = "<p>转发</p>" + shows(kSourcePicture);
  const auto add = [&](const std::string& from, const std::string& to, const std::string& body) {
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus) VALUES ('s', ?, ?, ?, '1')",
         {body, from, to});
    return lastMail();
  };
  const long long source = add("sunhao", "*zhaolei-0-0-0*", shows(kSourcePicture));
  runtime::appendPictures(db(), Value(source), "1", "*" + std::string(kSourcePicture));
  // More mails than the upgrade reads at a time, the quoting one last.
  for (int i = 0; i < 210; ++i) add("zhaolei", "*xuli-0-0-0*", "<p>file/</p>");
  const long long forward = add("zhaolei", "*wangfang-0-0-0*", quote);
  const long long alike = add("zhaolei", "*xuli-0-0-0*", "<img src=\"file/" + std::string(kSourcePicture) + "x\">");
  const long long own = add("sunhao", "*xuli-0-0-0*", quote);
  runtime::appendPictures(db(), Value(own), "1", "*" + std::string(kSourcePicture));
  ASSERT_FALSE(opensTo("wangfang", kSourcePicture));

  runtime::prepareDatabase(db());
  EXPECT_TRUE(opensTo("wangfang", kSourcePicture));
  const auto quoted = [&](long long mail) {
    return scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = '1Q'", {mail}).toText();
  };
  EXPECT_EQ(quoted(forward), "*" + std::string(kSourcePicture));
  EXPECT_EQ(quoted(alike), "");
  EXPECT_EQ(quoted(own), "");
  EXPECT_EQ(quoted(source), "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Picture WHERE Source = '1Q'").toInt64(), 1);
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
}

TEST_F(PictureGuard, ReadersAskingAtOnceGetTheirOwnAnswers) {
  sourceMail();
  const std::pair<std::string, bool> askers[] = {{"sunhao", true}, {"zhaolei", true}, {"wangfang", false}, {"xuli", false}};
  std::vector<std::unique_ptr<Session>> sessions;
  for (const auto& [account, open] : askers) {
    signIn(account);
    auto& browser = sessions.emplace_back(std::make_unique<Session>("AT-ONCE-" + account));
    for (const std::string& key : session().keys()) browser->set(key, session().get(key));
  }
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int round = 0; round < 8; ++round)
    for (std::size_t i = 0; i < sessions.size(); ++i)
      threads.emplace_back([&, i] {
        if (runtime::mayFetchUpload(env_, sessions[i].get(), kSourcePicture) != askers[i].second) ++wrong;
        if (runtime::mayFetchUpload(env_, nullptr, kSourcePicture)) ++wrong;
      });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace lumora
