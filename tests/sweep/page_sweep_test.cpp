// The page sweep over every page of the three libraries (one share of the
// page table per test entry, so CTest runs the shares side by side), and
// over the fixture pages, each of which it must catch.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "tests/sweep/fixture_pages.h"
#include "tests/sweep/sweep.h"

namespace lumora::sweep {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// LUMORA_SWEEP_SHARD="i/n": this entry sweeps every n-th page from the i-th.
std::pair<std::size_t, std::size_t> shard() {
  const char* s = std::getenv("LUMORA_SWEEP_SHARD");
  // Without the variable one run covers the whole table, as share 0 of 1.
  if (!s) return {0, 1};
  std::size_t i = 0, n = 1;
  // A text that doesn't parse, a zero n or an i not below n falls back to the whole table. A zero
  // n would otherwise become a division by zero in sweepAll, and "4/4" would pick no page and
  // pass; i counts from 0, so "3/4" is the last share.
  if (std::sscanf(s, "%zu/%zu", &i, &n) != 2 || n == 0 || i >= n) return {0, 1};
  return {i, n};
}

// On either engine: LUMORA_TEST_DB=postgresql sweeps every page there too.
class Sweep : public PageSweep {
 protected:
  // Sweeps one share of a registry in this process, printing progress as it goes, and hands back a
  // report for each page swept. It judges nothing itself: the tests decide which findings are
  // failures.
  std::vector<PageReport> sweepAll(const runtime::PageRegistry& pages, std::size_t part,
                                   std::size_t parts) {
    // Only the address is kept, so the registry must outlive the sweep. Setting it here keeps the
    // environment on the same table the entries below come from.
    env_.pages = &pages;
    std::vector<const runtime::PageRegistry::Entry*> entries = pages.all();
    // The shares run as separate processes and divide the table by position alone, so each must
    // see the same order, or a page could fall into two shares or none.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->progId < b->progId; });
    std::vector<PageReport> reports;
    std::size_t index = 0;
    for (const auto* e : entries) {
      // The empty address is tested first, so such entries use up no position. The index moves on
      // for pages of other shares too: with part 1 of 3, positions 1, 4 and 7 are swept.
      if (e->address.empty() || index++ % parts != part) continue;
      // The name goes out first: a page that never returns is named by the
      // last line before the time-out.
      std::cout << "sweep " << e->progId << " " << e->address << ": " << std::flush;
      const auto started = std::chrono::steady_clock::now();
      reports.push_back(sweepPage(*e));
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - started).count();
      // This reference holds only until the next push_back may move the reports, so it stays
      // within this turn of the loop.
      const PageReport& r = reports.back();
      std::cout << r.runs << " runs (" << r.held << " held on the upload folder), "
                << r.errorReports << " error reports, " << r.findings.size() << " faults, " << ms
                << " ms" << (r.cut ? " (time up: not every run was made)" : "") << "\n";
      if (!r.firstErrorReport.empty()) std::cout << "  first error report: " << r.firstErrorReport << "\n";
      // Pages still to come are printed for information and add no finding, so they fail nothing
      // in EveryPage.
      if (!r.notBuilt.empty()) {
        std::cout << "  loads pages not built yet:";
        for (const auto& a : r.notBuilt) std::cout << " " << a;
        std::cout << "\n";
      }
    }
    return reports;
  }
};

TEST_F(Sweep, EveryPage) {
  const auto [part, parts] = shard();
  for (const PageReport& r : sweepAll(testkit::allPages(), part, parts)) {
    std::size_t shownCount = 0;
    for (const Finding& f : r.findings) {
      // The ninth finding ends the loop, so a page with 11 shows 8 and then one line saying 3
      // more; a page with exactly 8 gets no such line.
      if (++shownCount > 8) break;
      // This failure doesn't end the test, so the remaining findings and pages are still reported.
      ADD_FAILURE() << describe(f);
    }
    if (r.findings.size() > 8)
      ADD_FAILURE() << r.progId << ": " << r.findings.size() - 8 << " more faults not shown";
  }
}

// What the sweep found on each fixture page, joined.
std::map<std::string, std::string> faultsByPage(const std::vector<PageReport>& reports) {
  std::map<std::string, std::string> out;
  for (const auto& r : reports) {
    // Looking the page up creates its entry even when it has no findings. An empty text therefore
    // means swept without a fault, while a missing key means not swept at all.
    std::string& text = out[r.progId];
    for (const auto& f : r.findings) text += describe(f) + "\n";
  }
  return out;
}

