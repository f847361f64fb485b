// The attachment and picture step of the mail save: the pictures of the
// body (the sender's own uploads, and apart from them those it quotes from
// the source mail), attachments of a draft removed, attachments of a
// forwarded mail taken over, and new files. Every posted key is checked against the rows:
// removals only of the draft being saved, take-overs only from a source
// mail the user may see, and a row only for a file that was stored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "messaging/mail/mail_store.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/page.h"
#include "runtime/files/upload.h"
#include "runtime/output/picture_listing.h"

namespace lumora::messaging::mail {

// The pictures of the body, read before the save's transaction: the
// sender's own uploads are the mail's, and go with it; what it shows of
// other mails and records (the pictures of the mail it answers or
// forwards, a template's or a signature's) is listed apart, for its readers
// too, while the sender may open it.
runtime::PictureDraft readMailPictures(runtime::PageContext& ctx, runtime::UpLoadClass& up);

// Before the save's transaction: copies the attachments of the forwarded
// mail that the post ticks and the source's rows list, under temporary
// names, for saveattach to take over.
void stageTakeOvers(runtime::PageContext& ctx, const runtime::UpLoadClass& up, const std::optional<Mail>& source,
                    runtime::StagedCopies& copies);

// Runs inside the save's transaction. `draftSaved` says whether the row was
// an existing draft of the user (only then can its attachments be removed).
// New files wait for the commit under temporary names (the attachment
// store's journaled path); removed ones go once it commits.
void saveattach(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long mailKey,
                const runtime::PictureDraft& pictures, bool draftSaved, const std::optional<Mail>& source,
                runtime::StagedCopies& copies, runtime::FileChanges& files);

}  // namespace lumora::messaging::mail
