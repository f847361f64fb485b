// The processing history of one request: for each work point in flow order
// the records its handlers passed on. Only for a staff session that may
// open the request; bodies and subjects go through the sanitizer.
#include "helpdesk/handling/pages.h"

#include "helpdesk/request_access.h"
#include "runtime/flows/record_handling.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>请求处理过程查看</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
</script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

constexpr runtime::record_handling::HistoryPage kPage{.head = kHead,
                                                     .numberLabel = "请求编号：",
                                                     .textLabel = "请求处理",
                                                     .ideaLabel = "工作小结：",
                                                     .personLabel = "受理人：",
                                                     .noneText = "没有请求处理记录",
                                                     .unknownStage = "",
                                                     .assets = "../"};

}  // namespace

void PQHelqafeeddis::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  // Customers read their own history page; a visitor reads none.
  runtime::record_handling::writeHistory(ctx, runtime::record_handling::kRequestRecords, kPage, number,
                                         isStaffSession(ctx) && mayOpenRequest(ctx, number));
}

}  // namespace lumora::helpdesk
