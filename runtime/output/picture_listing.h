// The listing of the editor's pictures a save's rich texts show. A picture
// counts as shown when the record's own page, rendering the body as it does
// (the kind's body form, then the sanitizer), keeps an <img> of it; a link
// or a name in the text shows nothing. A save reads its bodies and the
// editor's list first, before its transaction (readPictures: each name
// once, its own uploads looked up in sets), and writes the rows inside it
// (listPictures), so that the embedded database's write lock is held only
// for what changes. Its own uploads go with the record, shown or not, and
// open only to their uploader while the page does not show them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/value/value.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"
#include "runtime/output/sanitizer.h"

namespace lumora::runtime::output {

// The stored names of the editor's pictures that the record's page shows
// of the body, each once, in their order: every <img> the sanitizer keeps
// whose address lies in the upload folder, relative or absolute on any host
// or port. Saves and the upgrade read bodies by this one rule.
std::vector<std::string> picturesShown(std::string_view body, BodyForm form);

// What a save's bodies and editor list name, read before its transaction.
struct PictureDraft {
  const PictureKind* kind = nullptr;
  std::unordered_set<std::string> shown;  // every picture the bodies show
  std::vector<std::string> mine;          // stored uploads of the session among the shown and listed names
  std::vector<std::string> showsStored;   // shown names of stored files, in order
  std::unordered_set<std::string> mayShow;  // of those not the session's uploads, the ones it may open
};

// Reads the bodies as the kind's page shows them and `posted`, the editor's
// "*"-list of its uploads; looks up which stored names the session
// uploaded. Outside the save's transaction where the page can.
PictureDraft readPictures(PageContext& ctx, const PictureKind& kind, const std::vector<std::string_view>& bodies,
                          std::string_view posted = {});

// Lists the draft's pictures for the record `id`, inside the save's
// transaction, on the page's connection: each upload of the session that no
// other record has as its own joins the record's own list; each other
// stored picture the bodies show is listed as shown while they show it,
// when the session may open it now or the record listed it before. Own
// pictures the bodies no longer show stay the record's, unshown.
void listPictures(PageContext& ctx, const Value& id, const PictureDraft& draft);

}  // namespace lumora::runtime::output
