// The connection, settings and customisation start-ups.
#include <gmock/gmock.h>

#include "runtime/frame/page_registry.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testsupport::addScriptedPage;

// Counts how often the configuration component is made and read.
struct ComponentCounts {
  int created = 0;
  int reads = 0;
};

// Wraps the real component instead of faking it, so the pages connect with the text found under
// the registry root while the tests see how often it was asked.
class CountingQuellin final : public config::quellin {
 public:
  CountingQuellin(std::filesystem::path root, ComponentCounts& counts)
      : quellin(std::move(root)), counts_(counts) {}
  std::string ConnectString() const override {
    ++counts_.reads;
    return quellin::ConnectString();
  }

 private:
  // A reference to the fixture's counts: the const ConnectString may add to them, and they stay
  // readable after the page has dropped its component.
  ComponentCounts& counts_;
};

// Each page body runs one set of start-ups and then writes what they left in the context. A test
// steers them through the session, the application cache, the registry directory or the tables,
// and reads the outcome from the reply.
class Startup : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    const auto root = env_.settings.registryRoot;
    // The root is copied here but the component is made only when a page asks for it, so a test
    // can still empty that directory before its first request.
    env_.createQuellin = [this, root] {
      ++counts_.created;
      return std::make_unique<CountingQuellin>(root, counts_);
    };
    // The page writes what the start-ups left behind.
    addScriptedPage(pages_, "QuellinSystemOne.PQaddress", "/conn.asp", [](runtime::PageContext& ctx) {
      runtime::PQdbconnI_init(ctx);
      // Reached only if the start-up returns. A refused visitor's body holds neither word, so the
      // refusal ends the page, while a failed connection comes back here and shows [closed].
      ctx.response.write(ctx.conn ? "[open]" : "[closed]");
    });
    addScriptedPage(pages_, "QuellinSystemOne.PQcustlogin", "/sys.asp", [](runtime::PageContext& ctx) {
      runtime::PQSysdbconn2I_init(ctx);
      ctx.response.write(ctx.conn ? "[open]" : "[closed]");
    });
    addScriptedPage(pages_, "QuellinSystemOne.PQsettings", "/settings.asp", [](runtime::PageContext& ctx) {
      runtime::PQdbconnI_init(ctx);
      runtime::PQmyconfigI_init(ctx);
      const auto& m = ctx.myconfig;
      // The bars keep an empty member visible: [30||| followed by the zeros means a refresh time,
      // then no row count and no sound.
      ctx.response.write("[" + m.RefreshTime.toText() + "|" + m.MaxRowPerPage.toText() + "|" +
                         m.Sound.toText() + "|" + m.SysConfig.toText() + "]");
    });
    addScriptedPage(pages_, "QuellinSystemOne.PQsite", "/site.asp", [](runtime::PageContext& ctx) {
      runtime::PQdbconnI_init(ctx);
      runtime::PQgetsysI_init(ctx);
      const auto& s = ctx.sys;
      ctx.response.write("[" + s.SysName.toText() + "|" + s.IncICON.toText() + "|" +
                         s.SystemModels.toText() + "|" + s.title.toText() + "]");
    });
    // Only the address is handed over, so pages a test adds to pages_ later are found as well.
    env_.pages = &pages_;
  }
  runtime::PageRegistry pages_;
  ComponentCounts counts_;
};

TEST_F(Startup, SignedOutVisitorGetsOnlyTheEntryPageScript) {
  // The first pass leaves islongin unset, the others store a text that must not pass for a
  // sign-in; neither "True" nor " true" with its leading space is accepted.
  for (const char* state : {"", "True", "false", " true"}) {
    SCOPED_TRACE(state);
    if (*state) session().set("islongin", state);
    const auto r = get("/conn.asp");
    EXPECT_EQ(r.body, " <script language=javascript>\r\n\t\ttop.location.href =\"default.htm\"\r\n\t</script>\r\n\t");
    // Turning a visitor away is an ordinary answer, not an error to log.
    EXPECT_TRUE(r.logLines.empty());
  }
}

