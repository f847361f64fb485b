// The discussion room: the store and its numbers, what a post keeps, what
// each session is shown, the poller's presence stamp, and many posters at
// once on both forms of the shared values.
#include <gmock/gmock.h>

#include <set>
#include <thread>

#include "chat/discussion/store.h"
#include "tests/chat/support/chat_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Drives the room's pages through the chat fixture and checks the replies, the session and the
// packed store behind them. A post appends a message to one shared value and takes the next number
// of its counter. The session holds in chat_hh the newest number it was shown, and a poll sends
// what lies above it and moves it up. The store keeps 30 messages while its counter goes on. The
// last test goes past the pages and calls the store's functions from 64 threads.
class Discussion : public ChatTest {
 protected:
  Reply post(Session& s, const std::string& text, const std::string& to = "所有人") {
    return call(s, "/ChatOut.asp", {}, true, "POST", {{"username", to}, {"oldsays", text}, {"saystemp", ""}});
  }
  Reply show(Session& s) { return call(s, "/ChatShow.asp"); }
  // Reads the shared value past the pages, so a test sees the kept text and counter and not what a
  // page made of them.
  chat::discussion::Store store() { return chat::discussion::unpackStore(shared().get(chat::discussion::kStoreName)); }
};

TEST_F(Discussion, TheFirstPostIsNumberOne) {
  auto a = browser("a");
  call(*a, "/ChatMain.asp");
  // Entering an empty room leaves a position below any message number, so the first post, number
  // 1, still counts as unseen.
  EXPECT_EQ(a->get("chat_hh").toInt64(), -12);
  const Reply r = post(*a, "大家好");
  EXPECT_EQ(r.body, "<script Language=JavaScript>parent.f2.w(\"所有人\",\"大家好\",\"a\",\"08:03:09\");\r\n</script>");
  // The post's own reply shows the message, so the position moves with it and the next poll does
  // not repeat it.
  EXPECT_EQ(a->get("chat_hh").toInt64(), 1);
  EXPECT_EQ(store().counter, 1);
}

// With 30 slots the 31st post pushes out number 1. The numbers left are 2 to 31: they stay with
// their messages and are not counted afresh from the front.
TEST_F(Discussion, ThirtyOnePostsDropTheOldest) {
  auto a = browser("a");
  for (int i = 1; i <= 31; ++i) post(*a, "第" + std::to_string(i) + "条");
  const chat::discussion::Store s = store();
  ASSERT_EQ(s.messages.size(), chat::discussion::kStoreSlots);
  EXPECT_EQ(s.messages.front().number, 2);
  EXPECT_EQ(s.messages.front().text, "第2条");
  EXPECT_EQ(s.messages.back().number, 31);
}

// The limit of 200 counts characters, not bytes: 201 Chinese characters, three bytes each in
// UTF-8, come back as 200 whole ones.
TEST_F(Discussion, WhatAPostKeeps) {
  struct Case {
    const char* name;
    std::string typed, stored;
  } cases[] = {
      {"Trimmed", "  hi  ", "hi"},
      {"Encoded", "<b>\"x\" & y</b>", "&lt;b&gt;&quot;x&quot; &amp; y&lt;/b&gt;"},
      {"TwoHundredKept", std::string(200, 'a'), std::string(200, 'a')},
      {"TwoHundredOneCut", std::string(201, 'b'), std::string(200, 'b')},
      {"ChineseCountsAsOne", [] { std::string s; for (int i = 0; i < 201; ++i) s += "字"; return s; }(),
       [] { std::string s; for (int i = 0; i < 200; ++i) s += "字"; return s; }()},
  };
  auto a = browser("a");
  // All cases share one store, so each looks at the newest message only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    post(*a, c.typed);
    EXPECT_EQ(store().messages.back().text, c.stored);
  }
  const long long counter = store().counter;
  // A refused post must also use up no number, hence the counter read before and after it.
  EXPECT_EQ(post(*a, "   ").body, " ") << "blanks only store nothing";
  EXPECT_EQ(store().counter, counter);
}

TEST_F(Discussion, NamesAreScriptTextForTheBar) {
  auto a = browser("o'k\"\\");
  // A raw closing script tag in the name would end the script block early, even inside a quoted
  // string, so the reply writes its angle brackets as \x3C and \x3E. Quotes and backslashes get a
  // backslash.
  const Reply r = post(*a, "x", " 张\"三</script> ");
  EXPECT_THAT(r.body, HasSubstr("parent.f2.w(\"张\\\"三\\x3C/script\\x3E\",\"x\",\"o\\'k\\\"\\\\\",\"08:03:09\");"));
  EXPECT_EQ(store().messages.back().to, "张\"三</script>") << "the addressee is kept raw, trimmed";
}

