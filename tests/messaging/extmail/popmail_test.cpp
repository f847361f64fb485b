// POP3 receiving against a real POP3 server on loopback: the message corpus
// becomes mail rows and files, a mailbox is emptied only as the account
// asks and only once all is stored, nothing is stored twice, a cut line
// loses nothing, and the host policy, the bounds and the one-fetch-at-a-time
// claim hold. Also the wait page in front of it.
#include <gmock/gmock.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/quellin.h"
#include "platform/db/statement_count.h"
#include "platform/sys/registry.h"
#include "runtime/frame/shared_values.h"
#include "testkit/mail_rows.h"
#include "testkit/page_test.h"
#include "tests/platform/mail/pop3_peer.h"
#include "testkit/cases.h"
#include "lumora/source_dir.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testkit::Reply;
using mailtest::Pop3Peer;

// Puts messages into the mailboxes of a POP3 peer, requests the receiving page and compares what
// it left behind: rows in ZQ_Email and its attachment table, files in the upload folder, the
// mailbox itself and the peer's command log. One peer serves the whole suite, while accounts and
// mailboxes are set up for each test. The event log is replaced by a recording one, so the report
// lines of a fetch can be checked too. Messages come from the corpus folder or are built in place.
std::string corpus(const std::string& name) {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/platform/mail/corpus/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the bytes unchanged. A file that cannot be opened yields an empty string, so the
// comparison fails instead of throwing.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A message without a Date or a Content-Type header. The body gets one line end, so the default
// "body" is stored as "<pre>body\r\n</pre><br>".
std::string simple(const std::string& subject, const std::string& body = "body") {
  return "From: a@example.com\nTo: li@lumora.test\nSubject: " + subject + "\n\n" + body + "\n";
}

// Every event-log line, the information ones too; errors still reach the
// fixture's own log.
class RecordingLog final : public sys::EventLog {
 public:
  // Keeps a reference only, so the log passed in must outlive this object.
  explicit RecordingLog(sys::EventLog& errors) : errors_(errors) {}
  void error(std::string_view text) override {
    lines.emplace_back(text);
    errors_.error(text);
  }
  void info(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;

 private:
  sys::EventLog& errors_;
};

class ReceiveMail : public testkit::PageTest {
 protected:
  // The peer is started once for all tests of the suite; the pointer stays null if it could not be
  // started.
  static void SetUpTestSuite() { peer_ = mailtest::startSuitePeer<Pop3Peer>(); }
  static void TearDownTestSuite() { mailtest::stopSuitePeer(peer_); }
  void SetUp() override {
    PageTest::SetUp();
    // Leaves SetUp and skips the test, before anything below can use the null pointer.
    if (!peer_) GTEST_SKIP() << "python3 is not installed";
    env_.settings.mailAllowPrivateHosts = true;
    // From here on the pages report into events_, which passes errors on to the fixture's log.
    env_.log = &events_;
    signIn("li");
    // The accounts of the tests log in with these names and passwords.
    peer_->mailbox("box1", "pw-one");
    peer_->mailbox("box2", "pw-two");
  }
  // The login is the name of the peer's mailbox. The keep flag is a Value so that a test can store
  // NULL as well as a text.
  long long addAccount(const std::string& owner, const std::string& login, const std::string& password,
                       const Value& keep, std::string port = "") {
    // No port given means the port the peer listens on.
    if (port.empty()) port = std::to_string(peer_->port());
    // The password is enciphered with the machine key, as the receiving page has to open it before
    // it can log in.
    const std::string stored =
        sys::Protector(env_.settings.registryRoot / config::kMachineKeyFile).protect(password);
    exec("INSERT INTO SA_Email (Username, DisName, EUsername, EPassword, POPIP, PopPort, IsBaoLiu)"
         " VALUES (?, '外部', ?, ?, '127.0.0.1', ?, ?)",
         {owner, login, stored, port, keep});
    return db().lastInsertId("SA_Email").toInt64();
  }
  // The page leads to the message list whether or not mail could be fetched, so a test must look
  // at the rows, the mailbox or the log to learn the outcome.
  void fetch() {
    const Reply r = get("/OutEmail/PopMail.asp");
    EXPECT_EQ(r.location.value_or(""), "../messagelist.asp");
  }
  // The condition goes into the statement as it stands; values belong in params.
  long long mails(const std::string& where = "1 = 1", const std::vector<Value>& params = {}) {
    return scalar("SELECT COUNT(*) FROM ZQ_Email WHERE " + where, params).toInt64();
  }
  // Ordered by row key and so by the order of storing, which can differ from the order in the
  // mailbox.
  std::vector<std::string> storedUids(long long account) {
    std::vector<std::string> out;
    for (const auto& row : query("SELECT MSGID FROM ZQ_Email WHERE EOAID = ? ORDER BY ZQID", {account}))
      out.push_back(row["MSGID"].toText());
    return out;
  }
  // The shared values as the page sees them: in the host on the embedded
  // engine, in the database on a server engine.
  runtime::SharedValues& shared() {
    if (db().engine() == "sqlite") return env_.sharedValues;
    // Made on first use and kept in the fixture, because the caller gets a reference to it.
    if (!sharedOnDb_) sharedOnDb_ = std::make_unique<runtime::DatabaseSharedValues>(db());
    return *sharedOnDb_;
  }
  std::unique_ptr<runtime::DatabaseSharedValues> sharedOnDb_;
  // log_ belongs to the base class, so it exists before this member and is destroyed after it.
  RecordingLog events_{log_};
  static Pop3Peer* peer_;
};
Pop3Peer* ReceiveMail::peer_ = nullptr;

// What one corpus message must become: the columns of its row and its attachments in serial order.
struct Expected {
  std::string uid, subject, content, fromName, from, priority, to, cc;
  std::vector<std::pair<std::string, std::string>> files;  // stored name, title
};

TEST_F(ReceiveMail, CorpusBecomesRowsAndFiles) {
  const long long account = addAccount("li", "box1", "pw-one", "0");
  // The uids number these names from m1 on, and the expected rows below are looked up by those
  // uids, so a name put in between changes the uids that follow.
  const char* names[] = {"plain_gb2312", "alternative_utf8", "mixed_big5", "broken_latin1",
                         "plain_attachments", "nested_forward", "html_gbk_script"};
  int n = 0;
  for (const char* name : names) peer_->put("box1", "m" + std::to_string(++n) + "-" + name, corpus(std::string(name) + ".eml"));
  fetch();

  // An attachment is stored under its serial number plus the extension of its title, so "会议纪要.doc"
  // becomes 2.doc. Without an extension the number alone is the name, and an untitled one takes
  // that name as its title.
  const Expected expected[] = {
      {"m1-plain_gb2312", "会议通知：朱镕基", "<pre>各位同事：\n明天上午开会。朱镕基 a&lt;b &amp; c&gt;d\n</pre><br>",
       "张三", "zhang@example.cn", "1", "li@lumora.test, wang@lumora.test", "zhao@lumora.test", {}},
      {"m2-alternative_utf8", "季度报告 – final", "<pre>报告见下。 Café =\r\n</pre><br>", "Lee, Ann",
       "ann@example.com", "3", "staff@lumora.test", "", {}},
      {"m3-mixed_big5", "繁體中文附件", "<div>請見<i>附件</i>。</div>", "陳先生", "chen@example.tw", "1",
       "li@lumora.test", "", {{"1.pdf", "报告 2026.pdf"}, {"2.doc", "会议纪要.doc"}, {"3.txt", "evil.txt"}}},
      // Text/Plain is not "text/plain": the HTML body, which this mail has not, so its text.
      {"m4-broken_latin1", "中文主题", "<pre>Café crème, € 5\r\n</pre><br>", "José", "jose@example.es", "3",
       "li@lumora.test", "", {}},
      {"m5-plain_attachments", "无标题", "<pre>The figures are attached.\r\n&lt;not markup&gt;</pre><br>", "",
       "ops@example.com", "3", "li@lumora.test", "", {{"1.png", "chart.png"}, {"2", "2"}}},
      {"m6-nested_forward", "Fwd: original", "<p>see <img src=\"cid:logo\"> below</p>", "", "ann@example.com",
       "5", "li@lumora.test", "", {{"1", "1"}, {"2.eml", "message.eml"}}},
      {"m7-html_gbk_script", "你好", "<p onclick=\"x()\">你好</p><script>alert(1)</script>\r\n", "",
       "spam@example.net", "3", "li@lumora.test", "", {}},
  };
  // Stops here on a wrong count, so that surplus rows are noticed as well as missing ones.
  ASSERT_EQ(mails(), static_cast<long long>(std::size(expected)));
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.uid);
    const auto rows = query("SELECT * FROM ZQ_Email WHERE MSGID = ?", {e.uid});
    ASSERT_FALSE(rows.eof());
    const auto& row = *rows.begin();
    EXPECT_EQ(row["EmailSubject"].toText(), e.subject);
    EXPECT_EQ(row["EmailContent"].toText(), e.content);
    EXPECT_EQ(row["EmailFromName"].toText(), e.fromName);
    EXPECT_EQ(row["EmailFrom"].toText(), e.from);
    EXPECT_EQ(row["ImpDegree"].toText(), e.priority);
    EXPECT_EQ(row["EmailStatus"].toText(), "1");
    // The mail is addressed to the user who fetched it, while the To header of the message is kept
    // only as display text.
    EXPECT_EQ(row["EmailTo"].toText(), "*li-0-0-0*");
    EXPECT_EQ(row["EmailToDis"].toText(), e.to);
    EXPECT_EQ(row["EmailCC"].toText(), e.cc);
    EXPECT_EQ(row["EmailSource"].toText(), "2");
    EXPECT_EQ(row["EOAID"].toInt64(), account);
    const long long key = row["ZQID"].toInt64();
    std::vector<std::pair<std::string, std::string>> files;
    long long serial = 0;
    for (const auto& a : query("SELECT SerialNumber, FileName, FileTitle FROM ZQ_EmailAttachments"
                               " WHERE EmailID = ? ORDER BY SerialNumber", {key})) {
      // The serials must run 1, 2, 3 without a gap.
      EXPECT_EQ(a["SerialNumber"].toInt64(), ++serial);
      files.emplace_back(a["FileName"].toText(), a["FileTitle"].toText());
      // Each mail has a folder of its own, named by its row key, below the folder of the user.
      EXPECT_TRUE(std::filesystem::is_regular_file(uploadDir_ / "li" / std::to_string(key) / a["FileName"].toText()));
    }
    EXPECT_EQ(files, e.files);
  }
  // The file holds the attachment's bytes; a hostile name stayed a title.
  const long long big5 = scalar("SELECT ZQID FROM ZQ_Email WHERE MSGID = 'm3-mixed_big5'").toInt64();
  EXPECT_EQ(slurp(uploadDir_ / "li" / std::to_string(big5) / "2.doc"), "DOC-BYTES");
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "evil.txt"));
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "li" / "evil.txt"));
  EXPECT_THAT(peer_->uids("box1"), IsEmpty());  // IsBaoLiu "0": all stored, so all deleted
  EXPECT_RECIPIENT_ROWS_MATCH(db());

  // Shown through the sanitizer, the files served from where they lie.
  const long long html = scalar("SELECT ZQID FROM ZQ_Email WHERE MSGID = 'm7-html_gbk_script'").toInt64();
  const Reply shown = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(html)}});
  // The row still holds the script and the handler, as the table above expects; they are dropped
  // only when the mail is shown.
  EXPECT_THAT(shown.body, HasSubstr("你好"));
  EXPECT_THAT(shown.body, Not(HasSubstr("alert(1)")));
  EXPECT_THAT(shown.body, Not(HasSubstr("x()")));
  const Reply withFiles = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(big5)}});
  EXPECT_THAT(withFiles.body, HasSubstr("会议纪要.doc"));
  const Reply file = get("/MessageAttach.asp", {{"ZQID", std::to_string(big5)}, {"SerialNumber", "2"}});
  EXPECT_EQ(file.body, "DOC-BYTES");
}

