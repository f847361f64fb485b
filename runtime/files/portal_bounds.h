// What visitors of the customer portal may store, whatever accounts they
// make: the registrations from one client network in a period, and what
// one customer, and all customers from one client network together, store
// in 24 hours (editor pictures, panoramas, profile pictures, the files of
// help-desk requests; saved or not, deleted since or not).
// Each is judged and recorded inside the storing transaction, with the
// network held, so that requests sent at once or to several hosts keep the
// bound; the records live in the database (OA_PortalRegistration,
// OA_PortalStore) on either engine. Staff store outside these bounds.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/files/namespace.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// The client network an outsider's bounds count by, the unit the sign-in's
// turns count by: an IPv4 address whole, an IPv6 one by its /48, of the
// address the host reads (behind a trusted balancer, the client's).
std::string portalNetwork(PageContext& ctx);

// What the pages that take a customer's files say past his day's bound.
inline constexpr std::string_view kDayUploadsText = "对不起，您今天上传的文件已经达到上限，请稍后再试。";

// Whether the request's network may register one more account now. A
// reading without a hold, so that a flood past the bound is refused before
// any password is hashed; takeRegistration decides.
bool mayRegister(PageContext& ctx);

// Inside the registration's transaction, before its row is written: holds
// the network's registrations and records one of `account` when the period
// leaves room for it. False when it does not; nothing is recorded then.
bool takeRegistration(PageContext& ctx, std::string_view account);

// Files about to be stored and their bytes together.
struct PortalStore {
  long long files = 0;
  long long bytes = 0;
};

// The posted files the reader would store: those of its file fields with
// bytes that pass its tests.
PortalStore postedFiles(UpLoadClass& up);

// Inside the storing transaction, before anything else is held or stored:
// holds the day of the customer and of the request's network, and records
// `store` under both when each stays within Settings::portalDayUploads and
// portalDayUploadBytes over the last 24 hours. False when either would pass
// them; nothing is recorded then. A store of nothing is always within.
bool takePortalStore(PageContext& ctx, std::string_view customer, const PortalStore& store);

// Forgets the records no bound reads any more (older than a day and than
// the registration period at `universalNow`).
void forgetPastPortalRecords(db::Connection& conn, const Settings& settings, const Date& universalNow);

}  // namespace lumora::runtime::files
