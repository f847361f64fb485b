// The attachment part of the forms of official documents and revision
// records: the rows listing a record's files with their delete boxes, the
// client functions that add and remove new file blocks, and the save's
// removal of ticked files and storing of posted ones. The drafting form and
// save and the revision form and save share it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/page.h"
#include "runtime/files/upload.h"

namespace lumora::documents {

// AddAttach() appends a numbered file block (Attach n, AttachTitle n) to the
// cell bottomFJ of form1; DelID(id) removes one. The counter never goes
// down, so removed blocks leave gaps in the numbers. checkAttachments(form)
// tells each block without a file or a title and says whether all are filled.
extern const std::string_view kAttachmentScript;

// The hidden layer a passing check shows while the form is sent.
extern const std::string_view kSendingLayer;

// The end of the form: the cell bottomFJ, the closing tables and the button
// row, the button 新增附件 followed by the page's own `buttons`.
std::string attachmentFormTail(std::string_view buttons);

// One row per file of the owner and letter, numbered k from 1 in serial
// order: the box DelAttach k directly followed by DelFile k and AttachOAID
// k, then the title, which opens the file through openWin. With `ids` each
// of the three fields carries its name as its id too.
void writeAttachmentRows(runtime::PageContext& ctx, const Value& owner, std::string_view letter, bool ids = false);

// The attachment rows of documents ("S") or revision records ("A") in the
// attachment store.
const runtime::AttachmentTable& documentAttachments(std::string_view letter);

// Removes the rows of ticked boxes (a ticked DelAttach is followed two
// names later by its key); only rows of the owner and letter go.
void removeTickedAttachments(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Value& owner,
                             std::string_view letter, runtime::FileChanges& changes);

// Stores every posted file under the owner's next serial number and adds
// its row with the title of the same number; a field the reader stores
// nothing for gets no row.
void storePostedAttachments(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Value& owner,
                            std::string_view letter, runtime::FileChanges& changes);

}  // namespace lumora::documents
