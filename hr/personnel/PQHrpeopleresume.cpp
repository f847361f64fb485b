// The employee file sheet: one user's personnel card and employee file with
// the photo, department, positions and the names of the four dictionary
// entries, for reading and printing. Personnel administrators of all
// departments see every user; those of their own department only the users
// of their department and the ones below it.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hr/personnel/pages.h"
#include "runtime/access/rights.h"
#include "runtime/access/scope.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::hr::personnel {
namespace {

// Builds one printable sheet in a single pass through I_init. Rights are tested first, then the
// user, photo and resume rows are read, the department scope is tested, and only after that is any
// HTML written. A user or resume row that does not exist stays an empty optional, and its cells
// come out blank. The dictionary keys travel from the resume row through dictionaryKey and
// dictionaryNames to the cells, matched by position. kHead leaves an outer table cell open, which
// the last write closes.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>员工档案查看</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style type="text/css">
@media print { #THeader1, #THeader2 { display: none; } }
</style>
<script language="javascript">
function window_onbeforeprint() {
  document.getElementById("THeader1").style.display = "none";
  document.getElementById("THeader2").style.display = "none";
}
function window_onafterprint() {
  document.getElementById("THeader1").style.display = "";
  document.getElementById("THeader2").style.display = "";
}
</script>
</head>
<body leftmargin="0" topmargin="0" onbeforeprint="window_onbeforeprint()" onafterprint="window_onafterprint()">
<table width="100%" height="100%" border="0" cellspacing="0" cellpadding="0" style="font-family: 宋体; font-size: 9pt; color: #000099" class="ISSUETBL">
<tr><td height="23">
<table id="THeader1" name="THeader1" width="100%" border="1" cellspacing="0" cellpadding="0" class="ISSUETBL">
<tr height="23" bgcolor="#336699"><td><img src="../images/arrow1.gif">&nbsp;<font color="#FFFFFF">资料查看</font></td></tr>
</table>
</td></tr>
<tr><td height="30">
<table id="THeader2" name="THeader2" width="100%" border="0" cellspacing="0" cellpadding="0" class="tabletoolbar">
<tr><td><b><font color="#ff6000">&nbsp;查看员工档案</font></b></td>
<td align="right"><input type="button" name="bprt" id="bprt" value="打印" class="buttons02" onclick="window.print()">&nbsp;<input type="button" name="bZJ" id="bZJ" value="刷新" class="buttons02" onclick="window.location.reload()">&nbsp;<input type="button" name="bZJ" id="bZJ" value="关闭" class="buttons02" onclick="window.close()">&nbsp;</td></tr>
</table>
</td></tr>
<tr><td valign="top" bgcolor="#f2f8ff" class="TableFourLine">
)HTML";

// The four dictionary columns of the resume row.
constexpr std::string_view kDictionaryColumns[] = {"JiGuan", "MinZu", "ZZMM", "ZhiCheng"};

// Opens a title row and then a second row whose inner table stays open, so the caller must write
// whole rows next and finish with kBlockEnd. Title and id go in unescaped, which suits the fixed
// strings passed here.
std::string blockHead(std::string_view title, std::string_view id) {
  return "<tr><td bgcolor=\"Gainsboro\"><table width=\"95%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"
         "<tr><td><b><font color=\"red\">" + std::string(title) + "</font></b></td></tr></table></td></tr>\n"
         "<tr><td><table name=\"" + std::string(id) + "\" id=\"" + std::string(id) +
         "\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n";
}
// Closes the inner table, cell and row that blockHead opened. Each blockHead needs exactly one;
// without it the next block would nest inside the current one.
constexpr std::string_view kBlockEnd = "</table></td></tr>\n";

// Only the value is escaped; text and attrs are markup as given. attrs must begin with a blank
// because it is appended straight after "nowrap": " colspan=\"2\"" gives <td nowrap colspan="2">.
std::string label(std::string_view text, const Value& value, std::string_view attrs = "") {
  return "<td nowrap" + std::string(attrs) + ">" + std::string(text) + html::text(value) + "</td>";
}

// A dictionary key as the file holds it: 0 for Null or empty; a stored key
// that is no whole number stays text, and its cell reports it.
Value dictionaryKey(const std::optional<db::Row>& resume, std::string_view column) {
  // With no resume row all four keys become 0, so the dictionary cells go through the ordinary
  // look-up instead of failing on a missing row.
  if (!resume) return Value(0LL);
  const Value v = (*resume)[column];
  if (v.isBlank()) return Value(0LL);
  // Handed on unconverted, so that a bad key is not reported here. Text such as "abc" is skipped
  // by dictionaryNames and raises the type mismatch in entry, at its own cell.
  return v;
}

// The TypeName of each key, the first by OrderNumber; one read for all four.
std::map<long long, Value> dictionaryNames(runtime::PageContext& ctx, const std::vector<Value>& keys) {
  // Holds just the keys that are numbers, since they are bound to HRID and a text key would make
  // the one shared read fail for the other three as well.
  std::vector<Value> numbers;
  for (const Value& k : keys)
    if (k.isNumber()) numbers.push_back(k);
  std::map<long long, Value> names;
  // An empty list would build "IN ()", which is not valid SQL.
  if (numbers.empty()) return names;
  std::string marks;
  // One mark for each bound value: three numbers give "?, ?, ?". Repeated keys keep their own
  // marks, which does no harm inside IN, and marks and numbers stay equal in count.
  for (std::size_t i = 0; i < numbers.size(); ++i) marks += i == 0 ? "?" : ", ?";
  // emplace keeps the value already stored for a key, so the sort order decides which row wins if
  // an HRID occurs twice. Assigning with [] instead would let the last one win.
  for (const auto& row : ctx.db().query("SELECT HRID, TypeName FROM HR_Dictionary WHERE HRID IN (" + marks +
                                            ") ORDER BY OrderNumber, HRID",
                                        numbers))
    names.emplace(row["HRID"].toInt64(), row["TypeName"]);
  return names;
}

}  // namespace

