// A folder closed until judged (the upload folder while its host judges
// it): what lies in it does not answer, as below a folder whose call has
// waited past the bound, until it is opened; the removals handed on in it
// wait for that, and go with a refusal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/folder_calls.h"
#include "platform/http/later_removals.h"

namespace lumora::http {
namespace {

// Paths no call reaches: the state is memory alone.
std::string folderNamed(const std::string& name) {
  return "/nowhere-" + std::to_string(::getpid()) + "/" + name;
}

TEST(ClosedUntilJudged, WhatLiesInItDoesNotAnswerUntilItIsOpened) {
  const std::string uploads = folderNamed("uploads");
  struct Row {
    std::string path;
    bool inIt;
  };
  const Row rows[] = {
      {uploads, true},
      {uploads + "/20200101lina.gif", true},
      {uploads + "/lina/E-12-1.doc", true},
      {uploads + "2/a.gif", false},  // a sibling that begins with its name
      {folderNamed(""), false},
      {folderNamed("other/a.gif"), false},
  };
  closeUntilJudged(uploads);
  closeUntilJudged(uploads);  // closed twice, opened once
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(closedUntilJudged(r.path), r.inIt);
    EXPECT_EQ(notAnswering(r.path), r.inIt);
    // No call of it has waited: only the judgement closes it.
    EXPECT_FALSE(callWaitsPastTheBound(r.path));
  }
  openJudged(uploads);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_FALSE(closedUntilJudged(r.path));
    EXPECT_FALSE(notAnswering(r.path));
  }
}

// The judgement's own calls (its sweep puts committed saves' files in place)
// are made in the folder it keeps closed to every other thread.
TEST(ClosedUntilJudged, TheJudgementsOwnCallsAreNotRefused) {
  const std::string uploads = folderNamed("judged");
  closeUntilJudged(uploads);
  {
    const Judging judging;
    EXPECT_FALSE(notAnswering(uploads + "/.upload-a"));
    bool elsewhere = false;
    std::thread([&] { elsewhere = notAnswering(uploads + "/.upload-a"); }).join();
    EXPECT_TRUE(elsewhere) << "another thread's call was let in while the folder is judged";
  }
  EXPECT_TRUE(notAnswering(uploads + "/.upload-a"));
  openJudged(uploads);
}

TEST(ClosedUntilJudged, TheRemovalsInItWaitUntilItIsOpenedAndGoWithARefusal) {
  (void)takeLaterRemovals();  // what earlier cases left
  std::atomic<int> woken{0};
  const int waking = detail::wakeOnRemovals([&woken] { ++woken; });
  const std::string passed = folderNamed("passed"), refused = folderNamed("refused"), open = folderNamed("open");
  closeUntilJudged(passed);
  closeUntilJudged(refused);
  for (const std::string& path : {passed + "/.upload-a", refused + "/.upload-b", open + "/.upload-c"}) removeLater(path);
  EXPECT_EQ(takeLaterRemovals(), std::vector<std::string>{open + "/.upload-c"});
  EXPECT_TRUE(takeLaterRemovals().empty()) << "taken while its folder is closed";

  const int before = woken.load();
  openJudged(passed);
  EXPECT_GT(woken.load(), before) << "its taker was not woken when the folder opened";
  EXPECT_EQ(takeLaterRemovals(), std::vector<std::string>{passed + "/.upload-a"});

  refuseJudged(refused);
  EXPECT_TRUE(closedUntilJudged(refused)) << "a folder refused was opened";
  openJudged(refused);
  EXPECT_TRUE(takeLaterRemovals().empty()) << "a removal in a folder refused was kept";
  detail::stopWakingOnRemovals(waking);
}

}  // namespace
}  // namespace lumora::http
