// The search wizard (the fixed keys of the kind, one input per search
// field, the asset owner, the matching mode) and the province map.
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/output/china_map.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/output/trees.h"
#include "usertables/engine_tables.h"
#include "usertables/search/search_parts.h"

namespace lumora::usertables::search {
namespace {

std::string hidden(std::string_view name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" value=\"" +
         html::attr(value) + "\">";
}

class KeyRows {
 public:
  explicit KeyRows(lumora::Response& out) : out_(out) {}
  void row(std::string_view label, const std::string& input) {
    const bool odd = ++n_ % 2 == 1;
    out_.write(std::string("<tr bgcolor=\"") + (odd ? "#E1E1E1\" height=\"21\"" : "#C2D4E9\" height=\"23\"") +
               "><td nowrap><font color=\"#FF6000\">" + std::string(label) + "</font></td><td>" + input +
               "</td></tr>\r\n");
  }
  static std::string text(std::string_view name) {
    return "<input type=\"text\" name=\"" + std::string(name) + "\" class=\"longtext\" value=\"\">";
  }

 private:
  lumora::Response& out_;
  int n_ = 0;
};

// One row per search field; returns the column of the last province field.
std::string writeFieldRows(SearchPage& p) {
  auto& ctx = p.ctx;
  auto& out = ctx.response;
  std::string province;
  int n = 0;
  for (const auto& d : ctx.db().query(
           "SELECT * FROM Usr_Fields WHERE TableName = ? AND CXZSFXS = '1' ORDER BY plsx, UsrID", {p.tableName()})) {
    const std::string i = std::to_string(++n);
    const std::string type = d["zdlx"].toText();
    if (type == "省市网点型") province = d["zdmc"].toText();
    out.write(std::string("<tr height=\"23\" bgcolor=\"") + (n % 2 ? "#C2D4E9" : "#f2f8ff") +
              "\"><td nowrap>&nbsp;<font color=\"ff6000\">" + html::text(d["XSMC"]) + "</font></td><td nowrap>");
    const std::pair<const char*, std::string> descriptors[] = {
        {"myzdlx", type}, {"myzdmc", vb::mid(d["zdmc"].toText(), 3)}, {"mybnwk", d["bnwk"].toText()},
        {"myzdcd", d["zdcd"].toText()}, {"xdcd", d["xdcd"].toText()},
        {"zdqsz", d["cszly"].toText() == "1" ? std::string() : d["zdqsz"].toText()},
        {"mybhrq", d["bhrq"].toText()}, {"mybhsj", d["bhsj"].toText()}, {"yxdx", d["yxdx"].toText()}};
    for (const auto& [name, value] : descriptors) out.write(hidden(name + i, value));
    auto textInput = [&](const std::string& extra) {
      return "<input type=\"text\" name=\"zd" + i + "\" id=\"zd" + i + "\"" + extra + " size=\"34\" value=\"\">";
    };
    if (type == "字符型" || type == "下载导航型" || type == "环视影像型") {
      out.write(textInput(" class=\"longtext\""));
    } else if (type == "备注型") {
      out.write("<textarea name=\"zd" + i + "\" id=\"zd" + i + "\" rows=\"2\" cols=\"50\"></textarea>");
    } else if (type == "数字型") {
      out.write(textInput(" maxlength=\"20\" class=\"longtext\""));
    } else if (type == "电子邮件型") {
      out.write(textInput(" maxlength=\"" + html::attr(d["zdcd"]) + "\" class=\"longtext\""));
    } else if (type == "逻辑型") {
      std::vector<std::string> c = vb::split(d["zdqsz"].toText(), "&");
      c.resize(2);
      out.write("<input type=\"radio\" name=\"zd" + i + "\" id=\"zd" + i + "\" value=\"" + html::attr(c[0]) + "\">" +
                html::text(c[0]) + "&nbsp;&nbsp;<input type=\"radio\" name=\"zd" + i + "\" id=\"zd" + i +
                "\" value=\"" + html::attr(c[1]) + "\">" + html::text(c[1]));
    } else if (type == "日期时间型") {
      auto part = [&](const char* name, const char* cls, int max) {
        return std::string("<input type=\"text\" name=\"") + name + i + "\" id=\"" + name + i + "\" class=\"" + cls +
               "\" maxlength=\"" + std::to_string(max) + "\" size=\"" + std::to_string(max) + "\" value=\"\">";
      };
      if (flag(d["bhrq"]))
        out.write(part("zdyear", "yeartext", 4) + "年" + part("zdmonth", "monthtext", 2) + "月" +
                  part("zdday", "monthtext", 2) + "日&nbsp;&nbsp;");
      if (flag(d["bhsj"]))
        out.write(part("zdhour", "monthtext", 2) + "时" + part("zdminute", "monthtext", 2) + "分" +
                  part("zdsecond", "monthtext", 2) + "秒");
    } else if (type == "图片型") {
      out.write("图片不能作为查询条件!!");
    } else if (type == "下拉列表型" || type == "省市网点型") {
      const bool multiple = flag(d["yxdx"]);
      out.write(std::string("<select name=\"") + (multiple ? "zdxlMX" : "zdxlSx") + i + "\"" +
                (multiple ? " multiple" : "") + " style=\"width:260\"><option value=\"\"></option>");
      for (const auto& [v, t] : listOptions(ctx, d))
        out.write("<option value=\"" + html::attr(v) + "\">" + html::text(t) + "</option>");
      out.write("</select>");
    } else {
      runtime::endPage();
    }
    out.write("</td></tr>\r\n");
  }
  return province;
}

void writeOwnerRows(SearchPage& p) {
  auto& ctx = p.ctx;
  auto& out = ctx.response;
  out.write("<tr bgcolor=\"#E1E1E1\" height=\"21\"><td nowrap><font color=\"#FF6000\">资产所属</font></td><td>"
            "<input type=\"radio\" name=\"rad\" onclick=\"ToType('1')\">员工<input type=\"radio\" name=\"rad\" "
            "onclick=\"ToType('2')\">部门<input type=\"radio\" name=\"rad\" onclick=\"ToType('3')\">资产"
            "<input type=\"radio\" name=\"rad\" onclick=\"ToType('4')\" checked>不确定" + hidden("OwnerType", "4") +
            "</td></tr>\r\n<tr id=\"ToA\" style=\"display:none\" bgcolor=\"#F2F8FF\"><td nowrap>"
            "<font color=\"#FF6000\">资产编号</font></td><td><input type=\"text\" name=\"AssetID\" maxlength=\"50\" "
            "class=\"longtext\" value=\"\"></td></tr>\r\n<tr id=\"ToR\" style=\"display:none\" bgcolor=\"#F2F8FF\">"
            "<td colspan=\"2\"><input type=\"button\" id=\"button4\" name=\"button4\" class=\"buttons02\" "
            "title=\"选择员工\" value=\"选择员工\" onclick=\"openWinPeople('AssetPeopleSelect.asp')\"><input "
            "type=\"text\" readonly name=\"UserNameDis\" maxlength=\"20\" class=\"longtext\" value=\"\">"
            "<input type=\"hidden\" name=\"UserName\" value=\"\"></td></tr>\r\n<tr id=\"ToB\" style=\"display:none\" "
            "bgcolor=\"#F2F8FF\"><td nowrap><font color=\"#FF6000\">部门</font></td><td><select name=\"DepartMentID\" "
            "id=\"DepartMentID\"><option value=\"\">----选择部门----</option>");
  const db::Recordset tops =
      runtime::haspower(ctx, Value("CHKASS01"))
          ? ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = 0 ORDER BY OrderNumber, DepartMentID")
          : ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE DepartMentID = ? ORDER BY OrderNumber",
                           {ctx.session.get("DepartMentID").toInt64()});
  for (const auto& d : tops) {
    out.write("<option value=\"" + d["DepartMentID"].toText() + "\">" + html::text(d["DepartName"]) + "</option>");
    runtime::tabshowdepartmentchild(ctx, d["DepartMentID"], Value(0LL), Value());
  }
  out.write("</select></td></tr>\r\n");
}

}  // namespace

