// The pages that keep the work points of one record's flow (an official
// document, a help-desk request): the work-point form, its save and the
// delete. Each applies the flow page's rules again on the server: only a
// holder of the flow-edit right, only points the flow's state still lets
// change, and a point only as a point of its own record. A save or delete
// is one transaction that holds the record's row, so it and a move of the
// flow take turns. The module's tables, field names and addresses are
// parameters.
#pragma once

#include <string_view>

#include "runtime/flows/namespace.h"
#include "runtime/flows/record_flow.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows::record_points {

// The right of the three pages; a department item of a selection stands
// for its holders too.
inline constexpr std::string_view kPointRight = "CHKODC01";

struct PointPages {
  record_flow::FlowTables flow;
  work_point::WorkPointForm form;  // its stages are the module's
  std::string_view numberField;    // the record's number: "ODNumber", "QANumber"
  std::string_view keyField;       // the point's key: "ODID", "QAID"
  std::string_view shownField;     // the value handed on unchanged: "ODNumberDis", "QANumberDis"
  std::string_view flowPage;       // the flow page, in the pages' folder
  std::string_view root;           // from the pages' folder to the site root: "" or "../"
  std::string_view folder;         // the pages' folder from the root, for the boxes' url: "" or "HelpDesk/"
  work_point::MissingName names;   // how the names box shows an account without a name
};

// The form (AddOrEdit "add" after CurrentNumber, or "edit" of the point
// keyField): an empty page without the right or the mode, or for a point
// the user may not change; a key that is no number fails with the standard
// error report. Only a stored "0" turns a rule off.
void runPointForm(PageContext& ctx, const PointPages& pages);

// The save of the form's post: a new point right after OrderNumber (the
// later points move down by one), or the stage, handlers and rules of a
// stored point, whose number and record stay. Ends in the message box that
// leads back to the flow page.
void runPointSave(PageContext& ctx, const PointPages& pages);

// The delete of the point keyField, after the current point only; the
// others keep their numbers. Ends in the message box as the save does.
void runPointDelete(PageContext& ctx, const PointPages& pages);

}  // namespace lumora::runtime::flows::record_points
