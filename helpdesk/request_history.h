// The look of a request's processing history, which the staff history and
// the customers' history write through the one history writer.
#pragma once

#include <string_view>

#include "runtime/flows/record_handling.h"

namespace lumora::helpdesk {

// Holds the page head and the labels with which the shared history writer shows a request's
// processing, as constants without logic. The head becomes a member of kRequestHistory and so has
// to be declared before it. It ends with the body element open, for the history to follow.
inline constexpr std::string_view kRequestHistoryHead = R"HTML(<html>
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

// Designated initializers must keep the order in which HistoryPage declares its members, or this
// does not compile. The "../" of assets matches the head's own links to style.css, table.css and
// type.js.
inline constexpr runtime::record_handling::HistoryPage kRequestHistory{.head = kRequestHistoryHead,
                                                     .numberLabel = "请求编号：",
                                                     .textLabel = "请求处理",
                                                     .ideaLabel = "工作小结：",
                                                     .personLabel = "受理人：",
                                                     .noneText = "没有请求处理记录",
                                                     .unknownStage = "",
                                                     .assets = "../"};

}  // namespace lumora::helpdesk
