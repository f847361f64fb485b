// The flow page's chart of one record (an official document, a help-desk
// request): the title bar with the template list and the start button
// before the start, then the record's work points between the start box
// and the end box, each in its state, with the maintenance links for those
// who may change the flow. The module's names, texts and folders are
// parameters; the page writes its own head and acts on its own posts.
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/flows/namespace.h"
#include "runtime/flows/record_flow.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows::record_chart {

// What the chain offers those who may change the flow: the maintenance
// links (the flow page), or only the mark "←" where they would stand and
// always on an empty flow (the customers' read-only view).
enum class ChartMarks { Links, Arrows };

struct ChartPage {
  record_flow::FlowTables flow;
  work_point::StageTable stages;
  std::string_view models;       // the templates: "OD_FileModel"; their key is flow.key
  std::string_view shownField;   // the value the links hand on: "ODNumberDis"
  std::string_view formPage;     // "OD_ManageSequence.asp"
  std::string_view deletePage;   // "OD_ManageSequenceDelAlert.asp"
  std::string_view assets;       // "" or "../": pictures and the people page from the page's folder
  std::string_view numberLabel;  // "公文编号"
  std::string_view startText;    // "公文办理开始"
  std::string_view endText;      // "公文待归档"
  ChartMarks marks = ChartMarks::Links;
  bool handlerLinks = true;      // the handlers' names link to their cards; else plain text
  std::string_view runningColour = "Moccasin";
  std::string_view waitingText = "";  // the state text of a waiting point
  std::string_view unknownStage = "<font color=\"red\">工作点：不清楚</font>";
  std::string_view maintained = "<font color=\"green\">√流程维护</font>";
  std::string_view notMaintained = "<font color=\"red\">×流程维护</font>";
};

struct ChartState {
  bool notStarted = false;  // CurrentStag 0: the template list and the start button
  bool ended = false;       // every point drawn done
  long long currentOrder = 0;  // OrderNumber of the current point, 0 for none
  bool editor = false;      // the maintenance links of waiting points
  std::optional<long long> shownModel;  // the template selected in the list
};

// The record's points in flow order with their stage names (one query).
db::Recordset chartPoints(db::Connection& db, const ChartPage& page, const Value& number);

// Writes the chain of `points` (from chartPoints): the start box, each
// point in its state with the arrow under it, and the end box, as rows of
// the chart table Table1.
void writeChain(PageContext& ctx, const ChartPage& page, const Value& number, const db::Recordset& points,
                const ChartState& state);

// Writes the title bar, the chain of `points` and the close of the page.
void writeChart(PageContext& ctx, const ChartPage& page, const Value& number, const db::Recordset& points,
                const ChartState& state);

}  // namespace lumora::runtime::flows::record_chart