TEST_F(ReceiveMail, DateAsSentOrTheArrival) {
  addAccount("li", "box1", "pw-one", "1");
  peer_->put("box1", "a", corpus("plain_gb2312.eml"));
  peer_->put("box1", "b", corpus("broken_latin1.eml"));  // no Date
  fetch();
  // Epoch seconds of the Date header in the first message. They are turned into local time here,
  // so the test holds in whatever time zone it runs.
  const std::time_t sent = 1767576600;
  std::tm t{};
  localtime_r(&sent, &t);
  const Date local{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  EXPECT_EQ(scalar("SELECT EmailDate FROM ZQ_Email WHERE MSGID = 'a'").toText(), Value(local).toText());
  // Without a Date header the row takes the time of the fixture's clock.
  EXPECT_EQ(scalar("SELECT EmailDate FROM ZQ_Email WHERE MSGID = 'b'").toText(), Value(clock_.now()).toText());
}

TEST_F(ReceiveMail, SubjectsAndBodiesByType) {
  addAccount("li", "box1", "pw-one", "1");
  struct Case {
    std::string uid, message, subject, content;
  };
  // A subject of blanks alone becomes "无标题", but blanks around a text are kept. Plain text is
  // wrapped in a pre element, even when empty, while HTML is stored bare. In s5 the line end
  // before the closing boundary belongs to the boundary, so that content ends without one, unlike
  // s3.
  const Case cases[] = {
      {"s1", simple("   "), "无标题", "<pre>body\r\n</pre><br>"},
      {"s2", simple("  padded  "), "  padded  ", "<pre>body\r\n</pre><br>"},
      {"s3", "From: a@b.test\nSubject: html\nContent-Type: text/html\n\n<b>x</b>\n", "html", "<b>x</b>\r\n"},
      {"s4", "From: a@b.test\nSubject: none\n\n", "none", "<pre></pre><br>"},
      {"s5", "From: a@b.test\nSubject: alt html only\nContent-Type: multipart/alternative; boundary=q\n\n"
             "--q\nContent-Type: text/html\n\n<i>y</i>\n--q--\n", "alt html only", "<i>y</i>"},
  };
  for (const Case& c : cases) peer_->put("box1", c.uid, c.message);
  fetch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    EXPECT_EQ(scalar("SELECT EmailSubject FROM ZQ_Email WHERE MSGID = ?", {c.uid}).toText(), c.subject);
    EXPECT_EQ(scalar("SELECT EmailContent FROM ZQ_Email WHERE MSGID = ?", {c.uid}).toText(), c.content);
  }
}

