// Reading mails by the access rule, the quote, and the recipient list.
#include "messaging/mail/mail_store.h"

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/lookups.h"
#include "runtime/messages/mail_store.h"
#include "platform/value/whole.h"

namespace lumora::messaging::mail {
namespace {

// Turns rows of ZQ_Email into Mail values and decides who gets them. Both lookups read the key,
// query with the shared column list and fill a Mail through mailOf; visibleMail then applies
// mayRead, while ownDraft puts its conditions into the query. The quote is built from a Mail
// already loaded, and a posted recipient choice goes the other way, from text to a status list.
Mail mailOf(const db::Recordset& rs) {
  Mail m;
  m.id = rs["ZQID"].toInt64();
  m.subject = rs["EmailSubject"];
  m.content = rs["EmailContent"];
  m.from = rs["EmailFrom"];
  m.fromName = rs["EmailFromName"];
  m.toDis = rs["EmailToDis"];
  m.cc = rs["EmailCC"];
  m.impDegree = rs["ImpDegree"];
  m.status = rs["EmailStatus"];
  m.date = rs["EmailDate"];
  m.source = rs["EmailSource"];
  m.to = runtime::RecipientList(rs["EmailTo"].toText());
  return m;
}

// Must name every column that mailOf reads; a new Mail field needs a change in both places.
constexpr std::string_view kMailColumns =
    "SELECT ZQID, EmailSubject, EmailContent, EmailFrom, EmailFromName, EmailTo, EmailToDis,"
    " EmailCC, ImpDegree, EmailStatus, EmailDate, EmailSource FROM ZQ_Email";

}  // namespace

bool isSenderOrRecipient(const Value& from, const runtime::RecipientList& to, std::string_view account) {
  // The empty test comes first so that a session without a user name matches no mail, even one
  // with a blank sender.
  return !account.empty() && (runtime::sameAccount(from.toText(), account) || to.has(account));
}

bool mayRead(const Value& from, const runtime::RecipientList& to, const Value& status, std::string_view account) {
  // An unlisted status swaps in an empty recipient list, which leaves the sender as the only
  // possible match.
  return isSenderOrRecipient(from, runtime::isListed(status) ? to : runtime::RecipientList(), account);
}

std::optional<Mail> visibleMail(runtime::PageContext& ctx, const Value& key) {
  const auto id = whole::read(key, whole::kKey);
  if (!id) return std::nullopt;
  const db::Recordset rs =
      ctx.db().query(std::string(kMailColumns) + " WHERE ZQID = ?", {Value(*id)});
  if (rs.eof()) return std::nullopt;
  Mail m = mailOf(rs);
  const std::string me = ctx.session["UserName"].toText();
  // Gives the same empty result as a bad key or a missing row, so the caller cannot tell that the
  // mail exists.
  if (!mayRead(m.from, m.to, m.status, me)) return std::nullopt;
  return m;
}

std::optional<Mail> ownDraft(runtime::PageContext& ctx, const Value& key) {
  const auto id = whole::read(key, whole::kKey);
  if (!id) return std::nullopt;
  // Status 0 marks a draft; once the mail has another status this finds nothing, even for its
  // sender.
  const db::Recordset rs = ctx.db().query(
      std::string(kMailColumns) + " WHERE ZQID = ? AND EmailFrom = ? AND EmailStatus = ?",
      {Value(*id), ctx.session["UserName"], Value("0")});
  if (rs.eof()) return std::nullopt;
  return mailOf(rs);
}

std::string quoteOf(runtime::PageContext& ctx, const Mail& source) {
  return "<br><br><BLOCKQUOTE dir=ltr 0px><P>-----原件-----<BR><B>发件人：</B>" +
         runtime::showusername(ctx, source.from).toText() + "<BR><B>发送时间：</B>" +
         source.date.toText() + "<BR><B>收件人：</B>" +
         runtime::showusername(ctx, ctx.session["UserName"]).toText() +
         "<BR><B>邮件主题：</B>" + source.subject.toText() + "</P><P>" +
         source.content.toText() + "</P></BLOCKQUOTE>";
}

runtime::RecipientList recipientsOf(runtime::PageContext& ctx, std::string_view posted) {
  std::vector<std::string> named;
  for (const std::string& item : vb::split(posted, ";")) {
    if (item.empty()) continue;
    // A trailing # marks a department: "12#;li" adds the staff of department 12, then li.
    if (item.back() != '#') {
      named.push_back(item);
      continue;
    }
    const auto department = whole::read(Value(item.substr(0, item.size() - 1)), whole::kKey);
    if (!department) continue;
    for (const auto& row : ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE DepartMentID = ? AND " +
                                              runtime::standingSql(runtime::Standing::Staff) + " ORDER BY UserName",
                                          {Value(*department)}))
      named.push_back(row["UserName"].toText());
  }
  // Staff accounts only, each once, spelled as stored.
  runtime::RecipientList list;
  // Names typed directly and names from departments pass the same staff filter here, so neither
  // route can bring in another account.
  for (const std::string& account : runtime::accountsWith(ctx.db(), runtime::Standing::Staff, named)) list.add(account);
  return list;
}

}  // namespace lumora::messaging::mail
