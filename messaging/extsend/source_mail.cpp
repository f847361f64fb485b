// Reading the source mail of an external reply or forward.
#include "messaging/extsend/source_mail.h"
#include "platform/value/whole.h"

namespace lumora::messaging::extsend {

std::optional<SourceMail> ownSourceMail(runtime::PageContext& ctx, const Value& key) {
  const std::optional<long long> id = whole::read(key, whole::kKey);
  if (!id) return std::nullopt;
  const db::Recordset rs = ctx.db().query(
      "SELECT ZQID, EmailFrom, EmailFromName, EmailSource, EmailTo, EmailToDis, EOAID, EmailDate,"
      " EmailSubject, EmailContent FROM ZQ_Email WHERE ZQID = ?",
      {Value(*id)});
  if (rs.eof()) return std::nullopt;
  SourceMail m{rs["ZQID"].toInt64(), rs["EmailFrom"],    rs["EmailFromName"], rs["EmailSource"],
               rs["EmailToDis"],     rs["EOAID"],        rs["EmailDate"],     rs["EmailSubject"],
               rs["EmailContent"],   runtime::RecipientList(rs["EmailTo"].toText())};
  const std::string me = ctx.session["UserName"].toText();
  // Compared exactly: the database's blind comparison must not let "Clerk"
  // read the mail of "clerk".
  if (me.empty() || (m.from.toText() != me && !m.to.has(me))) return std::nullopt;
  return m;
}

}  // namespace lumora::messaging::extsend