TEST_F(ReceiveMail, KeptMailIsStoredOnceAndAgainWhenRemoved) {
  const long long account = addAccount("li", "box1", "pw-one", "1");
  peer_->put("box1", "u1", simple("one"));
  peer_->put("box1", "u2", simple("two"));
  fetch();
  // Drops the commands of the first fetch, so the checks below see the second one alone.
  peer_->clearLog("box1");
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("u1", "u2"));
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("u1", "u2"));
  EXPECT_THAT(peer_->log("box1"), Not(HasSubstr("RETR")));  // known ones are not read again
  EXPECT_THAT(peer_->log("box1"), Not(HasSubstr("DELE")));

  // Whether a message is known is decided by its row. With the row gone, u1 is read again and gets
  // a higher key than u2, hence the reversed order.
  exec("DELETE FROM ZQ_Email WHERE MSGID = 'u1'");
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("u2", "u1"));
}

// A fetch of kept mail reads the accounts, their claim and their stored
// mail set-wise: one account more costs no statement more.
TEST_F(ReceiveMail, KnownMailOfMoreAccountsTakesNoMoreStatements) {
  peer_->put("box1", "k1", simple("one"));
  peer_->put("box2", "k2", simple("two"));
  // The first fetch takes in whatever is new, so only the second, which finds nothing to store, is
  // measured. The counter belongs to this thread.
  auto statementsOfAFetch = [this] {
    fetch();  // stores what is new
    const long long before = db::statementsOnThisThread();
    fetch();  // finds it all known
    return db::statementsOnThisThread() - before;
  };
  addAccount("li", "box1", "pw-one", "1");
  const long long one = statementsOfAFetch();
  addAccount("li", "box2", "pw-two", "1");
  // A second account on box1, so that the measurement covers a shared mailbox as well as a
  // separate one. With k1 stored twice and k2 once the mails come to 3.
  addAccount("li", "box1", "pw-one", "1");
  EXPECT_EQ(statementsOfAFetch(), one);
  EXPECT_EQ(mails(), 3);  // each account its own copy of its mailbox
}

