// What the internal-mail pages share about the rows of ZQ_Email: reading a
// mail the signed-in account may see, the quote of a reply or forward, and
// turning a posted recipient choice into a recipient status list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/text/status_list.h"

namespace lumora::messaging::mail {

struct Mail {
  long long id = 0;
  Value subject, content, from, fromName, toDis, cc, impDegree, status, date, source;
  runtime::RecipientList to;
  bool fetched() const { return source.toText() == "2"; }
};

// Whether the account (not blank) sent the mail or is on its list.
bool isSenderOrRecipient(const Value& from, const runtime::RecipientList& to, std::string_view account);
// Whether the account may read the mail: its sender, and a recipient once
// the mail is no draft (a draft's list names whom it will go to).
bool mayRead(const Value& from, const runtime::RecipientList& to, const Value& status, std::string_view account);

// The mail when the signed-in account may read it; for anyone else, or a
// key that names no row, nothing.
std::optional<Mail> visibleMail(runtime::PageContext& ctx, const Value& key);
// The signed-in account's own draft with the key.
std::optional<Mail> ownDraft(runtime::PageContext& ctx, const Value& key);

// The quoted source mail that a reply or forward starts with.
std::string quoteOf(runtime::PageContext& ctx, const Mail& source);

// The recipient status list of a posted choice: accounts and departments
// ("12#") joined by ";". Only existing active staff accounts are taken
// (a department gives its active members), under the spelling the user
// table holds, and each account once.
runtime::RecipientList recipientsOf(runtime::PageContext& ctx, std::string_view posted);

}  // namespace lumora::messaging::mail
