// The personal work logs: the daily log form and its save, the own log
// list and the log settings.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::workplan::logs {

// OA_WorkLog.asp: one day of the user's log, up to 24 items.
class PQWoroaworklog final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_WorkLogDo.asp: stores the posted day, its items and their attachments.
class PQWoroaworklogdo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_WorkLogList.asp: the user's days over a range, with their items.
class PQWoroaworkloglis final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_LogConfig.asp: the edit window's length.
class PQWoroalogconfig final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_LogConfigDo.asp: stores the edit window's length.
class PQWoroalogconfigd final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::workplan::logs