// A link followed from another origin's page comes without the session
// cookie: the answer sends the window on from the site, whose next request
// carries it, to the desk, or to the address itself where the page table
// says the page changes nothing on a GET. Anything else gets the entry
// script as before.
TEST_F(Startup, ALinkFromElsewhereIsSentOnFromTheSite) {
  const auto body = [](runtime::PageContext& ctx) {
    runtime::PQdbconnI_init(ctx);
    ctx.response.write("[signed in]");
  };
  // These pages lie one directory below the root, so "../" has to lead both the message box
  // address and the way to the customer's first page.
  const auto customerBody = [](runtime::PageContext& ctx) {
    runtime::requireCustomer(ctx, "../");
    ctx.response.write("[customer]");
  };
  const auto scripted = [](testsupport::PageBody b) {
    return [b] { return std::make_unique<testsupport::ScriptedPage>(b); };
  };
  // The View mark decides the target: list.asp is sent back to its own address with its query,
  // whereas edit.asp, added without the mark, ends at the desk and loses its a=1.
  pages_.add("QuellinSystemOne.PQbooklist", "/book/list.asp", scripted(body), runtime::PageKind::View);
  pages_.add("QuellinSystemOne.PQbookedit", "/book/edit.asp", scripted(body));
  pages_.add("QuellinSystemOne.PQcustform", "/HelpDesk/form.asp", scripted(customerBody));
  pages_.add("QuellinSystemOne.PQcustlist", "/HelpDesk/list.asp", scripted(customerBody), runtime::PageKind::View);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const Headers link = {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}};
  const auto with = [&](std::string site, std::string mode, std::string dest) {
    return Headers{{"Sec-Fetch-Site", site}, {"Sec-Fetch-Mode", mode}, {"Sec-Fetch-Dest", dest}};
  };
  const std::string kEntry(runtime::kEntryPageScript);
  const std::string kCustomerBox =
      "../messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp";
  struct Case {
    const char* name;
    std::string method, path, query;
    Headers headers;
    std::string sentTo;    // the address the page between sends the window to; "" for none
    std::string body;      // else the answer's body, or
    std::string location;  // its redirect
  };
  // Targets are relative to the requested page: /book/edit.asp needs ../main.asp, /book/list.asp
  // just list.asp. The ampersand of a query arrives as \x26 inside the script's string, and
  // percent codes stay as they came, so %3C%2Fscript%3E cannot close the script element. From
  // OwnLink on, each case departs from a followed link in some way (site, destination, method, or
  // no such headers) and gets the usual refusal.
  const Case cases[] = {
      {"Link", "GET", "/conn.asp", "", link, "main.asp"},
      {"LinkFromAnotherPort", "GET", "/conn.asp", "", with("same-site", "navigate", "document"), "main.asp"},
      {"LinkBelowTheRoot", "GET", "/book/edit.asp", "a=1", link, "../main.asp"},
      {"LinkToAList", "GET", "/book/list.asp", "a=1&b=%3C%2Fscript%3E", link,
       "list.asp?a=1\\x26b=%3C%2Fscript%3E"},
      {"LinkToAListInOtherLetterCase", "GET", "/BOOK/List.ASP", "", link, "List.ASP"},
      {"CustomerLink", "GET", "/HelpDesk/form.asp", "", link, "../customerhome/first.htm"},
      {"CustomerLinkToAList", "GET", "/HelpDesk/list.asp", "n=2", link, "list.asp?n=2"},
      {"OwnLink", "GET", "/conn.asp", "", with("same-origin", "navigate", "document"), "", kEntry},
      {"Typed", "GET", "/conn.asp", "", with("none", "navigate", "document"), "", kEntry},
      {"FramedElsewhere", "GET", "/conn.asp", "", with("cross-site", "navigate", "iframe"), "", kEntry},
      {"Fetched", "GET", "/conn.asp", "", with("cross-site", "no-cors", "empty"), "", kEntry},
      {"Posted", "POST", "/conn.asp", "", link, "", kEntry},
      {"WithoutFetchMetadata", "GET", "/conn.asp", "", {{"Origin", "http://evil.test"}}, "", kEntry},
      {"CustomerOwnLink", "GET", "/HelpDesk/form.asp", "", with("same-origin", "navigate", "document"), "", "",
       kCustomerBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with a fresh session, so nothing an earlier request left there can count
    // as a sign-in.
    newSession();
    Request::Init init;
    init.method = c.method;
    init.path = c.path;
    init.rawQuery = c.query;
    init.headers = c.headers;
    const auto r = send(init);
    // A case fills one of sentTo, location and body; the strings it leaves out are empty, which
    // selects the check.
    if (!c.sentTo.empty()) {
      EXPECT_THAT(r.body, HasSubstr("location.replace(\"" + c.sentTo + "\");"));
      EXPECT_THAT(r.body, ::testing::Not(HasSubstr("[signed in]")));
      // The entry script sets top.location, so its absence shows that the page between replaced
      // that script and was not added to it.
      EXPECT_THAT(r.body, ::testing::Not(HasSubstr("top.location")));
      EXPECT_FALSE(r.location);
    } else if (!c.location.empty()) {
      EXPECT_EQ(r.location.value_or(""), c.location);
    } else {
      EXPECT_EQ(r.body, c.body);
    }
    EXPECT_TRUE(r.logLines.empty());
  }
  // Signed in (from the site's own page, which the host lets the session
  // through for), the page runs.
  signIn("user1");
  // The same headers that sent the signed-out visitor on now change nothing: the session is looked
  // at before the link's origin matters.
  Request::Init init;
  init.path = "/book/list.asp";
  init.headers = link;
  EXPECT_EQ(send(init).body, "[signed in]");
}