// Were the uids compared without regard to case, "abc" would pass for the stored "AbC" and be left
// out. The second fetch shows that neither is stored again.
TEST_F(ReceiveMail, UidsDifferingInCaseAreTwoMessages) {
  const long long account = addAccount("li", "box1", "pw-one", "1");
  peer_->put("box1", "AbC", simple("upper"));
  peer_->put("box1", "abc", simple("lower"));
  fetch();
  fetch();
  EXPECT_EQ(storedUids(account).size(), 2u);
}

// The keep value is a Value and not a string, so that NULL and the empty text stay separate cases.
struct KeepCase {
  std::string name;
  Value keep;
  bool emptied;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class ReceiveKeep : public ReceiveMail, public ::testing::WithParamInterface<KeepCase> {};

// Runs two rounds with the same uid. In the second the message is already known, and with keep "0"
// it must still be deleted from the mailbox although nothing new is stored.
TEST_P(ReceiveKeep, MailboxEmptiedOnlyForKeepExactlyZero) {
  const KeepCase& c = GetParam();
  addAccount("li", "box1", "pw-one", c.keep);
  peer_->put("box1", "k1", simple("one"));
  fetch();
  EXPECT_EQ(mails(), 1);
  EXPECT_EQ(peer_->uids("box1").empty(), c.emptied);
  peer_->put("box1", "k1", simple("one"));  // back again, already stored
  fetch();
  EXPECT_EQ(mails(), 1);
  EXPECT_EQ(peer_->uids("box1").empty(), c.emptied);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Receive, ReceiveKeep,
                         ::testing::Values(KeepCase{"Zero", Value("0"), true}, KeepCase{"One", Value("1"), false},
                                           KeepCase{"Empty", Value(""), false}, KeepCase{"Other", Value("x"), false},
                                           KeepCase{"Null", Value::null(), false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReceiveMail, EmptyMailboxAndNoAccounts) {
  fetch();  // no account: nothing contacted
  EXPECT_EQ(mails(), 0);
  addAccount("li", "box1", "pw-one", "0");
  fetch();
  EXPECT_EQ(mails(), 0);
  // An empty mailbox is still logged in to, unlike the fetch without an account.
  EXPECT_THAT(peer_->log("box1"), HasSubstr("LOGIN box1"));
}

TEST_F(ReceiveMail, CutLineLosesNothingAndStoresNothingTwice) {
  const long long account = addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "c1", simple("one"));
  peer_->put("box1", "c2", corpus("mixed_big5.eml"));
  peer_->put("box1", "c3", simple("three"));
  // Breaks the connection during the second RETR, so c1 is complete, c2 is partial and c3 is not
  // reached.
  peer_->control("box1", "drop_in_retr=2\n");  // the line goes half-way through c2
  fetch();
  // c1 stays stored although the fetch broke off. Deleting waits for the whole mailbox, so even c1
  // is still on the server.
  EXPECT_THAT(storedUids(account), ElementsAre("c1"));
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("c1", "c2", "c3"));  // nothing deleted
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailAttachments").toInt64(), 0);

  // An empty text takes the fault away again. The next fetch recognises c1, stores the other two
  // and only then empties the mailbox.
  peer_->control("box1", "");
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("c1", "c2", "c3"));
  // All three belong to c2, whose first, partial reading left none behind.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailAttachments").toInt64(), 3);
  EXPECT_THAT(peer_->uids("box1"), IsEmpty());
  EXPECT_RECIPIENT_ROWS_MATCH(db());
}

