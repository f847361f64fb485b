// The dialog frame of the application types: the maintenance page in an
// inline frame; its close button ends the dialog through the picker.
#include "approval/types/pages.h"

#include "runtime/frame/boxes.h"

namespace lumora::approval::types {

void PQSysoaapplytypet::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<html>
<head>
<title>申请类别管理</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
)HTML" + runtime::pickerScriptTag(1) + R"HTML(
</head>
<body bgcolor="#336699">
<iframe src="OA_ApplyType.asp" width="100%" height="100%" frameborder="0" marginheight="2" marginwidth="0" scrolling="auto"></iframe>
</body>
</html>
)HTML");
}

}  // namespace lumora::approval::types
