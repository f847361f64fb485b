// The handling frame: its four tabs and who may open it.
#include <gmock/gmock.h>

#include "tests/documents/handling/handling_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;

// Requests the handling frame page and checks its markup for a permitted handler, and its empty
// answer for anyone else. The document stays at CurrentStag 0 here, so being named at a point is
// enough to open the frame before the flow has started.
class HandlingFrame : public testkit::HandlingTest {};

TEST_F(HandlingFrame, FramesTheFormHistoryAuthorAndManuscript) {
  // The "&" in the number shows both encodings at work: inside the query value it becomes %26,
  // while the "&" that joins two parameters is written as &amp; in the attribute.
  document("GW&1", "通知", "clerk");
  point("GW&1", 1, "li");
  signIn("li");
  const std::string body = get("/OD_FeedBackMain.asp", {{"ODNumber", "GW&1"}}).body;
  const char* const expected[] = {
      "<td class=\"sec2\" width=\"10%\" align=\"center\" onclick=\"secBoard(0)\">公文批改</td>",
      "<td class=\"sec1\" width=\"10%\" align=\"center\" onclick=\"secBoard(2)\">公文原作者</td>",
      "src=\"OD_FeedBack.asp?ODNumber=GW%261\"",
      "src=\"OD_FeedDis.asp?ODNumber=GW%261&amp;none=none\"",
      // The card's own mail editor waits until the form's editor has started.
      "data-src=\"PeopleInforDis.asp?UserName=clerk\"",
      "onload=\"var f = document.querySelectorAll('iframe[data-src]')",
      "src=\"OD_ManageDis.asp?ODNumber=GW%261&amp;none=none\"",
      "<tbody style=\"display:block\">"};
  for (const char* e : expected) EXPECT_THAT(body, HasSubstr(e));
}

// Refusal and an unknown number give the same empty body; li is a handler of GW-1, so the second
// request fails on the number alone.
TEST_F(HandlingFrame, EmptyForAStrangerOrAnUnknownNumber) {
  document("GW-1");
  point("GW-1", 1, "li");
  signIn("stranger");
  EXPECT_EQ(get("/OD_FeedBackMain.asp", {{"ODNumber", "GW-1"}}).body, "");
  signIn("li");
  EXPECT_EQ(get("/OD_FeedBackMain.asp", {{"ODNumber", "GW-2"}}).body, "");
}

}  // namespace
}  // namespace lumora
