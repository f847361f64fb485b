// What outsiders (visitors and portal customers) may store, whatever
// accounts they make: the registrations from one client network in a
// period (the portal's and the staff's applications, each its own count),
// and what one account, and all outsiders from one client network
// together, store in 24 hours: records, files, and the bytes of text and
// files together (editor pictures, panoramas, profiles, requests,
// applications; saved or not, deleted since or not). The pages the page
// table marks as storing for outsiders (Reach::Stores) take these.
// Each is judged and recorded inside the storing transaction, with the
// network held, so that requests sent at once or to several hosts keep the
// bound; the records live in the database (OA_PortalRegistration,
// OA_StaffRegistration, OA_PortalStore) on either engine. Staff store
// outside these bounds.
#pragma once

#include <initializer_list>
#include <optional>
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
// What a storing page says past the day's records or bytes of a store
// that carries no file.
inline constexpr std::string_view kDayStoresText = "对不起，您今天提交的内容已经达到上限，请稍后再试。";

// The two queues of applications a visitor fills, each counted on its own.
enum class Registrations {
  Portal,  // customer accounts: Settings::portalRegistrations
  Staff,   // staff applications: Settings::staffRegistrations
};

// Whether the request's network may register one more account now. A
// reading without a hold, so that a flood past the bound is refused before
// any password is hashed; takeRegistration decides.
bool mayRegister(PageContext& ctx, Registrations queue = Registrations::Portal);

// Inside the registration's transaction, before its row is written: holds
// the network's registrations and records one of `account` when the period
// leaves room for it. False when it does not; nothing is recorded then.
bool takeRegistration(PageContext& ctx, std::string_view account, Registrations queue = Registrations::Portal);

// One store: a record, the files about to be stored with it, and the bytes
// of its text and files together.
struct PortalStore {
  long long files = 0;
  long long bytes = 0;
  long long records = 1;
};

// What a multipart post would store: its text fields' bytes, and the files
// of its file fields with bytes that pass the reader's tests.
PortalStore postedStore(UpLoadClass& up);
// What a form post would store: the bytes of its form and query fields.
PortalStore postedStore(const Request& request);

// Inside the storing transaction, before anything else is held or stored:
// holds the day of the account and of the request's network, and records
// `store` under both when each stays within Settings::portalDayRecords,
// portalDayUploads and portalDayUploadBytes over the last 24 hours. Else
// nothing is recorded, and the answer is the refusal to show: past the
// files, or past the bytes with files, kDayUploadsText; else kDayStoresText.
std::optional<std::string_view> takePortalStore(PageContext& ctx, std::string_view account, const PortalStore& store);
// The same judgement read as the records stand, without a hold or a
// record: a page whose own gate writes (a sign-in's counts) refuses a
// store past the bound before it; takePortalStore decides.
std::optional<std::string_view> portalStoreRefusal(PageContext& ctx, std::string_view account,
                                                   const PortalStore& store);

// A posted text and the most characters its column, or the form that
// sends it, holds.
struct FieldLength {
  std::string_view label;  // as the form names the field: "请求主题"
  std::string_view text;
  long long most;
};
// The refusal of the first text longer than it may be, in the words of the
// defined fields' check ("对不起,“请求主题”的有效长度为：255"), so that a
// page refuses it in its own box before any statement; nullopt when all fit.
std::optional<std::string> tooLongField(std::initializer_list<FieldLength> fields);

// Forgets the records no bound reads any more (older than a day and than
// the registration period at `universalNow`).
void forgetPastPortalRecords(db::Connection& conn, const Settings& settings, const Date& universalNow);

}  // namespace lumora::runtime::files
