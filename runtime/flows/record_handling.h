// What the handlers of a record's flow (an official document, a help-desk
// request) do at its current work point: the form of their record there,
// its save, which passes the record on by the one advance rule, and the
// history of the records passed on. The module's tables, columns, texts
// and folders are parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/files/upload.h"
#include "runtime/flows/namespace.h"
#include "runtime/flows/record_flow.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/page.h"
#include "runtime/output/record_attachments.h"

namespace lumora::runtime::flows::record_handling {

// A module's handlers' records: the flow, the records' files and the
// column of the handler's short note.
struct HandlingRecords {
  record_flow::FlowTables flow;
  RecordFiles files;
  std::string_view idea;  // "ODIdea", "QAIDea"
  work_point::StageTable stages;
  record_flow::IdlePoints idle = record_flow::IdlePoints::Wait;
  const files::PictureKind* pictures = nullptr;  // the kind of the pictures the records show
};

inline constexpr HandlingRecords kDocumentRecords{record_flow::kDocumentFlow, kRevisionFiles, "ODIdea",
                                                  work_point::kDocumentStages, record_flow::IdlePoints::Wait,
                                                  &files::kRevisionPictures};
// A request's flow passes by the points no active handler can take.
inline constexpr HandlingRecords kRequestRecords{record_flow::kRequestFlow, kProcessingFiles, "QAIDea",
                                                 work_point::kHelpDeskStages, record_flow::IdlePoints::PassBy,
                                                 &files::kRequestRecordPictures};

// ---- The form --------------------------------------------------------------

struct HandlingForm {
  std::string_view head;     // the page's head up to its body tag, its own scripts included
  std::string_view action;   // "OD_FeedBackDo.asp"
  std::string_view title;    // "公文反馈【公文编号：" ...: the lead of the title bar
  std::string_view numberLabel;   // "  公文标题：" between number and subject
  std::string_view subjectLabel;  // "公文标题"
  std::string_view textLabel;     // "公文批改"
  std::string_view emptyText;     // the check's alert for an empty text
  std::string_view ideaLabel;     // "意见"
  int ideaColumns = 60;
  bool ideaAcross = false;  // label, hint and box in one row across both columns
  int editorHeight = 60;
  std::string_view fileFolder = "file/";  // the upload folder from the page
};

// The handler's form for the record of `number` at the point `stag`: his
// own record there when he has one (its text, even an empty one, and its
// files), else the record's own text. The form posts the point it was made
// for as CurrentStag, so the save refuses it once the record has moved on.
void writeHandlingForm(PageContext& ctx, const HandlingRecords& records, const HandlingForm& form,
                       const Value& number, const std::string& subject, const std::string& content, const Value& stag);

// ---- The save --------------------------------------------------------------

enum class SaveOutcome {
  Ignored,  // no such record, no current point, or the user is not its handler: nothing stored
  Stale,    // the form was made for a point the record has left: nothing stored
  Saved,
};

// Reads the post of the form (through `up`) and, in one transaction that
// holds the record at its current point: the user's record there (one per
// record, handler and point, rewritten on a later save), the ticked files
// removed, the posted ones stored, the pictures its text shows listed, and
// with `operate` "1" the flow moved
// by the advance rule. Files are renamed into place or removed only after
// the commit; a failure leaves none of them behind.
SaveOutcome saveHandling(PageContext& ctx, UpLoadClass& up, const HandlingRecords& records);

// ---- The history -------------------------------------------------------------

struct HistoryPage {
  std::string_view head;         // the page's head and body tag
  std::string_view numberLabel;  // "公文编号："
  std::string_view textLabel;    // "公文批改"
  std::string_view ideaLabel;    // "意见："
  std::string_view personLabel;  // "作者："
  std::string_view noneText;     // "没有批改记录"
  std::string_view unknownStage;  // the name of a point whose stage has gone
  std::string_view assets;       // "" or "../": the folder of pictures and pages from this page
  bool copyBox = false;          // each record's text also in a hidden box, with the copy picture when framed
  bool personLink = true;        // the handler's name links to his card; else it is plain text
};

// Writes the history of the record of `number`: for each of its work
// points in flow order the records passed on there, in key order, each
// body named trReqHistory + point number + record number and folded by its
// own two links; the box noneText when none is shown (or `allowed` is
// false); the close button unless framed (`none` not empty).
void writeHistory(PageContext& ctx, const HandlingRecords& records, const HistoryPage& page, const Value& number,
                  bool allowed);

}  // namespace lumora::runtime::flows::record_handling