void writeWizard(SearchPage& p) {
  auto& ctx = p.ctx;
  auto& out = ctx.response;
  out.write("<p align=\"center\"><b>" + html::text(p.displayName) + "信息查询</b></p>\r\n"
            "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td><b>使用该查询向导,查询信息.</b>"
            "</td></tr>\r\n<tr><td><img src=\"images/arrow1.gif\"><b>第一步:</b>在下面的其中一项或多项中选择你要查找的内容的关键字."
            "</td></tr>\r\n<tr><td><table align=\"center\" style=\"border-collapse:collapse\" bordercolor=\"#003466\" "
            "bgcolor=\"#5E9EC2\" border=\"1\" cellspacing=\"0\" cellpadding=\"1\">\r\n" +
            hidden("Source", p.source) + hidden("multi", p.multi) + "\r\n");
  KeyRows rows(out);
  if (p.type == "C") {
    rows.row("客户账号", KeyRows::text("UserName"));
    rows.row("客户姓名", KeyRows::text("TureName"));
  } else if (p.type == "S") {
    rows.row("资产编号", KeyRows::text("TagTitle"));
    rows.row("资产名称", KeyRows::text("Name"));
  } else if (p.type == "CAR") {
    rows.row("申请理由", KeyRows::text("ApplyReason"));
    rows.row("行车路线", KeyRows::text("RouteLine"));
    rows.row("起始时间大于", KeyRows::text("SDate"));
    rows.row("结束时间小于", KeyRows::text("EDate"));
  } else if (p.type == "MeetingRoom") {
    rows.row("申请理由", KeyRows::text("ApplyReason"));
    std::string rooms = "<select name=\"MeetingRoomID\" id=\"MeetingRoomID\"><option value=\"\">----所有会议室----</option>";
    for (const auto& r : ctx.db().query("SELECT OAID, Name FROM OA_MeetingRoom_Infor ORDER BY OAID"))
      rooms += "<option value=\"" + r["OAID"].toText() + "\">" + html::text(r["Name"]) + "</option>";
    rows.row("会议室", rooms + "</select>");
    rows.row("开始时间大于", KeyRows::text("SDate"));
    rows.row("结束时间小于", KeyRows::text("EDate"));
  }
  const std::string province = writeFieldRows(p);
  if (p.type == "S") writeOwnerRows(p);
  out.write("</table></td></tr>\r\n<tr><td><img src=\"images/arrow1.gif\"><b>第二步:</b>选择查询方式.<input type=\"radio\" "
            "name=\"cxfs\" id=\"cxfs\" value=\"模糊查询\" checked>模糊查询<input type=\"radio\" name=\"cxfs\" id=\"cxfs\" "
            "value=\"准确查询\">准确查询</td></tr>\r\n<tr><td align=\"center\">" + hidden("CurrentUsrID", p.tableKey) +
            hidden("TableType", p.type) + "<input type=\"submit\" id=\"submit1\" name=\"submit1\" class=\"buttons02\" "
            "value=\" 查询 \">");
  if (!province.empty()) {
    const bool fixed = p.type == "C" || p.type == "S";
    const std::string caption = fixed ? "地图查询“客户”" : "地图查询“" + p.displayName + "”";
    const std::string address =
        std::string("Usr_searchcust.asp?") +
        (fixed ? "Source=" + url::param(p.source) + "&multi=" + url::param(p.multi) + "&" : "") +
        "mapsearch=mapsearch&CurrentUsrID=" + url::param(p.tableKey) + "&pzdmc=" + url::param(province) +
        "&TableType=" + url::param(p.type);
    out.write("<input type=\"button\" id=\"button3\" name=\"button3\" class=\"buttons02\" value=\"" + html::attr(caption) +
              "\" onclick=\"" + html::attr("window.location.href='" + js::str(address) + "'") + "\">");
  }
  out.write("</td></tr></table>\r\n");
}