TEST_F(ReceiveMail, RefusedMessageKeepsTheMailbox) {
  const long long account = addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "r1", simple("one"));
  peer_->put("box1", "r2", simple("two"));
  // The server answers the second RETR with an error while the line stays up. The outcome for the
  // mailbox is the same: r1 is stored and nothing is deleted.
  peer_->control("box1", "err_retr=2\n");
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("r1"));
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("r1", "r2"));
}

TEST_F(ReceiveMail, HostPolicyRefusesLoopbackUnlessAllowed) {
  env_.settings.mailAllowPrivateHosts = false;
  addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "h1", simple("one"));
  fetch();
  EXPECT_EQ(mails(), 0);
  EXPECT_EQ(peer_->log("box1"), "");  // never reached the server
  // With the host allowed again, only the port can be the reason that no mail arrives in the loop
  // below.
  env_.settings.mailAllowPrivateHosts = true;
  for (const char* port : {"", "0", "65536", "11 0", "-110"}) {
    SCOPED_TRACE(port);
    exec("UPDATE SA_Email SET PopPort = ?", {port});
    fetch();
    EXPECT_EQ(mails(), 0);
  }
}

// Four accounts share two mailboxes. The twin gets its own copy of t1, the wrong password stores
// nothing, and the account of "wang" is left alone because "li" is the one signed in.
TEST_F(ReceiveMail, EachAccountOnItsOwnAndOnlyTheUsers) {
  const long long first = addAccount("li", "box1", "pw-one", "1");
  const long long twin = addAccount("li", "box1", "pw-one", "1");  // the same mailbox twice
  const long long wrong = addAccount("li", "box2", "not-the-password", "0");
  const long long foreign = addAccount("wang", "box2", "pw-two", "0");
  peer_->put("box1", "t1", simple("one"));
  peer_->put("box2", "t2", simple("two"));
  fetch();
  EXPECT_THAT(storedUids(first), ElementsAre("t1"));
  EXPECT_THAT(storedUids(twin), ElementsAre("t1"));
  EXPECT_THAT(storedUids(wrong), IsEmpty());
  EXPECT_THAT(storedUids(foreign), IsEmpty());
  // The only account of the user on box2 has a wrong password, so t2 must still be there.
  EXPECT_THAT(peer_->uids("box2"), ElementsAre("t2"));
  // The two good accounts and the failing one report a line each; the foreign one reports none.
  ASSERT_EQ(events_.lines.size(), 3u);  // one report per account of the user
  for (const std::string& line : events_.lines) {
    EXPECT_THAT(line, Not(HasSubstr("not-the-password")));
    EXPECT_THAT(line, Not(HasSubstr("pw-one")));
  }
}

