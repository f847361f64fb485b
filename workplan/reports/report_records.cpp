// The report row, its rights, its change stamp and its file names.
#include "workplan/reports/report_records.h"

#include "runtime/access/accounts.h"
#include "runtime/access/password.h"
#include "runtime/access/rights.h"
#include "workplan/record_stamp.h"

namespace lumora::workplan::reports {

std::optional<Report> findReport(runtime::PageContext& ctx, long long key) {
  const db::Recordset rs = ctx.db().query(
      "SELECT ZQID, CatNumber, ProNumber, ProSubject, ProContent, NumberTime, ProDate, UserName"
      " FROM OA_WorkPlan_Report WHERE ZQID = ?",
      {key});
  if (rs.eof()) return std::nullopt;
  return Report{key,          rs["CatNumber"].isNull() ? 0 : rs["CatNumber"].toInt64(),
                rs["ProNumber"], rs["ProSubject"], rs["ProContent"], rs["NumberTime"], rs["ProDate"],
                rs["UserName"]};
}

bool mayViewPlan(runtime::PageContext& ctx, long long plan) {
  return runtime::haspower(ctx, "CHKPMS" + std::to_string(plan));
}

bool isAuthor(runtime::PageContext& ctx, const Report& r) {
  return r.author.isText() && runtime::isSessionAccount(ctx, r.author.text());
}

std::string reportStamp(runtime::PageContext& ctx, long long key) {
  return recordStamp(ctx,
                     "SELECT r.CatNumber, r.ProNumber, r.ProSubject, r.ProContent, r.NumberTime, r.ProDate,"
                     " a.SerialNumber, a.FileName, a.FileTitle"
                     " FROM OA_WorkPlan_Report r LEFT JOIN OA_ProAttachments a"
                     " ON a.ProID = r.ZQID AND a.type = '2'"
                     " WHERE r.ZQID = ? ORDER BY a.SerialNumber",
                     {key});
}

std::string reportFileName(long long key, long long serial, const std::string& ext) {
  return std::to_string(key) + "-2-" + std::to_string(serial) + "-" + runtime::randomPassword(16) + "." + ext;
}

}  // namespace lumora::workplan::reports
