// The work-point form of the flows that pass a record from work point to
// work point (official documents, help-desk requests), in their templates
// and in one record's own flow: the client functions (the checks before
// the post and the handler picker that fills the handler fields), the rows
// of the stage, the handlers and the two rules; and the handler lists those
// forms show and store (accounts joined by "*").
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/flows/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows::work_point {

// A module's table of work stages and its key column (fixed names).
struct StageTable {
  std::string_view table;
  std::string_view key;
};
inline constexpr StageTable kDocumentStages{"OD_WorkStag", "ODID"};
inline constexpr StageTable kHelpDeskStages{"QA_WorkStag", "QAID"};

struct WorkPointForm {
  std::string_view action;    // the save page
  std::string_view picker;    // the handler picker's address
  int pickerWidth = 0, pickerHeight = 0;
  std::string_view bodyTag;   // the page's own <body ...>
  bool stageRequired = false; // check() also refuses a form without a stage
  std::string_view namesClass;  // class of the read-only names box
  StageTable stages = kDocumentStages;
  int depth = 0;              // folders below the site root, for the style sheets and scripts
  bool styleTitled = false;   // the style sheet link carries title="style"
};

// The head from the style sheets on, the script with GoBack, check and
// openWin, the body and the opening of the form `form1`.
void writeWorkPointHead(PageContext& ctx, const WorkPointForm& form);

struct WorkPointRows {
  long long stage = 0;        // the stage option marked; 0 marks none
  Value userList;             // the stored handler list, carried in EmailTo
  std::string names;          // the handlers' names shown
  bool insertAllowed = true;  // 允许 checked, else 禁止
  bool oneFinishes = true;    // 一人完成继续 checked, else 全部完成继续
};

// The rows of the stage select (every stage by order number, then key),
// the picker button with the handler fields, and the radios IsInsert and
// ContinueType.
void writeWorkPointRows(PageContext& ctx, const WorkPointForm& form, const WorkPointRows& rows);

// Which radio a stored rule checks when it is neither "1" nor "0" (a new
// point has none): the forms of the flows differ in this alone.
enum class FlagDefault {
  On,   // "1" is checked unless "0" is stored
  Off,  // "1" is checked only when "1" is stored
};
bool isFlagOn(const Value& stored, FlagDefault rule);

// The stored form of a posted radio: "1" stays "1", anything else is "0".
std::string pointFlag(const Value& posted);

// ---- Handler lists ------------------------------------------------------

// The accounts of a stored handler list, in order, empty parts included;
// an empty list has none.
std::vector<std::string> splitHandlers(std::string_view userList);

// The stored handler list of a picker's choice ("a;b;12#"): accounts stay
// in their order, duplicates included; an item ending in "#" names a
// department and stands for its active accounts. Empty items are dropped,
// so a stored "*"-joined list posted back unchanged stays as it was.
// Accounts the picker chose are kept as chosen: the flows leave out those
// that are not active when they hand out work.
std::string handlerListOf(db::Connection& db, std::string_view picked);

// The recorded names (TureName) of the accounts, looked up together; an
// account without a user row has no entry.
std::map<std::string, std::string, ILess> handlerNames(db::Connection& db,
                                                       const std::vector<std::string>& accounts);

// How the names text treats an account without a name.
enum class MissingName {
  Gap,      // replaced while the text is empty, else an empty place between two "、"
  Skipped,  // leaves no trace
};

// The names of a stored handler list joined by "、", in stored order, for
// the names box of a work-point form.
std::string handlerNamesText(db::Connection& db, std::string_view userList, MissingName missing);

}  // namespace lumora::runtime::flows::work_point