TEST_F(ReceiveMail, ReportsWhatItDid) {
  const long long good = addAccount("li", "box1", "pw-one", "0");
  const long long bad = addAccount("li", "box2", "wrong-secret", "0");
  peer_->put("box1", "r1", simple("one"));
  fetch();
  // The first fetch stored r1 and emptied the mailbox, so this copy counts as already stored, and
  // r2 and r3 make up the "2 stored" below.
  peer_->put("box1", "r1", simple("one"));  // back again, already stored
  peer_->put("box1", "r2", simple("two"));
  peer_->put("box1", "r3", simple("three"));
  // Leaves only the lines of the second fetch, one per account in the order the accounts were
  // added.
  events_.lines.clear();
  fetch();
  ASSERT_EQ(events_.lines.size(), 2u);
  EXPECT_EQ(events_.lines[0], "POP3 fetch of account " + std::to_string(good) +
                                  " of li: 2 stored, 1 already stored, mailbox emptied");
  // Only the start is compared, as the line goes on with the port and the cause.
  EXPECT_THAT(events_.lines[1], HasSubstr("POP3 fetch of account " + std::to_string(bad) +
                                          " of li: 0 stored, 0 already stored, mailbox kept; stopped: 127.0.0.1:"));
  EXPECT_THAT(events_.lines[1], Not(HasSubstr("wrong-secret")));
}