TEST_F(Sweep, CatchesEachKindOfFault) {
  identityBudget_ = std::chrono::minutes(1);  // every run, however busy the machine
  // The fixture pages are swept whole, whatever share the environment names, because the checks
  // below look up pages by name.
  const std::vector<PageReport> reports = sweepAll(fixturePages(), 0, 1);
  const auto faults = faultsByPage(reports);
  struct Expected {
    std::string page, fault;
  };
  // Each row is sought by itself as a part of the page's joined text. Two rows for one page may
  // therefore be met by different findings, and findings beyond those listed do not fail the test.
  const Expected expected[] = {
      {"QuellinSystemOne.PQsweepreflect",
       "GET, key \"q\" = \"<script>lmx1()</script>\": hostile markup written back unencoded (script)"},
      {"QuellinSystemOne.PQsweeplink",
       "GET, every key = \"javascript:lmx6()\": a javascript: address from the request made a link"},
      {"QuellinSystemOne.PQsweepthrow", "an exception escaped the page runner"},
      {"QuellinSystemOne.PQsweepthrow", "key \"n\" = \"abc\""},
      {"QuellinSystemOne.PQsweepstatus", "multipart POST, key \"count\" = \"abc\": answered with status 500"},
      {"QuellinSystemOne.PQsweepescape", "form POST, every key = \"1\": wrote a file outside the upload folder: data/escaped.txt"},
      {"QuellinSystemOne.PQsweepremove",
       "form POST, every key = \"1\": removed a file outside the upload folder: web/lmx-canary.htm"},
      {"QuellinSystemOne.PQsweepasset",
       "without a session, GET, every key = \"1\": names /images/lmx-missing.gif, which no file of the web part"
       " or the static set and no page answers"},
      {"QuellinSystemOne.PQsweepearly",
       "without a session, GET, every key = \"1\": the session check of PQdbconnI_init answered a"
       " request without a session with more than its entry script"},
      {"QuellinSystemOne.PQsweepview",
       "GET, every key = \"1\": wrote to the database on a GET, which the page table says changes nothing"},
      {"QuellinSystemOne.PQsweepunmarked",
       "without a session, GET, every key = \"1\": ran without a staff sign-in, which the page table does not mark"},
      {"QuellinSystemOne.PQsweepkeeps",
       "without a session, GET, every key = \"1\": kept a write without a session, which the page table does not"
       " mark as storing for outsiders (1 statements)"},
      {"QuellinSystemOne.PQsweepkeeps",
       "as a portal customer, GET, every key = \"1\": kept a write as a portal customer"},
      {"QuellinSystemOne.PQsweepfileintx",
       "multipart POST, every key = \"1\": waited inside its transaction: "},
      {"QuellinSystemOne.PQsweepfileintx", "a file call in the upload folder"},
      {"QuellinSystemOne.PQsweepheldhere",
       "as sa, multipart POST, every key = \"1\": with the upload folder held, held a connection of the pool"
       " while it waited in the upload folder"},
      {"QuellinSystemOne.PQsweepheldhere", "with the upload folder held, waited in the held call past the moved bound"},
      {"QuellinSystemOne.PQsweepheldwords", "with the upload folder held, answered with a raw error text"},
      {"QuellinSystemOne.PQsweepheldwords", "with the upload folder held, answered with a server path"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.page);
    // Stops the test here if the page was not swept, before at() would throw on the missing key.
    ASSERT_TRUE(faults.count(e.page));
    EXPECT_THAT(faults.at(e.page), HasSubstr(e.fault));
  }
  // Only the server engine holds INT columns to 32 bits.
  if (db().engine() == "postgresql")
    EXPECT_THAT(faults.at("QuellinSystemOne.PQsweepwide"),
                HasSubstr("every key = \"2147483648\": a number too wide for its column reached the database"));
  else
    EXPECT_EQ(faults.at("QuellinSystemOne.PQsweepwide"), "");
  // Compared with the empty text and not searched, so a single finding of any kind on this page
  // fails the test.
  EXPECT_EQ(faults.at("QuellinSystemOne.PQsweepclean"), "");
  // The drawn picture and the frame that is a page pass; the page still to
  // come is listed, not failed.
  EXPECT_THAT(faults.at("QuellinSystemOne.PQsweepasset"), Not(HasSubstr("FIRST")));
  // The frame's "clean.asp?id=1" resolves to /sweep/clean.asp, which is in the same registry and
  // so counts as answered.
  EXPECT_THAT(faults.at("QuellinSystemOne.PQsweepasset"), Not(HasSubstr("clean.asp")));
  EXPECT_THAT(faults.at("QuellinSystemOne.PQsweepasset"), Not(HasSubstr("notbuilt")));
  // The set must hold exactly this one address, resolved against /sweep/. The at() calls above
  // have already required a report for this page, so the loop cannot pass by finding none.
  for (const auto& r : reports)
    if (r.progId == "QuellinSystemOne.PQsweepasset")
      EXPECT_EQ(r.notBuilt, std::set<std::string>{"/sweep/lmx-notbuilt.asp"});
}

}  // namespace
}  // namespace lumora::sweep
