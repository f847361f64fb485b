// The decision of the /file/ guard over the registered file rules.
#include "runtime/files/file_access.h"

#include <string>

#include "runtime/frame/startup.h"

namespace lumora::runtime::inline files {
namespace {

bool isStaff(PageContext& ctx) { return ctx.session.get("islongin").toText() == "true"; }

// The keys that say who is signed in; a rule reads these and nothing else.
constexpr std::string_view kSignInKeys[] = {"islongin", "UserName", "TureName", "DepartMentID", "OADuty",
                                            "CurrentCustomer"};

// The copy the rules see: a staff session whose account can no longer act
// (removed, departed, disabled) signs in nobody.
void copySignIn(PageContext& ctx, const Session& live, Session& seen) {
  for (const std::string_view key : kSignInKeys) seen.set(key, live.get(key));
  if (!isStaff(ctx)) return;
  const db::Recordset rs = ctx.db().query("SELECT AccountState FROM ZQ_UserInfor WHERE UserName = ?",
                                          {live.get("UserName")});
  const std::string state = rs.eof() ? "" : rs["AccountState"].toText();
  if (state == "1" || state == "2") return;
  for (const std::string_view key : kSignInKeys) seen.remove(key);
}

}  // namespace

bool mayOpenFile(PageContext& ctx, const PageRegistry& pages, std::string_view storedName) {
  bool listed = false;
  for (const auto& rule : pages.fileRules()) {
    switch (rule.answer(ctx, storedName)) {
      case FileAnswer::Open: return true;
      case FileAnswer::Closed: listed = true; break;
      case FileAnswer::NotListed: break;
    }
  }
  return !listed && isStaff(ctx);
}

bool mayFetchUpload(Environment& env, const Session* session, std::string_view storedName) {
  if (env.pages == nullptr) return false;
  Request request;
  Response response;
  Session seen("");
  Server server(env.settings.webRoot, "/file", env.settings.uploadRoot);
  PageContext ctx{env, request, response, seen, env.application, server, "", "FileGuard"};
  openPageConnection(ctx);
  if (session) copySignIn(ctx, *session, seen);
  return mayOpenFile(ctx, *env.pages, storedName);
}

}  // namespace lumora::runtime::inline files