// What a session is shown, by the number it holds, with 45 posted.
struct DeliveryCase {
  std::string name;
  // Without a value chat_hh is not set at all, which must act like the -12 of a newcomer.
  std::optional<long long> position;
  // Never below 16: of 45 posts the store holds the last 30, so a reader at 5 gets 16 to 45 and
  // has missed 6 to 15.
  long long first;  // the first number shown; 0: none
  long long after;
};
using lumora::testkit::PrintTo;

class Delivery : public Discussion, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, ShowsWhatTheSessionHasNotSeen) {
  const DeliveryCase& c = GetParam();
  auto poster = browser("poster");
  for (int i = 1; i <= 45; ++i) post(*poster, "m" + std::to_string(i));
  // A session of its own, because the poster's position moves with each post.
  auto reader = browser("reader");
  if (c.position) reader->set("chat_hh", Value(*c.position));
  const Reply r = show(*reader);
  const long long lines = occurrences(r.body, "parent.f2.w(");
  // Numbers run from first to 45, which makes 46 - first lines: 30 for 16, 3 for 43.
  EXPECT_EQ(lines, c.first ? 46 - c.first : 0);
  if (c.first) EXPECT_THAT(r.body, HasSubstr("\"m" + std::to_string(c.first) + "\""));
  // The reload timer comes even when there is nothing to show; without it the polling would stop.
  EXPECT_THAT(r.body, HasSubstr("setTimeout('this.location.reload()',5000);</script>"));
  EXPECT_EQ(reader->get("chat_hh").toInt64(), c.after);
  EXPECT_EQ(occurrences(show(*reader).body, "parent.f2.w("), 0) << "nothing twice";
}

INSTANTIATE_TEST_SUITE_P(Chat, Delivery, ::testing::Values(
    DeliveryCase{"NoPosition", std::nullopt, 16, 45}, DeliveryCase{"NewcomerOfAFreshStore", -12, 16, 45},
    DeliveryCase{"FortyBehind", 5, 16, 45}, DeliveryCase{"ThreeBehind", 42, 43, 45},
    DeliveryCase{"Newest", 45, 0, 45}),
    [](const auto& info) { return info.param.name; });

// The counter and the message numbers are packed separately, so a counter of 7 over a newest
// message 6 must survive the round trip.
TEST_F(Discussion, AStoredNumberThatIsNoNumberCountsAsNone) {
  const auto read = chat::discussion::unpackStore(
      chat::discussion::packStore({7, {{6, "所有人", "旧", "x", "08:00:00"}}}));
  EXPECT_EQ(read.counter, 7);
  ASSERT_EQ(read.messages.size(), 1u);
  EXPECT_EQ(read.messages[0].number, 6);
  // Written by hand or by an older host: read as nothing, never in part.
  shared().set(chat::discussion::kStoreName, "12abc");
  // Taking the leading digits would give 12 here.
  EXPECT_EQ(store().counter, 0);
}

TEST_F(Discussion, NumbersGoOnPastSixtyFiveThousand) {
  // Seeds the largest number 16 bits can hold, so a counter of that width would fail to reach
  // 65536 on the next post.
  shared().set(chat::discussion::kStoreName, chat::discussion::packStore({65535, {{65535, "所有人", "旧", "x", "08:00:00"}}}));
  auto a = browser("a"), b = browser("b");
  call(*a, "/ChatMain.asp");
  call(*b, "/ChatMain.asp");
  EXPECT_EQ(store().counter, 65535) << "an entry does not restart the counter";
  post(*a, "新的");
  EXPECT_EQ(store().messages.back().number, 65536);
  // b entered while the old message was already stored and is still shown it: entering does not
  // mark the stored messages as seen.
  const Reply r = show(*b);
  EXPECT_THAT(r.body, HasSubstr("\"新的\""));
  EXPECT_THAT(r.body, HasSubstr("\"旧\""));
}

