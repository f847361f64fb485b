// The start-ups of the connection, settings and customisation includes.
#include "runtime/frame/startup.h"

#include "platform/http/origin.h"
#include "runtime/frame/page_registry.h"
#include "runtime/text/html.h"

namespace lumora::runtime::frame {
namespace {
// Runs the steps a page needs before its own statements: time limits, session check, connection,
// then the user's and the site's settings. Control enters through the init functions, whose steps
// run inside guard under the name passed in. The session check may itself open the page's
// connection, since the sign-in generations can live in the database. The two settings loaders
// query through ctx.db() and open nothing themselves, so a connection start-up comes before them.
// A connection text that has worked is shared by later pages through the application values.
thread_local StartupProbe* tStartupProbe = nullptr;

// "../" once for each folder the page's address lies below the site root.
std::string toSiteRoot(std::string_view path) {
  std::string up;
  // Starts past the leading slash, so "/main.asp" gives "" and "/a/b/x.asp" gives "../../".
  for (std::size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') up += "../";
  return up;
}

// False without a page table or for an address it does not hold, so an unknown page is never asked
// again by sendOnFromSite.
bool changesNothingOnGet(const PageContext& ctx) {
  const PageRegistry::Entry* e = ctx.env.pages ? ctx.env.pages->byAddress(ctx.request.path()) : nullptr;
  return e && e->kind == PageKind::View;
}

}  // namespace

bool isLinkFromElsewhere(const PageContext& ctx) {
  const Request& r = ctx.request;
  return iequals(r.method(), "GET") && iequals(r.header("Sec-Fetch-Mode"), "navigate") &&
         iequals(r.header("Sec-Fetch-Dest"), "document") && !http::isOwnOrigin(r, ctx.env.settings.siteURL);
}

// Answers a request for "/oa/view.asp?id=5" with "view.asp?id=5" when the table has it as a view;
// otherwise, with home "main.asp", with "../main.asp".
void sendOnFromSite(PageContext& ctx, std::string_view home) {
  std::string address;
  if (changesNothingOnGet(ctx)) {
    // The page's own name (it is one the table holds) and the query as
    // the browser sent it, from the page's folder.
    const std::string_view path = ctx.request.path();
    address = std::string(path.substr(path.rfind('/') + 1));
    const std::string query = ctx.request.serverVariable("QUERY_STRING");
    if (!query.empty()) address += "?" + query;
  } else {
    address = toSiteRoot(ctx.request.path()) + std::string(home);
  }
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<title>" + html::text(kDefaultSysName) + "</title>\r\n");
  // Replaced, so that going back leads to the page the link was on.
  out.write("<script language=\"javascript\">\r\nlocation.replace(\"" + js::str(address) + "\");\r\n</script>\r\n");
  // The link leads on where the browser does not run the script.
  out.write("</head>\r\n<body>\r\n<p align=\"center\"><a href=\"" + html::attr(address) + "\">进入系统</a></p>\r\n");
  out.write("</body>\r\n</html>\r\n");
  endPage();
}

// The caller keeps the returned probe to put it back afterwards; other threads' probes are
// untouched.
StartupProbe* setStartupProbe(StartupProbe* probe) {
  StartupProbe* before = tStartupProbe;
  tStartupProbe = probe;
  return before;
}

// Leaves ctx.conn alone and gives the connection to the caller. When opening throws, nothing is
// cached, so the next page asks the component again.
std::unique_ptr<db::Connection> openConnection(PageContext& ctx) {
  const Value cached = ctx.application.get(kConnectStringKey);
  if (!cached.isBlank()) return ctx.env.dbFactory->open(cached.toText());
  std::unique_ptr<config::quellin> component = ctx.env.createQuellin();
  std::unique_ptr<db::Connection> conn = ctx.env.dbFactory->open(component->ConnectString());
  // Stored only after the text has opened a connection; read again, as the
  // registry may have changed in between.
  const std::string text = component->ConnectString();
  // Held until the return. Pages that start together may each find the value blank and each store
  // a text; the last one stays.
  auto lock = ctx.application.lock();
  ctx.application.set(kConnectStringKey, text);
  return conn;
}

void openPageConnection(PageContext& ctx) { ctx.conn = openConnection(ctx); }

bool isStaffSignedIn(PageContext& ctx) {
  const Value signedIn = ctx.session.get("islongin");
  // A Boolean True or the text "True" does not pass; such a session is turned away without its
  // generation being read.
  if (!signedIn.isText() || signedIn.text() != "true") return false;
  if (holdsCurrentSignIn(ctx, kStaffSignIns, ctx.session.get("UserName").toText())) return true;
  // Ended by a new password or state: signed out, as the logout leaves a
  // session.
  for (std::string_view key : kStaffSessionKeys) ctx.session.remove(key);
  // Set after the loop, because islongin is itself among the removed keys.
  ctx.session.set("islongin", "false");
  return false;
}

void endStaffSessions(PageContext& ctx, std::string_view account, OwnSession own) {
  startNewSignIn(ctx, kStaffSignIns, account, own);
}

void dbconnSteps(PageContext& ctx, std::string_view name) {
  ctx.server.setScriptTimeout(99999);
  ctx.session.setTimeout(999);
  ctx.response.setExpires(0);
  const bool ok = isStaffSignedIn(ctx);
  // Told before the refusal below, which ends the page and would leave the probe without a call.
  if (tStartupProbe) tStartupProbe->sessionChecked(name, ok, kEntryPageScript);
  if (!ok) {
    // Does not return, so the entry script is written only for requests that are not links from
    // elsewhere.
    if (isLinkFromElsewhere(ctx)) sendOnFromSite(ctx, "main.asp");
    ctx.response.write(kEntryPageScript);
    endPage();
  }
  // The session check has usually opened it by now; opening again would discard that connection.
  if (!ctx.conn) openPageConnection(ctx);
}

void PQdbconnI_init(PageContext& ctx, std::string_view name) {
  guard(ctx, name, [&] { dbconnSteps(ctx, name); });
}

void PQSysdbconn2I_init(PageContext& ctx, std::string_view name) {
  guard(ctx, name, [&] {
    ctx.server.setScriptTimeout(99999);
    ctx.response.setExpires(0);
    // No session check has run here, so the connection is opened without a test.
    openPageConnection(ctx);
  });
}

void PQhtfunctionI_init(PageContext& ctx) {
  ctx.departmentChildList.clear();
  ctx.reqTypeChildList.clear();
}

void PQmyconfigI_init(PageContext& ctx, std::string_view name) {
  guard(ctx, name, [&] {
    MyConfig& m = ctx.myconfig;
    const db::Recordset rs = ctx.db().query("SELECT * FROM SA_SysPersonal WHERE UserName = ?",
                                            {ctx.session.get("UserName")});
    // Defaults for a user without a row; a row replaces all three, blank columns included, so the
    // checks below still have to follow.
    m.RefreshTime = 20;
    m.MaxRowPerPage = 9;
    m.Sound = 1;
    if (!rs.eof()) {
      m.RefreshTime = rs["RefreshTime"];
      m.MaxRowPerPage = rs["MaxRowPerPage"];
      m.Sound = rs["Sound"];
      m.SysConfig = rs["Sysconfig"];
    }
    // Blank becomes 20 and so does 5, while 45 stays: 20 is the lowest interval a page sees.
    if (m.RefreshTime.isBlank()) {
      m.RefreshTime = 20;
    } else if (m.RefreshTime.toInt32() < 20) {
      m.RefreshTime = 20;
    }
    // Lists page by it: fewer than one row per page is read as one.
    if (!m.MaxRowPerPage.isBlank() && m.MaxRowPerPage.toDouble() < 1) m.MaxRowPerPage = 1;
    // Covers both a user without a row and a row whose column is blank.
    if (m.SysConfig.isBlank()) m.SysConfig = "00000000000000000000";
  });
}

void PQgetsysI_init(PageContext& ctx, std::string_view name) {
  guard(ctx, name, [&] {
    SiteConfig& s = ctx.sys;
    s.title = "系统客户化设置";
    const db::Recordset rs = ctx.db().query("SELECT * FROM Usr_Init");
    s.IncName = ctx.env.settings.incName;
    s.IncURL = ctx.env.settings.incURL;
    s.IncICON = std::string(kDefaultIncICON);
    s.TopBgImg = std::string(kDefaultTopBgImg);
    s.LoginImg = std::string(kDefaultLoginImg);
    s.LoginBgImg = std::string(kDefaultLoginBgImg);
    s.SysName = std::string(kDefaultSysName);
    s.SystemModels = std::string(kDefaultSystemModels);
    // Leaves only the lambda, with the defaults in place. A row that exists replaces them all, so
    // a blank column stays blank here.
    if (rs.eof()) return;
    s.IncName = rs["IncName"];
    s.IncURL = rs["IncURL"];
    s.IncICON = rs["IncICON"];
    s.TopBgImg = rs["TopBgImg"];
    s.LoginImg = rs["LoginImg"];
    s.LoginBgImg = rs["LoginBgImg"];
    s.SysName = rs["SysName"];
    s.SystemModels = rs["SystemModels"];
  });
}

}  // namespace lumora::runtime::frame
