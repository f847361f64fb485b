// The stored mail that an external reply or forward starts from, read by
// the compose and the send page under the same rule: only a mail whose
// sender or one of whose recipients is the signed-in user.
#pragma once

#include <optional>
#include <string>

#include "runtime/frame/page.h"
#include "runtime/text/status_list.h"

namespace lumora::messaging::extsend {

struct SourceMail {
  long long id = 0;
  Value from, fromName, source, toDis, accountKey, date, subject, content;
  runtime::RecipientList to;
  bool fetched() const { return source.toText() == "2"; }
};

// The mail with the key when the user may see it; a key that is no whole
// number, names no mail or another user's mail gives nothing.
std::optional<SourceMail> ownSourceMail(runtime::PageContext& ctx, const Value& key);

}  // namespace lumora::messaging::extsend