TEST_F(Discussion, TheRoomPageMakesTheStoreAndSendsStrangersAway) {
  auto a = browser("a");
  a->remove("UserName");
  const Reply r = call(*a, "/ChatMain.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("<frameset")));
  // The store is there although the only visitor so far was turned away, so it is made before or
  // regardless of the account check.
  EXPECT_TRUE(shared().get(chat::discussion::kStoreName).has_value());
  auto b = browser("b");
  const Reply room = call(*b, "/ChatMain.asp");
  EXPECT_THAT(room.body, HasSubstr("<frameset rows=\"0,*,30,0\""));
  EXPECT_THAT(room.body, HasSubstr("<frame name=\"f2\" src=\"ChatInput.asp\""));
  EXPECT_EQ(b->get("chat_lst").toText(), "2026-01-05 08:03:09");
}

TEST_F(Discussion, PostsWithoutAnAccountGoBackToTheRoom) {
  auto a = browser("a");
  a->remove("UserName");
  EXPECT_EQ(post(*a, "x").body, "<script language=JavaScript>{top.location.href='ChatMain.asp';}</script>");
  // Unlike the room page, a refused post leaves no store behind.
  EXPECT_FALSE(shared().get(chat::discussion::kStoreName).has_value());
}

TEST_F(Discussion, ThePollerStampsAPresenceRowAndMakesNone) {
  // Only a gets a row. The poll of b then has none to stamp, and the count of 1 at the end shows
  // that it added none.
  exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES ('a', ?)", {Date{2026, 1, 5, 8, 0, 0}});
  auto a = browser("a"), b = browser("b");
  const Reply r = show(*a);
  EXPECT_EQ(r.body, "<script Language=JavaScript>setTimeout('this.location.reload()',5000);</script>")
      << "a store not made yet reads as empty";
  show(*b);
  EXPECT_EQ(scalar("SELECT MeetingTime FROM ZQ_PersonOnLine WHERE UserName = 'a'").toText(), "2026-1-5 8:03:09");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine").toInt64(), 1);
  // The session flag is text, and setting it to "false" is enough to have the poll answer with the
  // entry page.
  b->set("islongin", "false");
  EXPECT_THAT(show(*b).body, HasSubstr("default.htm"));
}

TEST_F(Discussion, TheBarGreetsTheAccount) {
  auto a = browser("a<b>");
  const Reply r = call(*a, "/ChatInput.asp");
  EXPECT_THAT(r.body, HasSubstr("您是a&lt;b&gt;，您对 "));
  EXPECT_THAT(r.body, HasSubstr("<form name=\"enter\" method=\"post\" action=\"ChatOut.asp\" target=\"b\""));
}

class DiscussionCrowd : public ChatTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DiscussionCrowd, EveryPostGetsItsOwnNumber) {
  constexpr int kPosters = 64;
  // Declared before the hosts, so that the hosts are destroyed first and never outlive the
  // connections they were built on.
  std::vector<std::unique_ptr<db::Connection>> conns;
  std::vector<std::unique_ptr<runtime::SharedValues>> hosts;
  runtime::LocalSharedValues local;
  // The parameter is part of the loop condition: the in-process form opens no connection, the
  // database form one for each thread, so no two threads share one.
  for (int i = 0; i < kPosters && GetParam(); ++i) {
    conns.push_back(env_.dbFactory->open(connectString_));
    hosts.push_back(std::make_unique<runtime::DatabaseSharedValues>(*conns.back()));
  }
  std::vector<std::thread> threads;
  std::vector<long long> numbers(kPosters);
  for (int i = 0; i < kPosters; ++i) {
    runtime::SharedValues& v = GetParam() ? *hosts[i] : local;
    // The position i is captured by value because the loop goes on changing it. Each thread writes
    // only its own element of a vector whose size is fixed, so the numbers need no lock.
    threads.emplace_back([&v, &numbers, i] {
      const chat::discussion::Store s = chat::discussion::appendMessage(v, {0, "所有人", "t" + std::to_string(i), "u", "08:00:00"});
      // Looks in the store that the append returned, not in a fresh read: with 64 posts and 30
      // slots, later posts may already have pushed this message out.
      for (const auto& m : s.messages)
        if (m.text == "t" + std::to_string(i)) numbers[i] = m.number;
      long long position = 0;
      // The result is not checked; the call makes threads read and unpack the value while others
      // are still appending.
      chat::discussion::deliver(chat::discussion::unpackStore(v.get(chat::discussion::kStoreName)), position);
    });
  }
  for (auto& t : threads) t.join();
  runtime::SharedValues& v = GetParam() ? *hosts[0] : local;
  // An append that overwrote another's would leave the counter below 64, and two posts given the
  // same number would make the set below smaller.
  EXPECT_EQ(chat::discussion::unpackStore(v.get(chat::discussion::kStoreName)).counter, kPosters);
  EXPECT_EQ(std::set<long long>(numbers.begin(), numbers.end()).size(), static_cast<std::size_t>(kPosters));
}

INSTANTIATE_TEST_SUITE_P(Chat, DiscussionCrowd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Database" : "InProcess"; });

}  // namespace
}  // namespace lumora::testkit
