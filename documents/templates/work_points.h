// What the process-template pages share: the template head's form, the
// handler lists of work points (stored as accounts joined by "*") and the
// way back to a template's chart.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "documents/ordered_form.h"
#include "runtime/frame/page.h"

namespace lumora::documents {

inline constexpr OrderedForm kTemplateForm{"流程模板", "ModelName", "OD_FileModelDo.asp"};

// The accounts of a stored handler list, in order; an empty list has none.
std::vector<std::string> splitHandlers(std::string_view userList);

// The stored handler list of a picker's choice ("a;b;12#"): accounts stay
// in their order, duplicates included; an item ending in "#" names a
// department and stands for its active accounts. Empty items are dropped.
// Accounts the picker chose are kept as chosen: the flows leave out those
// that are not active when they hand out work.
std::string handlerListOf(db::Connection& db, std::string_view picked);

// The recorded names (TureName) of the accounts, looked up together; an
// account without a user row has no entry.
std::map<std::string, std::string, ILess> handlerNames(db::Connection& db,
                                                       const std::vector<std::string>& accounts);

// The chart of one template: "OD_ModelDis.asp?ODID=" key "&ModelName=" name.
std::string chartAddress(std::string_view templateKey, std::string_view templateName);

}  // namespace lumora::documents