TEST_F(Startup, FirstPageFillsTheCacheLaterPagesUseIt) {
  signIn("user1");
  EXPECT_EQ(get("/conn.asp").body, "[open]");
  EXPECT_EQ(counts_.created, 1);
  // One fill of the cache reads the connect string twice from the one component.
  EXPECT_EQ(counts_.reads, 2);
  EXPECT_EQ(env_.application.get("QuellinDBConnectString").toText(), connectString_);
  EXPECT_EQ(get("/conn.asp").body, "[open]");
  EXPECT_EQ(counts_.created, 1);
  // The start-up that checks the session also sets its timeout; the one behind /sys.asp leaves it
  // at 20.
  EXPECT_EQ(session().timeout(), 999);
}

TEST_F(Startup, EmptyCacheAsksTheComponentAgain) {
  signIn("user1");
  // A blank entry counts as no entry, so the component is made and the page still opens its
  // connection.
  env_.application.set("QuellinDBConnectString", "");
  EXPECT_EQ(get("/conn.asp").body, "[open]");
  EXPECT_EQ(counts_.created, 1);
}

TEST_F(Startup, WrongCachedTextIsReportedAndKept) {
  signIn("user1");
  // The text is not blank, so it is used as it stands. It carries a password so that the checks
  // below can show that neither the page nor the log repeats it.
  const std::string wrong = "driver={nosuchengine};server=x;database=y;uid=;pwd=secret1";
  env_.application.set("QuellinDBConnectString", wrong);
  const auto r = get("/conn.asp");
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQaddress.PQdbconnI_init[closed]"));
  EXPECT_THAT(r.body, ::testing::Not(HasSubstr("secret1")));
  ASSERT_EQ(r.logLines.size(), 1u);
  EXPECT_THAT(r.logLines[0], ::testing::Not(HasSubstr("secret1")));
  EXPECT_EQ(env_.application.get("QuellinDBConnectString").toText(), wrong);
  // A failed connection does not fall back on the component, and the bad text stays cached for the
  // next page too.
  EXPECT_EQ(counts_.created, 0);
}

TEST_F(Startup, MissingRegistryValueLeavesTheCacheEmpty) {
  signIn("user1");
  // With nothing cached, the component is asked and finds no value; the blank left behind means a
  // later page would ask again.
  std::filesystem::remove_all(env_.settings.registryRoot);
  const auto r = get("/conn.asp");
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQaddress.PQdbconnI_init[closed]"));
  EXPECT_TRUE(env_.application.get("QuellinDBConnectString").isBlank());
}

