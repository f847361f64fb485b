// The POP3 session against a real server on loopback: listing, fetching,
// deleting only on QUIT, the host policy, broken-off sessions and STLS.
#include "platform/mail/pop3.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/platform/mail/pop3_peer.h"

namespace lumora::mail {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using mailtest::Pop3Peer;

// Runs Pop3Session against one server process shared by the whole suite. SetUp rebuilds the
// mailbox "li" with two messages before each test, which also removes the control file and the
// log, so a fault ordered by one test does not reach the next. Tests then order a fault through
// the peer, open a session, and compare the session's answers with what is left in the mailbox
// folder. Without a peer, each test is skipped.
class Pop3 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer_ = mailtest::startSuitePeer<Pop3Peer>(); }
  static void TearDownTestSuite() { mailtest::stopSuitePeer(peer_); }
  void SetUp() override {
    if (!peer_) GTEST_SKIP() << "python3 is not installed";
    peer_->mailbox("li", "s3cret");
    // The line that begins with a dot is there because POP3 doubles such a dot in transit, and a
    // lone dot ends the message.
    peer_->put("li", "uid-a", "Subject: one\n\nfirst\n.dotted line\n");
    peer_->put("li", "uid-b", "Subject: two\n\nsecond\n");
  }
  // Private addresses are allowed by default because the peer listens on loopback, which the
  // policy would otherwise refuse.
  Pop3Options options(bool allowPrivate = true) const {
    Pop3Options o;
    o.policy.allowPrivate = allowPrivate;
    // The deadline is a fixed point in time and not a span per step: all steps of a session share
    // these ten seconds, counted from this call.
    o.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    return o;
  }
  Pop3Server server(std::string password = "s3cret") const {
    return {"127.0.0.1", std::to_string(peer_->port()), "li", std::move(password)};
  }
  static Pop3Peer* peer_;
};
Pop3Peer* Pop3::peer_ = nullptr;

TEST_F(Pop3, ListsFetchesAndDeletesOnQuit) {
  Pop3Session s(options());
  const auto list = s.open(server());
  ASSERT_TRUE(list.has_value()) << s.error();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].number, 1);
  EXPECT_EQ((*list)[0].uid, "uid-a");
  EXPECT_EQ((*list)[1].uid, "uid-b");
  EXPECT_GT((*list)[0].size, 0);
  const auto text = s.retrieve(1, 1 << 20);
  ASSERT_TRUE(text.has_value()) << s.error();
  // The stored file has bare line feeds; the session hands on the CRLF line ends of the protocol,
  // without the closing dot line.
  EXPECT_EQ(*text, "Subject: one\r\n\r\nfirst\r\n.dotted line\r\n");  // dot-stuffing undone
  EXPECT_TRUE(s.markDeleted(1));
  EXPECT_TRUE(s.markDeleted(2));
  EXPECT_EQ(peer_->uids("li").size(), 2u);  // nothing goes before QUIT
  EXPECT_TRUE(s.quit());
  EXPECT_TRUE(peer_->uids("li").empty());
}

TEST_F(Pop3, SessionEndedWithoutQuitDeletesNothing) {
  {
    // The inner block destroys the session before the mailbox is looked at, with the deletion
    // marked but no quit() sent.
    Pop3Session s(options());
    ASSERT_TRUE(s.open(server()).has_value()) << s.error();
    EXPECT_TRUE(s.markDeleted(1));
  }
  EXPECT_EQ(peer_->uids("li").size(), 2u);
  EXPECT_THAT(peer_->log("li"), Not(HasSubstr("COMMITTED")));
}

TEST_F(Pop3, PasswordNeverInTheError) {
  Pop3Session s(options());
  EXPECT_FALSE(s.open(server("wrong-pw")).has_value());
  // The error names host and port, so a failed login can be traced without the password.
  EXPECT_THAT(s.error(), HasSubstr("127.0.0.1:"));
  EXPECT_THAT(s.error(), Not(HasSubstr("wrong-pw")));
}

