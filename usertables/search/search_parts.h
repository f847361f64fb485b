// The parts of the search page: the state one request shares, and the
// wizard, the province map and the result list it dispatches to.
#pragma once

#include <string>

#include "runtime/frame/page.h"

namespace lumora::usertables::search {

struct SearchPage {
  runtime::PageContext& ctx;
  std::string type;         // TableType as posted (C, S, CAR, MeetingRoom, A, I)
  std::string tableKey;     // CurrentUsrID as posted
  std::string displayName;  // 客户资料, 资产资料, ... or the table's own name
  std::string source, multi;

  bool customerPicker() const { return source == "searchCustomerFrm"; }
  bool mailPicker() const { return !customerPicker() && multi == "true"; }
  bool listRole() const { return !customerPicker() && multi != "true"; }
  bool application() const { return type == "A" || type == "CAR" || type == "MeetingRoom"; }
  // The TableName of the kind's definitions (and its data table's name).
  std::string tableName() const;
  // The key column of the kind's data table.
  std::string keyColumn() const;
};

// The wizard (the two-step search form).
void writeWizard(SearchPage& page);
// The province map.
void writeMap(SearchPage& page);
// The query of the posted criteria, the result table and the result bar.
void writeResults(SearchPage& page);

}  // namespace lumora::usertables::search
