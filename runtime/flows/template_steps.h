// The steps of the flow templates (official documents, help desk): the
// chart of one template with the links that keep its steps, and the save of
// one step, which puts a new step right after a given one. The step form is
// work_point_form.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/flows/namespace.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows::template_steps {

// A module's template tables; fixed names, never request text.
struct TemplateTables {
  std::string_view steps;      // the steps, with ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber
  std::string_view templates;  // the templates
  std::string_view key;        // the key column of both and of the stages
  work_point::StageTable stages;
};
inline constexpr TemplateTables kDocumentTemplates{"OD_FileModelDetail", "OD_FileModel", "ODID",
                                                   work_point::kDocumentStages};
inline constexpr TemplateTables kHelpDeskTemplates{"QA_FileModelDetail", "QA_FileModel", "QAID",
                                                   work_point::kHelpDeskStages};

struct TemplateChart {
  TemplateTables tables;
  std::string_view head;          // the page up to and with its <body ...>, ready markup
  std::string_view startText, endText;  // the first and the last box
  std::string_view listPage;      // where 返回 leads
  std::string_view formPage;      // the step form
  std::string_view deletePrompt;  // the step delete's prompt
  std::string_view peoplePage;    // the user card, opened with UserName
  std::string_view pictures;      // the folder of the edit and delete pictures ("images/", "../images/")
};

// Writes the whole chart of the template `templateKey` (a key that is no
// number fails with the standard error report after the start box): the
// start box, each step in order with its stage ("不清楚" when the stage has
// gone), its handlers, its rules, the edit and delete links and the link
// that inserts after it, and the end box. A template without steps gets
// the link that makes its first step. Three queries, whatever the steps.
void writeTemplateChart(PageContext& ctx, const TemplateChart& chart, const Value& templateKey,
                        std::string_view templateName);

// The step form of a template: a new step after a given one, or the stored
// values of one step, posting to the step save.
struct StepFormPage {
  TemplateTables tables;
  work_point::WorkPointForm form;
  std::string_view right;
  bool hiddenIds = false;     // the hidden ModelID, key and ModelName carry ids
  bool emptyOnBadKey = false;  // an edit key that is no number ends the page empty, else the error report
};

// The whole step form page: start-ups, the right, the mode ("add" or "edit",
// exact; anything else ends the page empty), the step read by its key, the
// hidden fields that carry CurrentNumber, ModelID, the key and ModelName on
// unchanged, and the form. A stored rule checks "1" only when it is "1", so
// a new step starts on "禁止" and "全部完成继续"; a step that has gone shows
// empty fields under "修改工作点".
void runTemplateStepForm(PageContext& ctx, const StepFormPage& page);

// One posted step.
struct StepPost {
  std::optional<long long> key;  // the step edited; none for a new step
  long long templateKey = 0;
  long long stage = 0;
  long long after = 0;  // a new step goes right after this order number (0: first)
  std::string handlers;  // the stored handler list
  std::string isInsert, continueType;  // "1" or "0"
};

enum class StepSaved { Added, Updated, TemplateGone, StageGone, StepGone };

// Saves the step as one transaction holding the template's row, so two
// inserts into one template take turns and never share a number; a new
// step moves the later steps down by one. An edit keeps the step's number
// and acts only on a step of that template. Nothing is written unless the
// result is Added or Updated.
StepSaved saveTemplateStep(db::Connection& db, const TemplateTables& tables, const StepPost& post);

}  // namespace lumora::runtime::flows::template_steps
