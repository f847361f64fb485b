// The start-ups that pages run first: time limits, the session check and the
// page connection; the per-user settings; the site customisation. Each runs
// under the standard error handler named after it; a page in another folder
// passes its own name for the same start-up ("PQdbconn2I_init").
#pragma once

#include <string_view>

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"
#include "runtime/frame/sign_ins.h"

namespace lumora::runtime::frame {

// The entry-page script a signed-out visitor receives.
inline constexpr std::string_view kEntryPageScript =
    " <script language=javascript>\r\n\t\ttop.location.href =\"default.htm\"\r\n\t</script>\r\n\t";

inline constexpr std::string_view kConnectStringKey = "QuellinDBConnectString";

// The keys a staff sign-in writes and staff pages read.
inline constexpr std::string_view kStaffSessionKeys[] = {"islongin", "UserName",      "TureName",       "DepartMentID",
                                                         "OADuty",   "CatalogAuthor", "WorkPlanAuthor", kStaffSignIns.sessionKey};

// Lets the page sweep see which start-up checked a request's session and
// what it answers a visitor who is not signed in.
class StartupProbe {
 public:
  virtual ~StartupProbe() = default;
  virtual void sessionChecked(std::string_view startup, bool signedIn,
                              std::string_view entryScript) = 0;
};
// Sets this thread's probe (nullptr: none) and returns the one before.
StartupProbe* setStartupProbe(StartupProbe* probe);

// Whether the request is a top-level navigation from another origin's page
// (a link followed from elsewhere). Such a request comes without the
// session cookie, or the host holds its session back; a request from the
// site's own page carries it.
bool isLinkFromElsewhere(const PageContext& ctx);
// Ends the page with one that sends the window on from the site itself,
// so that the next request carries the session: to the address asked when
// the page table marks the page as changing nothing on a GET
// (PageKind::View), else to `home`, an address from the site root
// ("main.asp"). Only that request, if it finds no session, bounces to the
// sign-in, so following a link never signs anyone out.
[[noreturn]] void sendOnFromSite(PageContext& ctx, std::string_view home);

// Time limits, session check (islongin must be exactly "true" under the
// account's current sign-in, else the entry-page script and the end of the
// page; for a link followed from elsewhere, sendOnFromSite to the desk),
// page connection.
void PQdbconnI_init(PageContext& ctx, std::string_view name = "PQdbconnI_init");
// The steps of PQdbconnI_init without its error handler, for the include
// page that runs them as its own statements.
void dbconnSteps(PageContext& ctx, std::string_view name = "PQdbconnI_init");
// The same without the session check and without the session time-out.
void PQSysdbconn2I_init(PageContext& ctx, std::string_view name = "PQSysdbconn2I_init");
inline void PQInfdbconn2I_init(PageContext& ctx) { PQSysdbconn2I_init(ctx, "PQInfdbconn2I_init"); }
// The upload include's start-up does nothing.
inline void PQuploadclassI_init(PageContext&) {}
// Empties the two descendant lists of the shared functions.
void PQhtfunctionI_init(PageContext& ctx);
// Loads the user's SA_SysPersonal row into ctx.myconfig.
void PQmyconfigI_init(PageContext& ctx, std::string_view name = "PQmyconfigI_init");
// Loads the Usr_Init row into ctx.sys.
void PQgetsysI_init(PageContext& ctx, std::string_view name = "PQgetsysI_init");

// Whether the session is a staff sign-in that still holds: islongin
// "true" under the account's current sign-in generation. A session that a
// new password or state has ended loses its staff keys here. Reads the
// generation at most once in the cache time on this host.
bool isStaffSignedIn(PageContext& ctx);
// After a new password, or a change after which the account may not sign
// in (once it has committed): the account's staff sessions, on every host,
// end at their next page; the page's own as `own` says.
void endStaffSessions(PageContext& ctx, std::string_view account, OwnSession own);

// The connection steps shared by both connection start-ups: open from the
// application cache, or from the configuration component and fill the cache.
void openPageConnection(PageContext& ctx);
// A connection to the page's database opened the same way; also for work
// that must stay out of the page connection's transaction.
std::unique_ptr<db::Connection> openConnection(PageContext& ctx);

// The module list with every module code but the sixth.
inline constexpr std::string_view kDefaultSystemModels =
    "CHKSSS01*CHKSSS02*CHKSSS03*CHKSSS04*CHKSSS05*CHKSSS07*CHKSSS08*CHKSSS09*"
    "CHKSSS10*CHKSSS11*CHKSSS12*CHKSSS13*CHKSSS14*CHKSSS15*";

// The built-in site customisation used while Usr_Init has no row, and by
// the customisation save for a blank value; the company name and address
// defaults are installation settings.
inline constexpr std::string_view kDefaultIncICON = "images/earth.gif";
inline constexpr std::string_view kDefaultTopBgImg = "images/topbg.gif";
inline constexpr std::string_view kDefaultLoginImg = "images/pqbg1.gif";
inline constexpr std::string_view kDefaultLoginBgImg = "images/pqbj.gif";
inline constexpr std::string_view kDefaultSysName = "Lumora移动办公系统";

}  // namespace lumora::runtime::frame
