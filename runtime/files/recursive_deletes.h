// The recursive deletes of the shared function library: a document folder
// or a work plan with everything below it, and the per-node right codes of
// the deleted nodes in every position. Each delete is one transaction; the
// caller shows its success message only when the delete answers true.
#pragma once

#include "runtime/files/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// Deletes the folder and every folder below it from ZQ_Catalog and their
// codes CHKDOC, CHKDOP and CHKDOS + key from every position. Documents
// filed in them are not touched. False after a reported failure, when
// nothing was deleted.
bool deletedocumentfolder(PageContext& ctx, const Value& folder);

// Deletes the plan and every plan below it, their reports, the attachment
// rows and picture rows of plans and reports, and the codes CHKPMC and
// CHKPMS + key; the attachment files and the plans' and reports' own
// pictures are removed from the upload folder after the commit.
// False after a reported failure, when nothing was deleted, and, without a
// report, when no plan has the key (0 included): then nothing is deleted.
bool deleteworkplan(PageContext& ctx, const Value& plan);

}  // namespace lumora::runtime::files
