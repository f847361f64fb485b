// The attachments of the records whose files live in the shared table
// OA_XingWenAttach: official documents and their handlers' revision
// records, help-desk requests and their processing records. Each row
// carries its module ("OD" or "QA"), so a module reads, numbers and removes
// only its own rows, though the owner keys of the two modules overlap.
// Serial numbers count across both modules, which keeps the stored names
// (owner key, letter, serial) apart in the one upload folder. The forms and
// saves of those records share: the rows listing a record's files with
// their delete boxes, the client functions that add and remove new file
// blocks, and the save's removal of ticked files and storing of posted ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// One kind of record with files in OA_XingWenAttach.
struct RecordFiles {
  std::string_view module;      // the rows' Module
  std::string_view letter;      // SendOrAccept: "S" a record's own files, "A" a handler's record's
  std::string_view ownerTable;  // the owner records, held while their files are numbered
  std::string_view ownerKey;
};
inline constexpr RecordFiles kDocumentFiles{"OD", "S", "OD_Manage", "ODID"};
inline constexpr RecordFiles kRevisionFiles{"OD", "A", "OD_Accept", "ODID"};
inline constexpr RecordFiles kRequestFiles{"QA", "S", "QA_Manage", "QAID"};
inline constexpr RecordFiles kProcessingFiles{"QA", "A", "QA_Accept", "QAID"};

// The rows of the kind in the attachment store.
const AttachmentTable& attachmentTableOf(const RecordFiles& kind);

// The owner's files of the kind: OAID, FileName, FileTitle, SerialNumber,
// in ascending serial number.
db::Recordset recordFiles(db::Connection& conn, const RecordFiles& kind, const Value& owner);

// "12-S-3.DOC": the owner key, the letter, the serial number and the sent
// extension as sent (empty when the sent name had no point).
std::string storedFileName(const Value& owner, std::string_view letter, long long serial,
                           std::string_view extension);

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

// One row per file of the owner, numbered k from 1 in serial order: the box
// DelAttach k directly followed by DelFile k and AttachOAID k, then the
// title, which opens the file through openWin at `folder` (the upload
// folder from the page's folder: "file/" or "../file/"). With `ids` each of
// the three fields carries its name as its id too.
void writeAttachmentRows(PageContext& ctx, const RecordFiles& kind, const Value& owner, bool ids = false,
                         std::string_view folder = "file/");

// Removes the rows of ticked boxes (a ticked DelAttach is followed two
// names later by its key); only rows of the owner and kind go, and each
// row's own stored name is freed, never a posted one.
void removeTickedAttachments(PageContext& ctx, UpLoadClass& up, const RecordFiles& kind, const Value& owner,
                             FileChanges& changes);

// Stores every posted file under the owner's next serial number and adds
// its row with the title of the same number; a field the reader stores
// nothing for gets no row.
void storePostedAttachments(PageContext& ctx, UpLoadClass& up, const RecordFiles& kind, const Value& owner,
                            FileChanges& changes);

}  // namespace lumora::runtime::output