void PQHrpeopleresume::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  const bool all = runtime::haspower(ctx, "CHKHRS03");
  const bool own = runtime::haspower(ctx, "CHKHRS04");
  // Past this line a user without "all" must hold "own", which is why the scope test further down
  // looks at "all" alone.
  if (!all && !own) runtime::endPage();

  const Value account = ctx.request["UserName"];
  // Declared outside the blocks below because the rows are used until the last cell, long after
  // the recordsets they come from have gone out of scope.
  std::optional<db::Row> user, resume;
  {
    const db::Recordset rs = ctx.db().query(
        "SELECT UserName, TureName, birthday, DepartMentID, Duty, IDCard, Sex, Telphone, Mobile, BP, Email,"
        " Address, SpeTech, ZIP, UserRemark FROM ZQ_UserInfor WHERE UserName = ?",
        {account});
    if (!rs.eof()) user = rs.row();
  }
  // Asks only whether a photo row exists; the picture itself is fetched by the browser through the
  // address written in the first block.
  const bool photo = !ctx.db().query("SELECT UserName FROM HR_UserPhoto WHERE UserName = ?", {account}).eof();
  {
    const db::Recordset rs = ctx.db().query(
        "SELECT isMarried, JiGuan, MinZu, ZZMM, ZhiCheng, UserEducation, UserPractice, SWorkDate, DocDate,"
        " ContactSDate, ContactEDate, DanBaoDate, BaoMiDate, ComeDate FROM HR_UserResume WHERE UserName = ?",
        {account});
    if (!rs.eof()) resume = rs.row();
  }
  // u and r stand between the cells and the optionals: with no row they give an empty Value, so
  // the sheet can be written without testing for the row at each cell.
  const auto u = [&](std::string_view column) { return user ? (*user)[column] : Value(); };
  const auto r = [&](std::string_view column) { return resume ? (*resume)[column] : Value(); };
  // A user without a department, or an account with no user row, counts as department 0. Both the
  // scope test and the department name use this value.
  const Value department = u("DepartMentID").isBlank() ? Value(0LL) : u("DepartMentID");

  // Within the own department's tree only, unless all departments are held.
  const auto inScope = [&] {
    // Tested before toInt64 is called: a department that is no number lies in no tree, so the
    // answer is a refusal and not a conversion error.
    if (!department.isNumber()) return false;
    const std::vector<long long> scope = runtime::ownDepartmentAndBelow(ctx);
    return std::find(scope.begin(), scope.end(), department.toInt64()) != scope.end();
  };
  // Needs the user row for the department, so it cannot move up to the rights test, and it must
  // stay ahead of the first write so that a refused user receives no part of the sheet. For
  // holders of "all" the && stops early and the department tree is not read.
  if (!all && !inScope()) runtime::endPage();

  std::vector<Value> keys;
  // The position in kDictionaryColumns becomes the index given to entry: 0 is JiGuan, 1 MinZu, 2
  // ZZMM, 3 ZhiCheng. Reordering that array without changing the calls would put names under the
  // wrong captions.
  for (std::string_view c : kDictionaryColumns) keys.push_back(dictionaryKey(resume, c));
  const std::map<long long, Value> names = dictionaryNames(ctx, keys);

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<table width=\"100%\" border=\"0\"><tr height=\"40\"><td align=\"center\"><b><font size=\"4\">" +
            html::text(runtime::showusername(ctx, ctx.request["Username"])) + "档案</font></b></td></tr></table>\n");
  out.write("<!--开始-->\n<table border=\"1\" width=\"98%\" align=\"center\" bordercolorlight=\"#808080\" "
            "bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\n");

  // Each look-up runs at its cell, so a failure cuts the sheet there.
  const auto departmentName = [&] {
    const db::Recordset rs = ctx.db().query(
        "SELECT DepartName FROM ZQ_Department WHERE DepartMentID = ? ORDER BY OrderNumber", {department});
    // A department key without a row gives a blank cell, not an error.
    return rs.eof() ? Value() : rs["DepartName"];
  };
  const auto entry = [&](std::size_t i) {
    const Value& key = keys[i];
    // Two cases are kept apart here: a key that is no number raises an error, while a number
    // without a dictionary row is simply blank. An empty column becomes key 0 and, unless an entry
    // has HRID 0, shows nothing.
    if (!key.isNumber()) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    const auto found = names.find(key.toInt64());
    return found == names.end() ? Value() : found->second;
  };

  out.write(blockHead("基本信息", "inforFoundation"));
  // The account is encoded twice for two layers: url::param for the query string here, then
  // html::attr when the whole address goes into the src attribute.
  const std::string photoSource = photo ? "../showPhoto.asp?UserName=" + url::param(u("UserName"))
                                        : "../images/photo_none.gif";
  // The span of 12 is this row itself, the ten fields from name to e-mail, and the empty row after
  // the department: 1 + 10 + 1. Adding or removing a row in that stretch means changing the
  // number, or the photo cell pushes into the postcode row.
  out.write("<tr><td rowspan=\"12\" colspan=\"2\" align=\"center\" valign=\"middle\"><img src=\"" +
            html::attr(photoSource) + "\" width=\"150\" height=\"180\" alt=\"相片大小为150*180.\"></td></tr>\n");
  out.write("<tr>" + label("用户姓名：", u("TureName")) + "</tr>\n");
  out.write("<tr>" + label("生日：", u("birthday")) + "</tr>\n");
  // The caption goes out in a write of its own before departmentName runs. Joined into one
  // expression, a failing look-up would take the caption with it.
  out.write("<tr><td nowrap>部门：");
  out.write(html::text(departmentName()) + "</td></tr>\n<tr></tr>\n");
  Value duty = u("Duty");
  out.write("<tr>" + label("职务：", runtime::showduty(ctx, duty)) + "</tr>\n");
  out.write("<tr>" + label("身份证：", u("IDCard")) + "</tr>\n");
  out.write("<tr>" + label("性别：", u("Sex")) + "</tr>\n");
  out.write("<tr>" + label("电话：", u("Telphone")) + "</tr>\n");
  out.write("<tr>" + label("手机：", u("Mobile")) + "</tr>\n");
  out.write("<tr>" + label("传呼：", u("BP")) + "</tr>\n");
  out.write("<tr>" + label("电子信箱：", u("Email")) + "</tr>\n");
  // The first row below the photo cell's span, so it has the full width and can hold two fields
  // beside each other.
  out.write("<tr>" + label("邮编：", u("ZIP")) + label("专长：", u("SpeTech")) + "</tr>\n");
  out.write("<tr>" + label("地址：", u("Address"), " colspan=\"2\"") + "</tr>\n");
  out.write("<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
  out.write(kBlockEnd);

  out.write(blockHead("家庭情况", "inforFamily"));
  // Each write ends with the caption of the next dictionary cell. If entry(1) throws, the native
  // place and the caption of the ethnic group are already written.
  out.write("<tr>" + label("婚否：", r("isMarried")) + "<td nowrap>籍贯：");
  out.write(html::text(entry(0)) + "</td><td nowrap>民族：");
  out.write(html::text(entry(1)) + "</td><td nowrap>政治面貌：");
  out.write(html::text(entry(2)) + "</td></tr>\n");
  out.write(kBlockEnd);

  Value education = r("UserEducation");
  out.write(blockHead("教育情况", "inforEducation"));
  out.write("<tr><td>" + runtime::displaytext(ctx, education).toText() + "</td></tr>\n");
  out.write(kBlockEnd);

  out.write(blockHead("合同信息", "inforContact"));
  out.write("<tr>" + label("参加工作时间：", r("SWorkDate")) + "<td nowrap>职称：");
  // The fourth dictionary key is shown here in the contract block, apart from the other three, so
  // a bad title key still lets the family and education blocks through.
  out.write(html::text(entry(3)) + "</td></tr>\n");
  out.write("<tr>" + label("到职日期：", r("ComeDate")) + label("档案调入日期：", r("DocDate")) + "</tr>\n");
  out.write("<tr>" + label("合同开始日期：", r("ContactSDate")) + label("合同终止日期：", r("ContactEDate")) + "</tr>\n");
  out.write("<tr>" + label("担保书签订日期：", r("DanBaoDate")) + label("保密协议签订日期：", r("BaoMiDate")) + "</tr>\n");
  out.write(kBlockEnd);

  Value practice = r("UserPractice");
  out.write(blockHead("工作经历", "inforPractice"));
  out.write("<tr><td>" + runtime::displaytext(ctx, practice).toText() + "</td></tr>\n");
  out.write(kBlockEnd);

  Value remark = u("UserRemark");
  out.write(blockHead("备注信息", "inforMark"));
  out.write("<tr><td>" + runtime::displaytext(ctx, remark).toText() + "</td></tr>\n");
  out.write(kBlockEnd);

  // Closes from the inside out: first the table that holds the blocks, then the cell, row and
  // outer table left open by kHead.
  out.write("</table>\n<!--结束-->\n</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::hr::personnel