TEST_F(ReceiveMail, BoundsLeaveTheRestForTheNextFetch) {
  const long long account = addAccount("li", "box1", "pw-one", "0");
  // Two new messages per fetch. The next fetch recognises b1 and b2, which do not use up the
  // limit, stores b3 and empties the mailbox, since all three are then stored.
  env_.settings.mailFetchMaxMessages = 2;
  for (const char* uid : {"b1", "b2", "b3"}) peer_->put("box1", uid, simple(uid));
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("b1", "b2"));
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("b1", "b2", "b3"));  // not gone through: kept
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("b1", "b2", "b3"));
  EXPECT_THAT(peer_->uids("box1"), IsEmpty());

  // The body of x1 alone has 5000 bytes and exceeds the limit. It is passed over without stopping
  // the fetch, so x2 behind it is stored, but the mailbox is kept because x1 never was.
  env_.settings.mailFetchMaxBytes = 2000;
  peer_->put("box1", "x1", simple("big", std::string(5000, 'x')));
  peer_->put("box1", "x2", simple("small"));
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("b1", "b2", "b3", "x2"));  // the big one never fits
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("x1", "x2"));
}

TEST_F(ReceiveMail, AccountsInFetchArePassedOver) {
  addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "f1", simple("one"));
  // The claim of a fetch that runs for the user's accounts, named as the
  // database compares accounts.
  const std::string claim = "PopMailFetch.li";
  const long long now = std::time(nullptr);
  // The value of the claim is the time at which it lapses, in epoch seconds. Ten minutes ahead
  // means another fetch is still running, so the server is not even contacted.
  shared().set(claim, std::to_string(now + 600));
  fetch();
  EXPECT_EQ(mails(), 0);
  EXPECT_EQ(peer_->log("box1"), "");
  // One second in the past: the claim no longer holds and the next fetch takes it over.
  shared().set(claim, std::to_string(now - 1));  // a fetch that died lapses
  fetch();
  EXPECT_EQ(mails(), 1);
  // A fetch that has finished removes its claim, so the next one need not wait for it to lapse.
  EXPECT_FALSE(shared().get(claim).has_value());
}

TEST_F(ReceiveMail, FailedStoreLeavesNoRowNoFileAndKeepsTheMailbox) {
  const long long account = addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "e1", simple("plain"));
  peer_->put("box1", "e2", corpus("mixed_big5.eml"));
  std::filesystem::create_directories(uploadDir_);
  // A plain file named "li" keeps the folder of that name from being created. The message e1 has
  // no attachments and needs no folder, so only e2 fails.
  std::ofstream(uploadDir_ / "li") << "a file where the user's folder goes";
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("e1"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailAttachments").toInt64(), 0);
  // One message that could not be stored keeps the whole mailbox, e1 included.
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("e1", "e2"));
  EXPECT_RECIPIENT_ROWS_MATCH(db());  // the failed one left no recipient row either
}

