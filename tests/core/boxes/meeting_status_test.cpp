// The participant-status look-up of the meeting pages.
#include <gmock/gmock.h>

#include "runtime/calendar/meeting_status.h"
#include "runtime/frame/page_registry.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;

// Writes "[result]" for the request's id, user and index.
void statusPage(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  // The brackets make an empty result visible as "[]" and keep a longer value from matching a
  // shorter one.
  ctx.response.write("[" +
                     runtime::getmeetingstatus(ctx, ctx.request["id"], ctx.request["user"], ctx.request["index"]) +
                     "]");
}

class MeetingStatus : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    testsupport::addScriptedPage(pages_, "QuellinSystemTwo.PQMeemeetingallin", "/status.asp", statusPage);
    // The requests of this fixture find their pages in its own registry, which holds the scripted
    // page. It is a member so that it lives as long as the test's requests.
    env_.pages = &pages_;
    signIn("clerk");
  }

  // Takes a Value and not a string so that a test can store a NULL list. The new row's id is
  // returned for the request.
  long long meeting(const Value& list) {
    exec("INSERT INTO OA_MeetingReg (Title, CanYuRen) VALUES (?, ?)", {"会", list});
    return db().lastInsertId("OA_MeetingReg").toInt64();
  }

  testkit::Reply status(const std::string& id, const std::string& user, const std::string& index) {
    return get("/status.asp", {{"id", id}, {"user", user}, {"index", index}});
  }

  runtime::PageRegistry pages_;
};

TEST_F(MeetingStatus, FieldsOfTheUsersItem) {
  struct Case {
    std::string list, user, index, result;
  };
  // Items lie between asterisks, and their fields are split at the dashes, with the name as field
  // 0: in "*alice-1-0-0*bob-0-1-0" index 2 for bob gives 1. The outer asterisks may be missing,
  // and empty items are passed over. Of two items for one user the first counts. A name with a
  // dash is never found, since "a-b" is split into "a" and "b".
  for (const Case& c : std::vector<Case>{
           {"*alice-1-0-0*bob-0-0-0*", "alice", "1", "1"},
           {"*alice-1-0-0*bob-0-0-0*", "bob", "1", "0"},
           {"*alice-1-0-0*bob-0-0-0*", "bob", "0", "bob"},
           {"*alice-1-0-0*bob-0-0-0*", "carol", "1", ""},
           {"alice-1-0-0*bob-0-0-0*", "alice", "1", "1"},
           {"*alice-1-0-0*bob-0-1-0", "bob", "2", "1"},
           {"alice-1-0-0*bob-0-0-0", "bob", "3", "0"},
           {"*", "alice", "1", ""},
           {"**", "alice", "0", ""},
           {"", "alice", "0", ""},
           {"*alice-1-0-0*", "Alice", "1", "1"},  // one account in any letter case
           {"*a-b-1-0-0*", "a-b", "0", ""},
           {"*bob-1-1-1*bob-0-0-0*", "bob", "1", "1"},
           {"*alice-1-0-0**bob-0-1-0*", "bob", "2", "1"}}) {
    SCOPED_TRACE(c.list + " " + c.user + " " + c.index);
    const testkit::Reply reply = status(std::to_string(meeting(c.list)), c.user, c.index);
    EXPECT_THAT(reply.body, HasSubstr("[" + c.result + "]"));
    // A user who is not in the list is an ordinary empty result, not a failure, so nothing is
    // logged.
    EXPECT_TRUE(reply.logLines.empty());
  }
}

TEST_F(MeetingStatus, MissingMeetingIsEmptyWithoutReport) {
  // A well-formed id without a row is quiet, unlike the malformed ids in the next test.
  const testkit::Reply reply = status("999", "alice", "1");
  EXPECT_THAT(reply.body, HasSubstr("[]"));
  EXPECT_TRUE(reply.logLines.empty());
}

TEST_F(MeetingStatus, FailuresAreReportedAndGiveEmpty) {
  // This item has the fields 0 to 2, so index 3 lies past its end. The user is found, which is why
  // this is reported while an unknown user is not.
  const long long shortItem = meeting("*alice-1-0*");
  const long long nullList = meeting(Value::null());
  struct Case {
    std::string name, id, index;
  };
  for (const Case& c : std::vector<Case>{{"IndexPastFields", std::to_string(shortItem), "3"},
                                         {"NullList", std::to_string(nullList), "1"},
                                         {"IdNoNumber", "1 OR 1=1", "1"},
                                         {"IdEmpty", "", "1"}}) {
    SCOPED_TRACE(c.name);
    const testkit::Reply reply = status(c.id, "alice", c.index);
    // The report stands before the brackets because the look-up runs, and writes it, before the
    // page writes its own text. The empty brackets show that the page went on afterwards.
    EXPECT_THAT(reply.body, HasSubstr(" Routine : PQMeemeetingallin.getmeetingstatus[]"));
    EXPECT_EQ(reply.logLines.size(), 1u);
  }
}

}  // namespace
}  // namespace lumora
