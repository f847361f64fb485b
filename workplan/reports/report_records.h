// What the work-report pages share: the report row, the author rule, the
// view right of its plan, the change stamp of the edit form and the
// generated names of report attachments.
#pragma once

#include <optional>
#include <string>

#include "runtime/frame/page.h"

namespace lumora::workplan::reports {

struct Report {
  long long key = 0, plan = 0;
  Value category, subject, content, manDays, date, author;
};

// The report with that key; nullopt when there is none.
std::optional<Report> findReport(runtime::PageContext& ctx, long long key);

// The view right of a plan: "CHKPMS" followed by its key.
bool mayViewPlan(runtime::PageContext& ctx, long long plan);

// Whether the signed-in user wrote the report (exact account, "sa" too).
bool isAuthor(runtime::PageContext& ctx, const Report& r);

// A digest of the report row and its attachment rows, for the edit form.
std::string reportStamp(runtime::PageContext& ctx, long long key);

// key-2-serial-<random>.ext: the report's key and the serial number as the
// stored names always began, and a random part so that a name cannot be
// guessed from the report.
std::string reportFileName(long long key, long long serial, const std::string& ext);

inline constexpr std::string_view kNoEditRight = "对不起，您没有修改该记录的权限。";

}  // namespace lumora::workplan::reports
