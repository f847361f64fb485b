// One material, read-only, in the pop-up window the catalogue list and the
// employee borrowing query open; every signed-in user may read it.
#include "library/catalogue/pages.h"

#include "library/material.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::library::catalogue {
namespace {

// Leaves the div and the outer table open; the method adds rows to that table and kTail closes
// both.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>资料信息显示</title>
</head>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<div align="center">
<table class="ISSUETBL" border="1" width="100%" height="100%" cellspacing="0" bordercolor="#a9a9a9" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td height="20" bgcolor="#336699" valign="bottom"><font color="#FFFFFF">&nbsp;<img src="../images/arrow1.gif" border="0">&nbsp;资料信息查看</font></td></tr>
)HTML";

// Starts with a table row, so it must follow a finished row of the outer table.
constexpr std::string_view kTail = R"HTML(<tr><td height="40" align="right"><input type="button" name="B2" id="B2" value="关 闭" class="buttons02" onclick="window.close()">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>
</table>
</div>
</body>
</html>
)HTML";

// Puts value into the markup as it stands, which lets the caller pass tags such as the line break
// before the content. Text from the database therefore has to be escaped by the caller, as t does.
std::string field(std::string_view label, const std::string& value) {
  return "<tr><td height=\"20\" nowrap><font color=\"#ff6000\">" + std::string(label) + "</font>" + value +
         "</td></tr>\n";
}

}  // namespace

// The material is read once at the top, and the page is then written from top to bottom through
// the two small readers v and t. A key that is missing or not a number raises a type mismatch
// before any markup is written.
void PQBoobookdisplay::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const auto key = ctx.request.number("BOID");
  if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  db::Recordset rs = ctx.db().query(
      "SELECT BookCode, TypeID, BookName, PubName, Author, VerCode, VerNumber, Status, Content, Number, RegDate,"
      " LendNumber FROM Book_List WHERE BOID = ?",
      {*key});
  // With no row for the key, v gives an empty value for any column, so a deleted material still
  // opens the window, with blank text fields, instead of failing on a read past the end.
  const auto v = [&](std::string_view column) { return rs.eof() ? Value() : rs[column]; };
  // The escaped form of v, for cells that show a column as plain text. Code that needs the value
  // itself, such as the copy count and the status, calls v.
  const auto t = [&](std::string_view column) { return html::text(v(column)); };

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td height=\"20\" bgcolor=\"#BFBFBF\" valign=\"bottom\">&nbsp;资料名称： " + t("BookName") +
            "</td></tr>\n");
  // Opens two nested tables. The rows made by field belong to the inner one, so they must be
  // written before the closing tags that precede the registration date.
  out.write("<tr><td bgcolor=\"#F5F5F5\" valign=\"top\"><table border=\"0\" width=\"100%\" cellspacing=\"1\">\n"
            "<tr><td align=\"center\" colspan=\"3\"><table name=\"inforFoundation\" id=\"inforFoundation\" border=\"0\""
            " width=\"100%\">\n");
  out.write(field("资料编号：", t("BookCode")));
  // Book_List holds the key of the type, not its name, so the name takes a second query. A blank
  // TypeID skips that query and leaves the cell empty.
  std::string typeName;
  if (const Value type = v("TypeID"); !type.isBlank())
    typeName = html::text(ctx.db().scalar("SELECT TypeName FROM Book_Dictionary WHERE BOID = ?", {type}));
  out.write(field("类别：", typeName));
  // The remaining count is not a stored column; it is worked out from Number and LendNumber when
  // the page is shown.
  out.write(field("资料名称：", t("BookName")) + field("作者：", t("Author")) + field("出版社名称：", t("PubName")) +
            field("出版号：", t("VerCode")) + field("版次：", t("VerNumber")) + field("总共数量：", t("Number")) +
            field("借出数量：", t("LendNumber")) +
            field("剩余数量：", remainingCopies(v("Number"), v("LendNumber"))) +
            field("在库状态：", std::string(statusName(v("Status")))) +
            field("内容简介：", "<br>" + runtime::displaytext(ctx, v("Content")).toText()));
  // Ends the inner table first, adds the date row to the middle table, then ends that one too, so
  // that kTail again starts at the level of the outer table.
  out.write("</table></td></tr>\n<tr><td height=\"8\" bgcolor=\"#F5F5F5\" width=\"40%\" colspan=\"2\"></td>"
            "<td height=\"8\" bgcolor=\"#F5F5F5\" width=\"60%\" align=\"right\" nowrap><font size=\"2\"> 登记日期：" +
            t("RegDate") + "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</font></td></tr>\n<tr><td height=\"7\"></td></tr>\n"
            "</table></td></tr>\n");
  out.write(kTail);
}

}  // namespace lumora::library::catalogue
