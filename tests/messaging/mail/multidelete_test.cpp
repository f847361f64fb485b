// The multi-delete of the mail lists: what a delete from each box does to
// the row, its recipients and its files, and what it refuses to touch.
#include "tests/messaging/mail/mail_lists_fixture.h"
#include "testkit/cases.h"

namespace lumora::messaging::mail {
namespace {

// Deletes mails through the lists' multi-delete page and then reads the database and the upload
// folder to see what is left. The table-driven suite crosses the box named in the request with
// sender, recipients, status and source, since these together decide whether a row is kept,
// hidden, shortened or removed. Files and their rows go only when the mail row itself goes. The
// single tests after it cover the key list, stored file names, the two pages before the delete,
// and a signed-out visitor.
struct DeleteCase {
  std::string name;
  std::string box;  // the request value; "-" for none
  std::string from, to, status, source;
  std::string after;  // "gone", or EmailStatus "|" EmailTo of the row that stays
  // Covers the attachment, both pictures and their database rows together. The mail's own folder
  // follows a narrower rule, checked at the end of the test.
  bool filesGo;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteOutcomes : public MailListTest, public ::testing::WithParamInterface<DeleteCase> {};

// u1 deletes one mail with an attachment and two pictures.
TEST_P(DeleteOutcomes, ActsOnTheBoxTheListNamed) {
  const DeleteCase& c = GetParam();
  // Whatever another tab left in the session, the request's box decides.
  session().set("CurrentURL", Value("ZQ_EmailCaoGao.asp"));
  const long long mail = addMail(c.from, c.to, c.status, c.source);
  addAttachment(mail, 1, "att.doc", "附");
  // One row names both pictures, with a star before each name, so a delete has to split the text
  // to find the files.
  exec("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (?, '1', '*p1.gif*p2.gif')", {mail});
  writeUpload("p1.gif", "x");
  writeUpload("p2.gif", "x");
  // The folder is made for ordinary mails too, so that the last check can show it staying behind
  // when they go.
  const std::string folder = "u1/" + std::to_string(mail);
  writeUpload(folder + "/fetched.eml", "x");

  Fields request = {{"dellist", std::to_string(mail)}};
  // A dash in the table means the request carries no box at all.
  if (c.box != "-") request.emplace_back("box", c.box);
  const Reply r = get("/MulMessageDel.asp", request);
  // The redirect is the same whether or not the mail was deleted, so the outcome has to be read
  // from the database.
  EXPECT_EQ(r.location, "messagelist.asp");
  EXPECT_TRUE(r.logLines.empty());

  const db::Recordset row = query("SELECT EmailStatus, EmailTo FROM ZQ_Email WHERE ZQID = ?", {mail});
  EXPECT_EQ(row.eof() ? std::string("gone") : row["EmailStatus"].toText() + "|" + row["EmailTo"].toText(), c.after);
  EXPECT_EQ(!uploaded("att.doc"), c.filesGo);
  EXPECT_EQ(!uploaded("p1.gif") && !uploaded("p2.gif"), c.filesGo);
  const bool rowsGone =
      scalar("SELECT COUNT(*) FROM ZQ_EmailAttachments WHERE EmailID = ?", {mail}).toInt64() == 0 &&
      scalar("SELECT COUNT(*) FROM OA_Picture WHERE SourceID = ?", {mail}).toInt64() == 0;
  EXPECT_EQ(rowsGone, c.filesGo);
  // Only a fetched mail, source 2, takes its folder along. OwnDraftGoesWhole removes the row and
  // the files but leaves this folder.
  EXPECT_EQ(!uploaded(folder), c.source == "2" && c.filesGo);
}

// From the sent box, status 1 becomes 3 while a recipient item remains, and the row goes when none
// does. From the inbox only the viewer's items are cut out: *u3-0-0-0*u1-1-0-0*u2-0-0-0* becomes
// *u3-0-0-0*u2-0-0-0*, and the last one leaves a lone star. The row then goes if the sender had
// already hidden it or the mail was fetched. Names match whole but in either letter case, so u10
// is not u1 while U1 is.
INSTANTIATE_TEST_SUITE_P(
    MultiDelete, DeleteOutcomes,
    ::testing::Values(
        DeleteCase{"OwnDraftGoesWhole", "drafts", "u1", "*u2-0-0-0*", "0", "", "gone", true},
        DeleteCase{"SentMailIsNoDraft", "drafts", "u1", "*u2-0-0-0*", "1", "", "1|*u2-0-0-0*", false},
        DeleteCase{"OthersDraftStays", "drafts", "u2", "*u1-0-0-0*", "0", "", "0|*u1-0-0-0*", false},
        DeleteCase{"SentIsHiddenWhileRecipientsKeepIt", "sent", "u1", "*u2-1-0-0*", "1", "", "3|*u2-1-0-0*", false},
        DeleteCase{"SentWithoutRecipientsGoes", "sent", "u1", "*", "1", "", "gone", true},
        DeleteCase{"SentByOtherStays", "sent", "u2", "*u1-0-0-0*", "1", "", "1|*u1-0-0-0*", false},
        DeleteCase{"DraftIsNotSentMail", "sent", "u1", "*u2-0-0-0*", "0", "", "0|*u2-0-0-0*", false},
        DeleteCase{"SenderAlsoRecipientKeepsInbox", "sent", "u1", "*u1-0-0-0*", "1", "", "3|*u1-0-0-0*", false},
        DeleteCase{"InboxTakesTheItemOut", "inbox", "u2", "*u3-0-0-0*u1-1-0-0*u2-0-0-0*", "1", "",
                   "1|*u3-0-0-0*u2-0-0-0*", false},
        DeleteCase{"LastRecipientOfVisibleMailKeepsRow", "inbox", "u2", "*u1-0-0-0*", "1", "", "1|*", false},
        DeleteCase{"LastRecipientOfHiddenMailRemovesIt", "inbox", "u2", "*u1-0-0-0*", "3", "", "gone", true},
        DeleteCase{"HiddenMailOthersStillHave", "inbox", "u2", "*u1-0-0-0*u3-0-0-0*", "3", "", "3|*u3-0-0-0*", false},
        DeleteCase{"FetchedGoesAtOnce", "inbox", "x@out.example", "*u1-0-0-0*", "1", "2", "gone", true},
        DeleteCase{"DuplicateItemsAllGo", "inbox", "u2", "*u1-0-0-0*u1-1-0-0*", "3", "", "gone", true},
        DeleteCase{"NotARecipient", "inbox", "u2", "*u10-0-0-0*u11-0-0-0*", "3", "", "3|*u10-0-0-0*u11-0-0-0*", false},
        DeleteCase{"OtherLetterCaseIsTheRecipient", "inbox", "u2", "*u10-0-0-0*U1-0-0-0*", "3", "", "3|*u10-0-0-0*", false},
        DeleteCase{"DraftFromInboxStays", "inbox", "u2", "*u1-0-0-0*", "0", "", "0|*u1-0-0-0*", false},
        DeleteCase{"NoBoxIsTheInbox", "-", "u1", "*u2-0-0-0*", "0", "", "0|*u2-0-0-0*", false},
        DeleteCase{"UnknownBoxIsTheInbox", "ZQ_EmailCaoGao.asp", "u1", "*u2-0-0-0*", "0", "", "0|*u2-0-0-0*",
                   false}),
    [](const auto& info) { return info.param.name; });

TEST_F(MailListTest, SeveralKeysOddPartsAndRepeats) {
  const long long a = addMail("u2", "*u1-0-0-0*u3-0-0-0*", "1");
  const long long b = addMail("u2", "*u3-0-0-0*u1-0-0-0*", "1");
  // The list holds the first key twice, text, an empty part, a negative number and a key without a
  // mail. The second real key stands after most of these, so reaching it shows that odd parts are
  // skipped and do not end the run.
  const std::string list = std::to_string(a) + "*x1*" + std::to_string(a) + "**-3*" + std::to_string(b) + "*999";
  const Reply r = get("/MulMessageDel.asp", {{"dellist", list}, {"box", "inbox"}});
  EXPECT_EQ(r.location, "messagelist.asp");
  EXPECT_EQ(recipientsOf(a), "*u3-0-0-0*");
  EXPECT_EQ(recipientsOf(b), "*u3-0-0-0*");
}

TEST_F(MailListTest, EmptyListIsABlankPage) {
  // The mail is u1's own draft, which the drafts box would delete if the list named it, so its
  // survival is due to the empty list.
  const long long a = addMail("u1", "*u2-0-0-0*", "0");
  for (const Fields& q : {Fields{}, Fields{{"dellist", ""}, {"box", "drafts"}}}) {
    const Reply r = get("/MulMessageDel.asp", q);
    // A blank reply has no Location header at all, unlike a delete that found nothing to do, which
    // still redirects.
    EXPECT_FALSE(r.location.has_value());
    EXPECT_EQ(r.body, "");
  }
  EXPECT_EQ(mailCount(), 1);
  EXPECT_EQ(recipientsOf(a), "*u2-0-0-0*");
}

TEST_F(MailListTest, StoredNamesThatLeaveTheFolderDeleteNothing) {
  const long long mail = addMail("u1", "*u2-0-0-0*", "0");
  // One name climbs out of the upload folder and the other points into a subfolder; neither is a
  // plain file name.
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES (?, 1, '../outside.doc'),"
       " (?, 2, 'sub/in.doc')",
       {mail, mail});
  // The second picture name is plain and must still be deleted although the one before it in the
  // same text is refused.
  exec("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (?, '1', '*../up.gif*ok.gif')", {mail});
  writeUpload("sub/in.doc", "x");
  writeUpload("ok.gif", "x");
  const std::filesystem::path outside = uploadDir_.parent_path() / "outside.doc";
  // The file has to exist beforehand, or the check that it is still there would prove nothing.
  std::ofstream(outside) << "x";
  const Reply r = get("/MulMessageDel.asp", {{"dellist", std::to_string(mail)}, {"box", "drafts"}});
  EXPECT_EQ(r.location, "messagelist.asp");
  // Refused file names do not hold up the delete: the mail row goes and only those files stay.
  EXPECT_EQ(mailCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(uploaded("sub/in.doc"));
  EXPECT_FALSE(uploaded("ok.gif"));
  // The file lies beside the upload folder, not in it, so the test removes it itself.
  std::filesystem::remove(outside);
}

TEST_F(MailListTest, ConfirmAndWaitPagesCarryTheBox) {
  newSession();  // both run without a login
  const Reply confirm = get("/DelMulmessage.asp", {{"dellist", "3*5"}, {"box", "sent"}});
  EXPECT_THAT(confirm.body, HasSubstr("<input type=\"hidden\" name=\"box\" value=\"sent\">"));
  const Reply wait = post("/DelMulmessageWait.asp", {{"dellist", "3*5"}, {"box", "sent"}});
  // The star between the keys is percent-encoded as %2A for the address, and the ampersand is
  // written as an entity because the address stands in an HTML attribute.
  EXPECT_THAT(wait.body, HasSubstr("url=MulMessageDel.asp?dellist=3%2A5&amp;box=sent\""));
}

TEST_F(MailListTest, SignedOutVisitorDeletesNothing) {
  // A signed-in u1 could delete this draft with the very same request, so only the new session
  // explains why it stays.
  const long long mail = addMail("u1", "*u2-0-0-0*", "0");
  newSession();
  const Reply r = get("/MulMessageDel.asp", {{"dellist", std::to_string(mail)}, {"box", "drafts"}});
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_EQ(mailCount(), 1);
}

}  // namespace
}  // namespace lumora::messaging::mail