void writeMap(SearchPage& p) {
  auto& ctx = p.ctx;
  auto& out = ctx.response;
  const std::string role = "Source=" + url::param(p.source) + "&multi=" + url::param(p.multi);
  const std::string table = "&CurrentUsrID=" + url::param(p.tableKey) + "&TableType=" + url::param(p.type);
  out.write("<div align=\"center\"><table><tr><td valign=\"top\" width=\"1\"><div style=\"height:70\"></div><b>"
            "<font size=\"3\"><font color=\"red\">" + html::text(p.displayName) + "</font>查询</font></b></td>"
            "<td width=\"30\"></td><td><p align=\"center\"><map name=\"FPMap0\">\r\n");
  for (const runtime::ChinaMapArea& a : runtime::chinaMapAreas()) {
    const std::string href = "Usr_searchcust.asp?" + role + "&action=dosearch&mapsearch=result" + table +
                             "&pzdmc=" + url::param(ctx.request["pzdmc"]) + "&pvalue=" + url::param(a.fullName);
    out.write("<area href=\"" + html::attr(href) + "\" shape=\"" + std::string(a.shape) + "\" coords=\"" +
              std::string(a.coords) + "\" title=\"" + std::string(a.fullName) + "\">\r\n");
  }
  out.write("<area href=\"" + html::attr("Usr_searchcust.asp?" + role + table) +
            "\" shape=\"RECT\" coords=\"66,447,155,469\" title=\"返回主查询页面\">\r\n</map><img border=\"0\" "
            "src=\"images/china.gif\" width=\"506\" height=\"584\" usemap=\"#FPMap0\"></p></td><td width=\"30\"></td>"
            "<td valign=\"top\" width=\"60\"><br><br><br><br><table cellpadding=\"5\" cellspacing=\"5\"><tr>"
            "<td bgcolor=\"yellow\">选择地图中的省、直辖市，单击鼠标左键，即可以查看该省市的信息。</td></tr></table></td>"
            "</tr></table><p align=\"center\">&nbsp;</p></div>\r\n");
}

}  // namespace lumora::usertables::search
