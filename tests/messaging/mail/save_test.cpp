// The save and send page: recipients, drafts, the reply mark and the
// attachments and pictures that come with a mail.
#include "tests/messaging/mail/mail_fixture.h"

namespace lumora::messaging::mail {
namespace {

// `posted` is the recipient field as the form sends it, with items parted by `;` and a trailing
// `#` marking a department key. `stored` is the expected recipient text: `*` around each item, an
// item being the account and three numbers that all start at 0.
struct RecipientCase {
  std::string name, posted, stored;
};

// Each case rests on the fixture's staff, where department 12 expands to u2 and u3. In the first
// case u1 comes from its own item, then `12#` adds u2 and u3, and the empty item after the last
// `;` adds nothing.
TEST_F(MailTest, RecipientsAreActiveStaffOnceEachWithDepartmentsExpanded) {
  // Order follows the posted list, and a later duplicate is dropped: `u2;u2;12#` gives u2 once and
  // then only u3 from the department. The `li;lin` case needs whole accounts compared, since one
  // is the start of the other. `12 OR 1=1#` must not be read as department 12.
  const RecipientCase cases[] = {
      {"DepartmentMembersWithoutTheDeparted", "u1;12#;", "*u1-0-0-0*u2-0-0-0*u3-0-0-0*"},
      {"DuplicatesMerged", "u2;u2;12#", "*u2-0-0-0*u3-0-0-0*"},
      {"SpellingOfTheUserTable", "U2", "*u2-0-0-0*"},
      {"UnknownAndDepartedLeftOut", "nobody;gone;u3", "*u3-0-0-0*"},
      {"OnlyEmptyItems", ";", "*"},
      {"DepartmentNotANumber", "x#;12 OR 1=1#", "*"},
      {"PrefixAccounts", "li;lin", "*li-0-0-0*lin-0-0-0*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The save is answered as sent even where no account remains and the stored list is a bare
    // `*`. Only a wholly empty recipient field is refused, as NoRecipientStoresNothing shows.
    const Reply reply = save(mailFields(c.posted));
    EXPECT_EQ(reply.location, box("邮件发送成功！"));
    EXPECT_EQ(recipientsOf(lastMail()), c.stored);
  }
}

TEST_F(MailTest, TheRowHoldsWhatWasPosted) {
  save(mailFields("u2", "0"));
  const auto rs = query("SELECT * FROM ZQ_Email WHERE ZQID = ?", {lastMail()});
  // The subject is stored with its raw `<b>`, so a page that shows it has to encode it itself.
  EXPECT_EQ(rs["EmailSubject"].toText(), "主题<b>");
  EXPECT_EQ(rs["EmailContent"].toText(), "<p>你好</p>");
  EXPECT_EQ(rs["EmailFrom"].toText(), "u1");
  EXPECT_EQ(rs["ImpDegree"].toText(), "B");
  EXPECT_EQ(rs["EmailStatus"].toText(), "0");
}

TEST_F(MailTest, NoRecipientStoresNothing) {
  for (const char* status : {"1", "0"}) {
    // Sending ("1") and saving a draft ("0") are both refused, so a draft without recipients
    // cannot be stored either.
    const Reply reply = save(mailFields("", status));
    EXPECT_EQ(reply.body, "收件人不能为空");
  }
  EXPECT_EQ(mailCount(), 0);
}

// Only status "1" gets the words for a sent mail. An empty status is answered like "0", as a saved
// draft.
TEST_F(MailTest, AnswerFollowsTheStatus) {
  EXPECT_EQ(save(mailFields("u2", "1")).location, box("邮件发送成功！"));
  EXPECT_EQ(save(mailFields("u2", "0")).location, box("邮件保存成功！"));
  EXPECT_EQ(save(mailFields("u2", "")).location, box("邮件保存成功！"));
}

// EZQID names the draft to write over. The stored list is replaced whole, not merged: u3 with its
// 1 goes and u2 starts at zeros. The status moves from "0" to "1" in the same row, so sending a
// draft adds no second mail.
TEST_F(MailTest, OwnDraftIsRewrittenInPlace) {
  const long long draft = addMail("u1", "*u3-1-0-0*", "0");
  Fields f = mailFields("u2");
  f.push_back({"EZQID", std::to_string(draft)});
  save(f);
  EXPECT_EQ(mailCount(), 1);
  EXPECT_EQ(recipientsOf(draft), "*u2-0-0-0*");
  EXPECT_EQ(scalar("SELECT EmailStatus FROM ZQ_Email WHERE ZQID = ?", {draft}).toText(), "1");
}

// Three keys fail for different reasons: a draft of u2, a mail u1 has already sent, and 999, which
// no mail has. All get the same answer, and the count stays at 2 because a refused key must not
// fall back to storing a new mail.
TEST_F(MailTest, DraftsOfOthersAndSentMailsAreNotRewritten) {
  const long long others = addMail("u2", "*u1-0-0-0*", "0");
  const long long sent = addMail("u1", "*u2-0-0-0*", "1");
  for (const long long key : {others, sent, 999LL}) {
    SCOPED_TRACE(key);
    Fields f = mailFields("u3");
    f.push_back({"EZQID", std::to_string(key)});
    const Reply reply = save(f);
    EXPECT_EQ(reply.location, box("邮件草稿已不存在！"));
  }
  EXPECT_EQ(mailCount(), 2);
  EXPECT_EQ(recipientsOf(others), "*u1-0-0-0*");
  EXPECT_EQ(recipientsOf(sent), "*u2-0-0-0*");
}

// In a reply, ZQID names the mail being answered. The save sets the second number of the signed-in
// user's item, so `u2-1-0-0` becomes `u2-1-1-0` while u1's item in the same list stays as it was.
TEST_F(MailTest, ReplyMarksTheSourceOnceAndOnlyTheRepliersItem) {
  signIn("u2", {}, 12);
  const long long source = addMail("u1", "*u1-0-0-0*u2-1-0-0*");
  // This mail also lists u2, so an update that looked only for the account and not for the mail's
  // key would show here.
  const long long other = addMail("u3", "*u2-1-0-0*");
  Fields f = mailFields("u1");
  f.push_back({"ZQID", std::to_string(source)});
  save(f);
  EXPECT_EQ(recipientsOf(source), "*u1-0-0-0*u2-1-1-0*");
  EXPECT_EQ(recipientsOf(other), "*u2-1-0-0*");
  // A second reply leaves the 1 in place, since the number is a mark and not a count of replies.
  save(f);
  EXPECT_EQ(recipientsOf(source), "*u1-0-0-0*u2-1-1-0*");
  // Saved as a draft, a reply marks too.
  const long long third = addMail("u1", "*u2-0-0-0*");
  // Here u2's first number is still 0, and it stays 0: the reply sets the second number alone.
  Fields draft = mailFields("u1", "0");
  draft.push_back({"ZQID", std::to_string(third)});
  save(draft);
  EXPECT_EQ(recipientsOf(third), "*u2-0-1-0*");
}

// `isToOther` set to "1" turns the ZQID from a mail being answered into one being forwarded, so
// its recipient list must come through the save unchanged.
TEST_F(MailTest, ForwardAndForeignSourceAreNotMarked) {
  signIn("u2", {}, 12);
  const long long forwarded = addMail("u1", "*u2-1-0-0*");
  Fields f = mailFields("u3");
  f.push_back({"ZQID", std::to_string(forwarded)});
  f.push_back({"isToOther", "1"});
  save(f);
  EXPECT_EQ(recipientsOf(forwarded), "*u2-1-0-0*");
  // The wizard's "0" and a key that is not a number mark nothing.
  for (const char* key : {"0", "x", ""}) {
    // An unusable source key does not stop the mail: it is still sent, just without a mark.
    Fields g = mailFields("u3");
    g.push_back({"ZQID", key});
    EXPECT_EQ(save(g).location, box("邮件发送成功！"));
  }
  EXPECT_EQ(recipientsOf(forwarded), "*u2-1-0-0*");
}

// A title belongs to the file with the same number in its field name, whatever the order of the
// fields. Attach2 carries no file name, so it gets no row, and serial numbers run on without a
// gap: Attach4 becomes attachment 2.
TEST_F(MailTest, NewAttachmentsGetRowsOnlyForStoredFiles) {
  Fields f = mailFields("u2");
  f.push_back({"AttachTitle1", "报告"});
  f.push_back({"AttachTitle4", "图"});
  f.push_back({"AttachTitle2", "空"});
  save(f, {FilePart{"Attach1", "r.doc", "application/msword", "DOC"},
           FilePart{"Attach2", "", "application/octet-stream", ""},
           FilePart{"Attach4", "p.gif", "image/gif", "GIF89a"}});
  const long long mail = lastMail();
  const std::string k = std::to_string(mail);
  // Each entry reads serial, file name, title. The name is built from the mail's key, the serial
  // and the posted file's extension.
  EXPECT_EQ(attachmentsOf(mail), (std::vector<std::string>{"1:E-" + k + "-1.doc:报告",
                                                           "2:E-" + k + "-2.gif:图"}));
  EXPECT_TRUE(uploaded(storedFile(mail, 1)));
  EXPECT_TRUE(uploaded(storedFile(mail, 2)));
  // The stored name cannot be told from the mail's key alone.
  EXPECT_NE(storedFile(mail, 1), "E-" + k + "-1.doc");
  EXPECT_FALSE(leftWaiting());
}

// The draft being saved is named by EZQID, and an attachment leaves it only if its own AttachOAID
// names that same draft and its DelAttach flag is "1".
TEST_F(MailTest, DraftAttachmentRemovedOnlyFromTheDraftBeingSaved) {
  const long long draft = addMail("u1", "*u2-0-0-0*", "0");
  const long long foreign = addMail("u2", "*u3-0-0-0*", "1");
  const std::string d = std::to_string(draft), o = std::to_string(foreign);
  addAttachment(draft, 1, "E-" + d + "-1.doc", "一");
  addAttachment(draft, 2, "E-" + d + "-2.doc", "二");
  addAttachment(draft, 3, "E-" + d + "-3.doc", "三");
  addAttachment(foreign, 1, "E-" + o + "-1.doc", "外");
  Fields f = mailFields("u2", "0");
  f.push_back({"EZQID", d});
  // In the first group DelFile3 names the file of attachment 1 while SerialNumber3 says 3. The row
  // and file of 3 go and those of 1 stay, so the serial decides and not the posted file name.
  for (const auto& group : std::vector<Fields>{
           {{"DelAttach3", "1"}, {"DelFile3", "E-" + d + "-1.doc"}, {"AttachOAID3", d},
            {"SerialNumber3", "3"}},
           // Keys of another mail are refused, whatever the file field says.
           {{"DelAttach9", "1"}, {"DelFile9", "E-" + o + "-1.doc"}, {"AttachOAID9", o},
            {"SerialNumber9", "1"}},
           {{"DelAttach2", "0"}, {"DelFile2", "x"}, {"AttachOAID2", d}, {"SerialNumber2", "2"}}})
    f.insert(f.end(), group.begin(), group.end());
  // Removal comes before the new file is numbered: with 3 gone and 1 and 2 left, the new file
  // takes serial 3. Its `.txt` ending tells it from the removed `.doc`.
  f.push_back({"AttachTitle1", "新"});
  save(f, {FilePart{"Attach1", "n.txt", "text/plain", "new"}});
  EXPECT_EQ(attachmentsOf(draft),
            (std::vector<std::string>{"1:E-" + d + "-1.doc:一", "2:E-" + d + "-2.doc:二",
                                      "3:E-" + d + "-3.txt:新"}));
  EXPECT_TRUE(uploaded("E-" + d + "-1.doc"));
  EXPECT_FALSE(uploaded("E-" + d + "-3.doc"));
  EXPECT_EQ(attachmentsOf(foreign), std::vector<std::string>{"1:E-" + o + "-1.doc:外"});
  EXPECT_TRUE(uploaded("E-" + o + "-1.doc"));
}

// A forward copies the chosen files under names of the new mail, so the source keeps its own file
// and the two mails can later be deleted apart.
TEST_F(MailTest, ForwardTakesOverTheSourcesAttachmentsUnderItsOwnNames) {
  signIn("u2", {}, 12);
  const long long source = addMail("u1", "*u2-1-0-0*");
  const long long fetched = addMail("x@out.test", "*u2-1-0-0*", "1", "2");
  const long long foreign = addMail("u1", "*u3-0-0-0*");
  const std::string s = std::to_string(source), f2 = std::to_string(fetched);
  addAttachment(source, 1, "E-" + s + "-1.docx", "方案", "DOCX");
  addAttachment(source, 2, "E-" + s + "-2.doc", "缺", "");  // its file is gone
  // The row is written directly because this name does not follow the `E-` pattern. Its file lies
  // in a folder for the user and the mail, not at the top of the upload folder.
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (?, 1, 'notes.gz', 'notes.gz')", {fetched});
  writeUpload("u2/" + f2 + "/notes.gz", "GZ");
  addAttachment(foreign, 1, "E-" + std::to_string(foreign) + "-1.doc", "秘");

  Fields f = mailFields("u3");
  // Of four choices only the first is taken over. The second has no file, the third belongs to a
  // mail other than the source, and the fourth has its flag at "0". The title comes from the
  // source's row, so the posted `改名` is ignored.
  f.insert(f.end(), {{"ZQID", s}, {"isToOther", "1"},
                     {"NowAttach1", "1"}, {"FileNowAttach1", "E-" + s + "-1.docx"}, {"CFileDis1", "改名"},
                     {"NowAttach2", "1"}, {"FileNowAttach2", "E-" + s + "-2.doc"}, {"CFileDis2", "缺"},
                     {"NowAttach3", "1"}, {"FileNowAttach3", "E-" + std::to_string(foreign) + "-1.doc"}, {"CFileDis3", "秘"},
                     {"NowAttach4", "0"}, {"FileNowAttach4", "E-" + s + "-1.docx"}, {"CFileDis4", "x"}});
  save(f);
  const long long mail = lastMail();
  const std::string k = std::to_string(mail);
  EXPECT_EQ(attachmentsOf(mail), std::vector<std::string>{"1:E-" + k + "-1.docx:方案"});
  EXPECT_TRUE(uploaded(storedFile(mail, 1)));
  EXPECT_TRUE(uploaded("E-" + s + "-1.docx"));

  Fields g = mailFields("u3");
  g.insert(g.end(), {{"ZQID", f2}, {"isToOther", "1"}, {"NowAttach1", "1"},
                     {"FileNowAttach1", "notes.gz"}, {"CFileDis1", "notes.gz"}});
  save(g);
  const std::string k2 = std::to_string(lastMail());
  EXPECT_EQ(attachmentsOf(lastMail()), std::vector<std::string>{"1:E-" + k2 + "-1.gz:notes.gz"});
  EXPECT_TRUE(uploaded(storedFile(lastMail(), 1)));
  EXPECT_FALSE(leftWaiting());
}

// A picture is listed if it is recorded for the sender and its file exists. Of the five posted
// names two pass: one is recorded for u2, `../x.gif` is not recorded at all, and u1_9 has a record
// but no file.
TEST_F(MailTest, PicturesListedOnlyWhenTheSenderStoredThem) {
  writeUpload("20260105080309u1.gif", "GIF89a");
  writeUpload("20260105080309u1_2.gif", "GIF89a");
  writeUpload("20260105080309u2.gif", "GIF89a");
  // As the editor's receiver recorded them; u1_9 was never stored.
  for (const char* name : {"20260105080309u1.gif", "20260105080309u1_2.gif", "20260105080309u1_9.gif", "20260105080310u1.png"})
    recordUpload(name, "u1");
  recordUpload("20260105080309u2.gif", "u2");
  Fields f = mailFields("u2", "0");
  f.push_back({"ContentPicture", "*20260105080309u1.gif*20260105080309u2.gif*../x.gif*"
                                 "20260105080309u1_9.gif*20260105080309u1_2.gif"});
  save(f);
  const long long draft = lastMail();
  // The row is read afresh at each call, since the second save changes it.
  const auto picture = [&] {
    return scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = '1'", {draft})
        .toText();
  };
  EXPECT_EQ(picture(), "*20260105080309u1.gif*20260105080309u1_2.gif");
  // A second save of the draft adds its own pictures after the first.
  writeUpload("20260105080310u1.png", "PNG");
  Fields again = mailFields("u2", "0");
  again.push_back({"EZQID", std::to_string(draft)});
  again.push_back({"ContentPicture", "*20260105080310u1.png"});
  save(again);
  EXPECT_EQ(picture(), "*20260105080309u1.gif*20260105080309u1_2.gif*20260105080310u1.png");
  // No pictures: no row.
  save(mailFields("u2"));
  EXPECT_TRUE(query("SELECT * FROM OA_Picture WHERE SourceID = ?", {lastMail()}).eof());
}

// Without a login the answer leads to `default.htm`, and the count shows that the check comes
// before anything is stored.
TEST_F(MailTest, SavingNeedsALogin) {
  newSession();
  const Reply reply = save(mailFields("u2"));
  EXPECT_THAT(reply.body, HasSubstr("default.htm"));
  EXPECT_EQ(mailCount(), 0);
}

}  // namespace
}  // namespace lumora::messaging::mail