TEST_F(Startup, ConnectionWithoutSessionCheckLeavesTheTimeout) {
  EXPECT_EQ(get("/sys.asp").body, "[open]");
  EXPECT_EQ(session().timeout(), 20);
}

struct SettingsCase {
  std::string name;
  // When false no row is inserted and the four values below go unused, so the page shows the
  // defaults.
  bool row;
  Value refresh, maxRows, sound, sysConfig;
  std::string shown;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class SettingsCases : public Startup, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsCases, LoadsTheRowWithItsRepairs) {
  const SettingsCase& c = GetParam();
  // The quote in the name would break a query that pasted it in unescaped; the row is found only
  // if the lookup copes with it.
  signIn("o'neil");
  if (c.row)
    exec("INSERT INTO SA_SysPersonal (UserName, RefreshTime, MaxRowPerPage, Sound, SysConfig)"
         " VALUES (?, ?, ?, ?, ?)",
         {"o'neil", c.refresh, c.maxRows, c.sound, c.sysConfig});
  EXPECT_EQ(get("/settings.asp").body, c.shown);
}

const std::string kZeros = "00000000000000000000";

// A refresh time under 20 or null reads as 20 (5 and 19 become 20, 7200 stays), and a row count of
// -4 becomes 1. Null row count and sound stay empty, since their defaults 9 and 1 are for a
// missing row only. An empty SysConfig turns into the twenty zeros, but a short one such as 10101
// is not padded.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsCases,
    ::testing::Values(
        SettingsCase{"NoRow", false, {}, {}, {}, {}, "[20|9|1|" + kZeros + "]"},
        SettingsCase{"Refresh5", true, 5, 12, "0", "10000000000000000000",
                     "[20|12|0|10000000000000000000]"},
        SettingsCase{"Refresh19", true, 19, 9, "1", kZeros, "[20|9|1|" + kZeros + "]"},
        SettingsCase{"Refresh20", true, 20, 9, "1", kZeros, "[20|9|1|" + kZeros + "]"},
        SettingsCase{"Refresh7200", true, 7200, 9, "1", kZeros, "[7200|9|1|" + kZeros + "]"},
        SettingsCase{"NullRefresh", true, Value::null(), 9, "1", kZeros, "[20|9|1|" + kZeros + "]"},
        SettingsCase{"EmptyRowsKeptEmpty", true, 30, Value::null(), Value::null(), "",
                     "[30|||" + kZeros + "]"},
        SettingsCase{"ShortSysConfigKept", true, 30, 9, "1", "10101", "[30|9|1|10101]"},
        SettingsCase{"RowsBelowOneReadAsOne", true, 30, -4, "1", kZeros, "[30|1|1|" + kZeros + "]"}),
    [](const auto& info) { return info.param.name; });

// Once a row exists its empty fields are shown empty, not replaced by defaults; the title is the
// same either way. The second request sees the new row, so the first one's defaults were not kept.
TEST_F(Startup, SiteDefaultsOnlyWithoutARow) {
  signIn("user1");
  EXPECT_EQ(get("/site.asp").body,
            "[Lumora移动办公系统|images/earth.gif|" + std::string(runtime::kDefaultSystemModels) +
                "|系统客户化设置]");
  exec("INSERT INTO Usr_Init (SysName, IncICON, SystemModels) VALUES ('', 'a.gif', '')");
  EXPECT_EQ(get("/site.asp").body, "[|a.gif||系统客户化设置]");
}

TEST_F(Startup, FailedSettingsQueryReportsAndLeavesMembersEmpty) {
  signIn("user1");
  // The connection still opens and only the settings query fails. The page runs on after the
  // report, with four empty members in place of the defaults a missing row would give.
  exec("DROP TABLE SA_SysPersonal");
  const auto r = get("/settings.asp");
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQsettings.PQmyconfigI_init[|||]"));
}

}  // namespace
}  // namespace lumora
