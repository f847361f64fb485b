// Every road of an external send through the upload folder, walked with the
// folder's file server stopped past the bound: a file the send is to carry
// from the folder refuses it at once in its own words, a file of the post
// goes with the post, the result box touches nothing there; none answers
// with a raw error or a path, and nothing is stored. And the mail server is
// waited for with the page's connection handed back.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/db/db.h"
#include "tests/messaging/extsend/send_fixture.h"
#include "tests/support/stalled_uploads.h"

namespace lumora::messaging::extsend {
namespace {

namespace fs = std::filesystem;

// Every file and folder below the upload folder.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    out.insert(it->path().lexically_relative(folder).generic_string());
  return out;
}

using Ask = std::function<Reply()>;

struct Road {
  std::string name;
  std::function<Ask()> setUp;           // its files and rows (no call of the pages' unit), then the ask
  std::optional<std::string> location;  // the answer's redirect; none: a page
  std::vector<std::string> sent;        // the names attached to the mail sent; none: nothing is sent
};

class SendRoads : public SendMail {
 protected:
  Reply send(Fields extra, const std::vector<testkit::FilePart>& files, long long zqid = 0) {
    Fields f = form();
    if (zqid) set(f, "ZQID", std::to_string(zqid));
    f.insert(f.end(), extra.begin(), extra.end());
    return postMultipart("/SA_EmailSendDo.asp", f, files);
  }
  // The forward of a mail of the writer's with one attachment, lying where
  // its kind keeps it.
  Ask forward(bool fetched) {
    const long long mail = fetched ? addMail("zhou@outside.test", "*writer-0-0-0*", "2", account_)
                                   : addMail("sender", "*writer-0-0-0*", "");
    const std::string file = "carried" + std::to_string(mail) + ".pdf";
    addAttachment(mail, 1, file, "报表");
    writeFile(fetched ? uploadDir_ / "writer" / std::to_string(mail) / file : uploadDir_ / file, "PDF BYTES");
    return [this, mail, file] {
      return send({{"NowAttach1", "1"}, {"FileNowAttach1", file}, {"CFileDis1", "报表"}}, {}, mail);
    };
  }
  static std::string massMailBox(std::string_view msg) {
    return "../MessageBoxURL.asp?msg=" + url::param(msg) + "&url=" + url::param("HelpDesk/QA_EmailSend.asp");
  }
};

TEST_F(SendRoads, EachRoadPastTheBoundAnswersAtOnceInItsWords) {
  const std::vector<Road> roads = {
      {"AnInternalMailsAttachment", [&] { return forward(false); }, resultBox("邮件发送失败！"), {}},
      {"AFetchedMailsAttachment", [&] { return forward(true); }, resultBox("邮件发送失败！"), {}},
      {"AFileOfThePost",
       [&]() -> Ask { return [&] { return send({}, {{"Attach1", "C:\\文档\\纪要.doc", "", "minutes"}}); }; },
       resultBox("邮件发送成功！"), {"纪要.doc"}},
      {"TheHelpDesksMassMailWithAFile",
       [&]() -> Ask {
         return [&] {
           return postMultipart("/HelpDesk/QA_EmailSendDo.asp",
                                {{"EmailTo", "a@x.test"}, {"EmailSubject", "通知"},
                                 {"SendID", std::to_string(account_)}, {"EmailContent", "<p>您好</p>"}},
                                {{"Attach1", "说明.txt", "text/plain", "内容"}});
         };
       },
       massMailBox("邮件发送成功！"), {"说明.txt"}},
      {"TheResultBoxAfterASend",
       [&]() -> Ask {
         // What lies in the user's folder is no send's: a later upload of
         // the session, what the old sends' folder holds.
         writeFile(uploadDir_ / "writer" / "later.doc", "later");
         writeFile(uploadDir_ / "writer" / "temp" / "part.eml", "part");
         session().set("CurrentSource", "OutEmailSend");
         return [&] {
           const Reply r = get("/MessageboxURL.asp", {{"msg", "邮件发送失败！"}, {"url", "SA_EmailSend.asp"}});
           EXPECT_EQ(r.status, 200);
           EXPECT_THAT(r.body, HasSubstr("邮件发送失败！"));
           EXPECT_EQ(session().get("CurrentSource").toText(), "") << "the send's mark ends";
           return r;
         };
       },
       std::nullopt, {}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const Ask ask = road.setUp();
    sink_->take();
    const long long mails = scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64();
    const std::set<std::string> before = listing(uploadDir_);
    Reply r;
    {
      const testsupport::StalledUploads stopped(uploadDir_);
      r = ask();
    }
    EXPECT_EQ(r.location, road.location) << r.body.substr(0, 400);
    const std::string said = r.body + r.location.value_or("");
    for (const std::string& raw : std::vector<std::string>{"Write to file failed", "Error", "Routine", uploadDir_.string()})
      EXPECT_THAT(said, Not(HasSubstr(raw)));
    EXPECT_TRUE(r.logLines.empty()) << r.logLines.front();
    EXPECT_EQ(listing(uploadDir_), before) << "nothing stored, nothing removed";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(), mails);
    const auto got = sink_->take();
    if (road.sent.empty()) {
      EXPECT_TRUE(got.empty()) << "a mail went without the file it was to carry";
      continue;
    }
    if (got.size() != 1u) {
      ADD_FAILURE() << got.size() << " mails sent";
      continue;
    }
    EXPECT_EQ(attachedNames(got[0]), road.sent);
  }
}

// A mail server that takes the connection and says nothing: while the send
// waits for it, another page finds a connection although the bound leaves
// room for one page only (the send's was handed back).
TEST_F(SendRoads, TheMailServerIsWaitedForWithTheConnectionHandedBack) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  socklen_t len = sizeof at;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&at), &len);
  Fields f = form();
  set(f, "SendID", std::to_string(addAccount("writer", "慢", "0", "127.0.0.1", std::to_string(ntohs(at.sin_port)))));
  db::releaseIdleHandles();
  const std::size_t bound = db::connectionBound();
  db::setConnectionBound(db::openHandles() + 1);
  Response sent;
  std::thread sending = sendAside(testkit::multipartRequest("/SA_EmailSendDo.asp", f, {}), sent);
  pollfd waiting{server, POLLIN, 0};
  const bool reached = ::poll(&waiting, 1, 60'000) == 1;  // a hang guard
  const int client = reached ? ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  Response other;
  if (reached) sendAside(testkit::getRequest("/SA_EmailSend.asp"), other).join();
  if (client >= 0) ::close(client);
  ::close(server);
  sending.join();
  db::setConnectionBound(bound);
  ASSERT_TRUE(reached) << "the send never reached its mail server";
  EXPECT_EQ(other.status(), 200);
  EXPECT_THAT(other.body(), HasSubstr("form1"));
  EXPECT_THAT(other.body(), Not(HasSubstr("Error")));
  EXPECT_EQ(sent.redirectTarget(), resultBox("邮件发送失败！"));
}

}  // namespace
}  // namespace lumora::messaging::extsend