TEST_F(Pop3, HostPolicyRefusesBeforeConnecting) {
  peer_->clearLog("li");
  struct Case {
    std::string host, port;
    bool allowPrivate;
    std::string why;
  };
  // The last four rows allow private addresses, so that only the port or the host name can be the
  // cause. "110abc" must be refused and not read as 110.
  const Case cases[] = {
      {"127.0.0.1", std::to_string(peer_->port()), false, "private or loopback address refused"},
      {"localhost", std::to_string(peer_->port()), false, "private or loopback address refused"},
      {"127.0.0.1", "0", true, "port not allowed"},
      {"127.0.0.1", "110abc", true, "port not allowed"},
      {"127.0.0.1/x", "110", true, "host name not allowed"},
      {"", "110", true, "host name not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + ":" + c.port);
    Pop3Session s(options(c.allowPrivate));
    EXPECT_FALSE(s.open({c.host, c.port, "li", "s3cret"}).has_value());
    EXPECT_THAT(s.error(), HasSubstr(c.why));
  }
  // A log file that does not exist also reads as empty, which is the case here after clearLog.
  EXPECT_EQ(peer_->log("li"), "");  // no session reached the mailbox
}

TEST_F(Pop3, ClosedPortFails) {
  Pop3Session session(options());
  EXPECT_FALSE(session.open({"127.0.0.1", std::to_string(mailtest::closedPort()), "li", "s3cret"}).has_value());
  EXPECT_FALSE(session.error().empty());
}

TEST_F(Pop3, OversizeMessageRefused) {
  // "uid-c" sorts after the two messages from SetUp, which makes it number 3.
  peer_->put("li", "uid-c", "Subject: big\n\n" + std::string(100000, 'x') + "\n");
  Pop3Session s(options());
  ASSERT_TRUE(s.open(server()).has_value()) << s.error();
  EXPECT_FALSE(s.retrieve(3, 5000).has_value());
  EXPECT_THAT(s.error(), HasSubstr("larger than allowed"));
}

TEST_F(Pop3, RefusedMessageEndsTheSessionWithoutDeleting) {
  peer_->control("li", "err_retr=2\n");
  Pop3Session s(options());
  ASSERT_TRUE(s.open(server()).has_value()) << s.error();
  EXPECT_TRUE(s.retrieve(1, 1 << 20).has_value()) << s.error();
  EXPECT_FALSE(s.retrieve(2, 1 << 20).has_value());
  // Message 1 was fetched in full, but the failure on message 2 ended the session, so it can't be
  // deleted any more. It stays on the server and will be listed again next time.
  EXPECT_FALSE(s.markDeleted(1));
  EXPECT_FALSE(s.quit());
  EXPECT_EQ(peer_->uids("li").size(), 2u);
}

TEST_F(Pop3, BrokenOffSessionRefusesEveryLaterStep) {
  peer_->control("li", "drop_in_retr=1\n");
  Pop3Session s(options());
  ASSERT_TRUE(s.open(server()).has_value()) << s.error();
  EXPECT_FALSE(s.retrieve(1, 1 << 20).has_value());  // half a message is no message
  EXPECT_THAT(s.error(), HasSubstr("connection lost"));
  // A new connection would be a new session with its own numbering.
  EXPECT_FALSE(s.retrieve(2, 1 << 20).has_value());
  EXPECT_FALSE(s.markDeleted(2));
  EXPECT_FALSE(s.quit());
  EXPECT_EQ(peer_->uids("li").size(), 2u);
}

TEST_F(Pop3, MessagesWithoutUidAreNotListed) {
  peer_->control("li", "no_uidl=1\n");
  Pop3Session s(options());
  // Message numbers hold for one session only; without UIDs a message can't be recognised later,
  // so open() fails as a whole.
  EXPECT_FALSE(s.open(server()).has_value());
}

TEST_F(Pop3, QuitRefusedReportsFailure) {
  peer_->control("li", "quit_err=1\n");
  Pop3Session s(options());
  ASSERT_TRUE(s.open(server()).has_value()) << s.error();
  EXPECT_TRUE(s.markDeleted(1));
  // markDeleted() succeeded, so the result of quit() is the only sign that the deletions did not
  // happen.
  EXPECT_FALSE(s.quit());
  EXPECT_EQ(peer_->uids("li").size(), 2u);
}

TEST_F(Pop3, DeadlinePassedStopsTheSession) {
  Pop3Options o = options();
  // Already past when the session starts, so open() must fail although the server is up.
  o.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  Pop3Session s(o);
  EXPECT_FALSE(s.open(server()).has_value());
  EXPECT_THAT(s.error(), HasSubstr("time limit"));
}

// STLS with a certificate made for the test; skipped without openssl.
TEST_F(Pop3, StlsWhereTheServerOffersIt) {
  const auto cert = peer_->root() / "cert.pem", key = peer_->root() / "key.pem";
  // The client connects to an IP address, so the certificate has to carry that address as an
  // alternative name.
  const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                          " -addext subjectAltName=IP:127.0.0.1 -keyout " + key.string() +
                          " -out " + cert.string() + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl is not installed";
  Pop3Options o = options();
  {
    Pop3Session untrusted(o);  // the system's authorities do not know the test's certificate
    // The session must fail here and not carry on without encryption.
    EXPECT_FALSE(untrusted.open(server()).has_value());
  }
  // The certificate is self-signed, so it serves as its own authority.
  o.caFile = cert.string();
  Pop3Session s(o);
  const auto list = s.open(server());
  // Both files go before the ASSERT, which would leave the test on failure; the peer is shared,
  // and later tests expect it without a certificate.
  std::filesystem::remove(cert);
  std::filesystem::remove(key);
  ASSERT_TRUE(list.has_value()) << s.error();
  EXPECT_EQ(list->size(), 2u);
  EXPECT_TRUE(s.retrieve(2, 1 << 20).has_value()) << s.error();
  // Shows that the login itself went over TLS, not just that the session worked.
  EXPECT_THAT(peer_->log("li"), HasSubstr("LOGIN li TLS"));
}

}  // namespace
}  // namespace lumora::mail