// The attachments are written before the store's transaction (an upload
// call inside one is refused here) and put in place by its commit; a store
// that fails after writing them leaves no file behind, staged or placed.
TEST_F(ReceiveMail, AttachmentsAreWrittenBeforeTheTransactionAndAFailedStoreLeavesNone) {
  // Lists the files of all subfolders by their path below the upload folder. They are sorted
  // because the order of a directory walk is not fixed.
  const auto everyFile = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(uploadDir_))
      if (e.is_regular_file()) out.push_back(e.path().lexically_relative(uploadDir_).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const long long account = addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "f1", corpus("mixed_big5.eml"));
  fetch();
  ASSERT_THAT(storedUids(account), ElementsAre("f1"));
  const std::string key = scalar("SELECT ZQID FROM ZQ_Email WHERE MSGID = 'f1'").toText();
  const std::vector<std::string> stored = {"li/" + key + "/1.pdf", "li/" + key + "/2.doc", "li/" + key + "/3.txt"};
  EXPECT_THAT(everyFile(), ::testing::ElementsAreArray(stored));
  EXPECT_EQ(slurp(uploadDir_ / "li" / key / "2.doc"), "DOC-BYTES");
  // No row may be left in this table once the store has committed.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64(), 0);

  peer_->put("box1", "f2", corpus("mixed_big5.eml"));
  // Fails on the last of the three attachment rows, when the mail row and two attachments have
  // already been inserted, so the whole store has to be undone.
  failOn("ZQ_EmailAttachments", "INSERT", "NEW.SerialNumber = 3");
  fetch();
  EXPECT_THAT(storedUids(account), ElementsAre("f1"));
  // These three are the rows of f1; the two that f2 had already inserted are gone.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailAttachments").toInt64(), 3);
  EXPECT_THAT(everyFile(), ::testing::ElementsAreArray(stored));
  // f1 was deleted after its successful store, and f2 remains for a later fetch.
  EXPECT_THAT(peer_->uids("box1"), ElementsAre("f2"));
}

TEST_F(ReceiveMail, SignedOutGoesToTheLogin) {
  addAccount("li", "box1", "pw-one", "0");
  peer_->put("box1", "o1", simple("one"));
  // Account and message are both ready, so only the lost session can keep the mail from being
  // fetched.
  newSession();
  const Reply r = get("/OutEmail/PopMail.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_EQ(mails(), 0);
  EXPECT_EQ(peer_->log("box1"), "");
}

TEST_F(ReceiveMail, WaitPageIsOneFixedDocument) {
  const Reply signedIn = get("/OutEmail/load.asp");
  newSession();
  // Written in capitals on purpose of the comparison: the page must be found regardless of case
  // and be the same without a session.
  const Reply signedOut = get("/OutEmail/LOAD.asp");
  EXPECT_EQ(signedIn.body, signedOut.body);
  // Searching backwards from position 0 can match only at the very start, so the refresh line must
  // open the document.
  EXPECT_EQ(signedIn.body.rfind("<meta http-equiv=\"refresh\" content=\"0;url=PopMail.asp\">", 0), 0u);
  EXPECT_THAT(signedIn.body, HasSubstr("<body background=\"../images/menubg.gif\">"));
  EXPECT_THAT(signedIn.body, HasSubstr("正在接收邮件，请稍候............."));
  EXPECT_THAT(signedIn.body, HasSubstr("\"#050626\", \"#0a0b44\", \"#0f1165\", \"#1a1d95\", \"#1c1fa7\", "
                                       "\"#1c20c8\", \"#060cff\", \"#2963f8\""));
  EXPECT_THAT(signedIn.body, HasSubstr("flashs();\nstr();\n</script>"));
}

}  // namespace
}  // namespace lumora
