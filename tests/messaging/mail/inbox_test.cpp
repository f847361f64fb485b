// The inbox: which mails it lists for whom, paging, the kept search terms
// and what each row shows.
#include "tests/messaging/mail/mail_lists_fixture.h"
#include "testkit/cases.h"

namespace lumora::messaging::mail {
namespace {

// Fills u1's inbox with known mails, requests the list page and counts or searches the HTML it
// returns. The paging suite runs one test body over a table of cases, while the other tests store
// hand-picked mails whose recipient text, status or source decides whether and how a row appears.
// Rows are counted by their tick box and padding rows by their grey cell, so the counts depend on
// that exact markup. Search terms and page numbers travel between requests in hidden fields, which
// the tests check and send back.
struct PagingCase {
  std::string name;
  int mails;
  // A dash leaves the field out of the request; other texts are sent as they stand.
  std::string start;
  // The two add up to nine in each case below, since a short page is padded to the full page
  // length.
  long long rows, fillers;
  std::string footer;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as the struct.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class InboxPaging : public MailListTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(InboxPaging, ShowsThePageAskedForOrTheNearestOne) {
  const PagingCase& c = GetParam();
  addInbox(c.mails);
  const Reply r = c.start == "-" ? get("/messagelist.asp") : get("/messagelist.asp", {{"start", c.start}});
  EXPECT_EQ(mailRows(r.body), c.rows);
  EXPECT_EQ(fillerRows(r.body), c.fillers);
  EXPECT_THAT(r.body, HasSubstr("<font color=\"black\">" + c.footer + "</font>"));
  // Odd page numbers are ordinary input and must not leave an error in the log.
  EXPECT_TRUE(r.logLines.empty());
}

// With nine rows a page, 10 mails make two pages and the second holds one row and eight fillers.
// 19 mails make three, the last again with one row. A number past the end, even one too large for
// 64 bits, lands on the last page; text, zero and negative numbers land on the first.
INSTANTIATE_TEST_SUITE_P(
    Inbox, InboxPaging,
    ::testing::Values(PagingCase{"Empty", 0, "-", 0, 9, "没有记录"},
                      PagingCase{"OnePage", 9, "-", 9, 0, "第 1 / 1 页"},
                      PagingCase{"OneMoreThanAPage", 10, "2", 1, 8, "第 2 / 2 页"},
                      PagingCase{"BeyondTheEndIsTheLastPage", 10, "7", 1, 8, "第 2 / 2 页"},
                      PagingCase{"NotANumber", 10, "x' OR 1=1", 9, 0, "第 1 / 2 页"},
                      PagingCase{"Zero", 10, "0", 9, 0, "第 1 / 2 页"},
                      PagingCase{"Negative", 10, "-4", 9, 0, "第 1 / 2 页"},
                      PagingCase{"Huge", 19, "99999999999999999999", 1, 8, "第 3 / 3 页"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MailListTest, PagesAreNewestFirstAndDoNotOverlap) {
  addInbox(12);
  // Twelve mails at five a page give m12 to m8, then m7 to m3, then m2 and m1 with three fillers.
  setRowsPerPage("u1", 5);
  const std::string first = get("/messagelist.asp").body;
  const std::string third = get("/messagelist.asp", {{"start", "3"}}).body;
  // addMail gives all mails the same date, so the order seen here cannot come from the date: the
  // mail stored later stands first.
  EXPECT_LT(first.find(">m12<"), first.find(">m8<"));
  EXPECT_THAT(first, Not(HasSubstr(">m7<")));
  EXPECT_THAT(third, HasSubstr(">m2<"));
  EXPECT_THAT(third, HasSubstr(">m1<"));
  EXPECT_THAT(third, Not(HasSubstr(">m3<")));
  EXPECT_EQ(fillerRows(third), 3);
  EXPECT_THAT(third, HasSubstr(hidden("prevPg", "2")));
  // The next page is simply the current one plus one, so on the last page it names a page 4 that
  // does not exist.
  EXPECT_THAT(third, HasSubstr(hidden("nextPg", "4")));
  // Despite its name the field carries the number of pages, 3, and not the 12 mails.
  EXPECT_THAT(third, HasSubstr(hidden("totalRecord", "3")));
}

TEST_F(MailListTest, InboxListsOnlyWhatTheViewerStillHas) {
  addMail("u2", "*u1-0-0-0*", "0", "", "草稿");              // a draft is never listed
  addMail("u2", "*u3-0-0-0*u1-1-0-0*", "3", "", "已隐藏");  // hidden from its sender
  addMail("x@out.example", "*u1-0-0-0*", "1", "2", "外来");   // fetched
  addMail("u2", "*lin-0-0-0*", "1", "", "给林");             // "li" is a prefix of "lin"
  addMail("u2", "*u3-0-0-0*", "1", "", "给别人");
  addMail("u2", "*U1-0-0-0*", "1", "", "大写");              // another spelling
  addMail("u2", "*u1x-0-0-0*u1-0-0-1*", "1", "", "已删");     // the third field is not "0"
  // The deleted mark sits on u2's item alone. Marks count per item, so u1 still sees the mail.
  addMail("u2", "*u2-0-0-1*u1-0-0-0*", "1", "", "中间");
  // An underscore in a LIKE pattern stands for any one character, so an unescaped a_b would also
  // find the mail to axb.
  addUser("a_b", "pw", "1", "", 7, "下划");
  addMail("u2", "*axb-0-0-0*", "1", "", "通配");

  const std::string u1 = get("/messagelist.asp").body;
  for (const char* shown : {"已隐藏", "外来", "中间"}) EXPECT_THAT(u1, HasSubstr(std::string(">") + shown + "<"));
  for (const char* hiddenMail : {"草稿", "给林", "给别人", "已删", "通配"})
    EXPECT_THAT(u1, Not(HasSubstr(std::string(">") + hiddenMail + "<"))) << hiddenMail;
  signIn("li", {}, 7);
  EXPECT_EQ(mailRows(get("/messagelist.asp").body), 0);
  signIn("a_b", {}, 7);
  EXPECT_EQ(mailRows(get("/messagelist.asp").body), 0);
}

TEST_F(MailListTest, RowsShowSourceSenderMarksAndAttachments) {
  exec("INSERT INTO SA_Email (Username, DisName) VALUES ('u1', '我的<外部>')");
  const long long account = scalar("SELECT MAX(OAID) FROM SA_Email").toInt64();
  const long long fetched = addMail("x@out.example", "*u1-1-0-0*", "1", "2", "<b>外</b>");
  exec("UPDATE ZQ_Email SET EOAID = ?, EmailFromName = ?, ImpDegree = '4' WHERE ZQID = ?",
       {account, "外人", fetched});
  const long long orphan = addMail("y@out.example", "*u1-0-0-0*", "1", "2", "孤");
  // No account has the number 999, so the row must fall back to the text for an unknown source
  // instead of dropping out of the list.
  exec("UPDATE ZQ_Email SET EOAID = 999, ImpDegree = 'D' WHERE ZQID = ?", {orphan});
  // The 1 in the second field is the replied mark, which yields the single yes picture below; the
  // other two mails show the no picture.
  const long long internal = addMail("u2", "*u1-0-1-0*", "1", "", "内");
  exec("UPDATE ZQ_Email SET ImpDegree = '1' WHERE ZQID = ?", {internal});
  addAttachment(internal, 1, "a.doc", "附");
  addAttachment(internal, 2, "b.doc", "附2");

  const std::string body = get("/messagelist.asp").body;
  EXPECT_THAT(body, HasSubstr("&nbsp;我的&lt;外部&gt;</td>"));
  EXPECT_THAT(body, HasSubstr("&nbsp;未知来源</td>"));
  EXPECT_THAT(body, HasSubstr("<a href=\"mailto:x@out.example\">外人&lt;x@out.example&gt;</a>"));
  EXPECT_THAT(body, HasSubstr("&lt;b&gt;外&lt;/b&gt;</a>"));
  EXPECT_THAT(body, HasSubstr("&nbsp;系统帐号</td>"));
  EXPECT_THAT(body, HasSubstr("&nbsp;王二</td>"));
  EXPECT_EQ(count(body, "images/important.GIF"), 1);   // "1"
  EXPECT_EQ(count(body, "images/normal.GIF"), 1);      // "4"; "D" shows none
  EXPECT_EQ(count(body, "images/yes.GIF\" alt=\"已经回复\""), 1);
  EXPECT_EQ(count(body, "images/no.GIF\" alt=\"没有回复\""), 2);
  // Only the orphan and the internal mail are unread; the fetched one was stored with its read
  // mark set.
  EXPECT_EQ(count(body, "images/new.GIF"), 2);  // the fetched mail was read
  // The internal mail has two attachments but gets one clip, so the picture marks a mail and does
  // not count files.
  EXPECT_EQ(count(body, "images/attach.GIF"), 1);
  EXPECT_THAT(body, HasSubstr("<a href=\"MessageInfoDis.asp?ZQID=" + std::to_string(internal) + "\">内</a>"));
  // Month, day and hour are written without a leading zero, minutes and seconds with one.
  EXPECT_THAT(body, HasSubstr("2026-1-4 9:05:00"));
  // The list leaves its own name in the session, and the display page reads it to decide on its
  // reply and forward buttons.
  EXPECT_EQ(session()["CurrentURL"].toText(), "MessageList.asp");
  EXPECT_THAT(body, HasSubstr("var MailBox = \"inbox\";"));
}

// The approval and dispatch notices' coloured prefix is the system's own
// markup: kept at the very start of the subject, in the exact form those
// pages write it; everything else, and every other subject, is text.
TEST_F(MailListTest, NoticeSubjectsKeepTheirPrefixAndEncodeTheRest) {
  // Only the first three start with the exact green or red prefix. The others have it later in the
  // subject, in another colour, in capitals or with an extra attribute, and come out wholly
  // encoded.
  const struct {
    std::string stored, shown;
  } cases[] = {
      {"<font color=green>系统信息--</font>【车辆申请】通过审批",
       "<font color=green>系统信息--</font>【车辆申请】通过审批"},
      {"<font color=red>系统信息--</font>【会议室申请】没有通过审批",
       "<font color=red>系统信息--</font>【会议室申请】没有通过审批"},
      {"<font color=green>系统信息--</font><script>x()</script>",
       "<font color=green>系统信息--</font>&lt;script&gt;x()&lt;/script&gt;"},
      {"回复：<font color=green>系统信息--</font>", "回复：&lt;font color=green&gt;系统信息--&lt;/font&gt;"},
      {"<font color=blue>系统信息--</font>x", "&lt;font color=blue&gt;系统信息--&lt;/font&gt;x"},
      {"<FONT color=green>系统信息--</FONT>x", "&lt;FONT color=green&gt;系统信息--&lt;/FONT&gt;x"},
      {"<font color=green onmouseover=x()>系统信息--</font>",
       "&lt;font color=green onmouseover=x()&gt;系统信息--&lt;/font&gt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Both tables are emptied so that the list holds one mail per case and the recipient rows
    // still mirror EmailTo at TearDown.
    exec("DELETE FROM ZQ_Email");
    exec("DELETE FROM ZQ_EmailRecipient");
    const long long key = addMail("u2", "*u1-0-0-0*", "1", "", c.stored);
    // Matching from the link's start to its closing tag shows that nothing was added or lost
    // around the subject.
    EXPECT_THAT(get("/messagelist.asp").body,
                HasSubstr("<a href=\"MessageInfoDis.asp?ZQID=" + std::to_string(key) + "\">" + c.shown + "</a>"));
  }
}

TEST_F(MailListTest, SearchesBySubjectAndSenderAndNarrowsAResult) {
  addUser("wang", "pw", "1", "", 7, "王小明");
  addMail("wang", "*u1-0-0-0*", "1", "", "周报 一");
  addMail("wang", "*u1-0-0-0*", "1", "", "月报");
  addMail("u2", "*u1-0-0-0*", "1", "", "周报 二");
  const long long fetched = addMail("z@out.example", "*u1-0-0-0*", "1", "2", "周报 外");
  exec("UPDATE ZQ_Email SET EmailFromName = '小明同学' WHERE ZQID = ?", {fetched});
  addMail("u2", "*u1-0-0-0*", "1", "", "100% 完成");

  // The padded keyword is trimmed and matched against the name people see: twice through wang's
  // real name and once through the fetched mail's EmailFromName, which makes three.
  const Reply bySender = post("/messagelist.asp", {{"kind", "EmailFrom"}, {"keyword", " 小明 "}, {"ReSearch", "new"}},
                              {{"action", "search"}});
  EXPECT_EQ(mailRows(bySender.body), 3);
  EXPECT_THAT(bySender.body, HasSubstr("<option value=\"EmailFrom\" selected>发件人</option>"));
  EXPECT_THAT(bySender.body, HasSubstr("name=\"keyword\" size=\"15\" class=\"shorttextkey\" value=\"小明\""));
  // A carried term is the kind, an equals sign and the keyword as percent-encoded UTF-8.
  const std::string kept = "EmailFrom=%E5%B0%8F%E6%98%8E";
  EXPECT_THAT(bySender.body, HasSubstr(hidden("searchcondation", kept)));

  const Reply narrowed = post("/messagelist.asp", {{"kind", "EmailSubject"}, {"keyword", "周报"}, {"ReSearch", "result"},
                                                   {"searchcondation", kept}});
  // Of the three mails by that sender, the monthly report drops out. The second weekly report has
  // the right subject but comes from u2, so the carried term keeps it out.
  EXPECT_EQ(mailRows(narrowed.body), 2);
  EXPECT_THAT(narrowed.body, HasSubstr(">周报 一<"));
  EXPECT_THAT(narrowed.body, HasSubstr(">周报 外<"));
  EXPECT_THAT(narrowed.body, HasSubstr("value=\"result\" checked"));

  // The same carried term is sent again, but with "new" it is ignored and the weekly reports of
  // all senders count.
  const Reply fresh = post("/messagelist.asp", {{"kind", "EmailSubject"}, {"keyword", "周报"}, {"ReSearch", "new"},
                                                {"searchcondation", kept}});
  EXPECT_EQ(mailRows(fresh.body), 3);
  // An empty carried text with "result" is a new search.
  EXPECT_EQ(mailRows(post("/messagelist.asp", {{"kind", "EmailSubject"}, {"keyword", "周报"}, {"ReSearch", "result"},
                                               {"searchcondation", ""}}).body),
            3);
  // Wildcards and quotes in a keyword match themselves.
  EXPECT_EQ(mailRows(post("/messagelist.asp", {{"kind", "EmailSubject"}, {"keyword", "%"}}).body), 1);
  // The quotes reach the query as part of the keyword, so no subject matches; had they ended the
  // string, all five mails would be listed.
  EXPECT_EQ(mailRows(post("/messagelist.asp", {{"kind", "EmailSubject"}, {"keyword", "' OR '1'='1"}}).body), 0);
  // A kind the list does not know restricts nothing; neither does SQL in the carried terms.
  EXPECT_EQ(mailRows(post("/messagelist.asp", {{"kind", "1=1) OR (1"}, {"keyword", "x"}}).body), 5);
  // Once decoded, the part before the equals sign is not a field the list knows, so the term is
  // dropped and all five mails stay.
  EXPECT_EQ(mailRows(post("/messagelist.asp", {{"ReSearch", "result"},
                                               {"searchcondation", "EmailTo%20LIKE%20'%25'=x"}}).body),
            5);
}

TEST_F(MailListTest, AnotherActionWritesTheSearchBarAlone) {
  addInbox(3);
  // An action that is present but empty differs from an absent one, which lists the mails as the
  // last check shows. The capital in "Search" matters too.
  for (const char* action : {"", "other", "Search"}) {
    SCOPED_TRACE(action);
    const std::string body = get("/messagelist.asp", {{"action", action}}).body;
    EXPECT_EQ(mailRows(body), 0);
    EXPECT_THAT(body, Not(HasSubstr("收件箱邮件列表")));
    EXPECT_THAT(body, HasSubstr(hidden("start", "")));
    // No page was computed, so the numbers are those around page 0: -1 before it and 1 after it.
    EXPECT_THAT(body, HasSubstr(hidden("prevPg", "-1")));
    EXPECT_THAT(body, HasSubstr(hidden("nextPg", "1")));
    EXPECT_THAT(body, HasSubstr(hidden("lastPg", "0")));
    EXPECT_THAT(body, HasSubstr("没有记录"));
  }
  EXPECT_EQ(mailRows(get("/MessageList.asp", {{"TypeNumber", "0"}}).body), 3);
}

TEST_F(MailListTest, SignedOutVisitorGetsTheEntryScriptOnly) {
  newSession();
  const Reply r = get("/messagelist.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  // Not even the search bar may be written, unlike the unknown actions above, which still get it.
  EXPECT_THAT(r.body, Not(HasSubstr("searchform")));
}

}  // namespace
}  // namespace lumora::messaging::mail
