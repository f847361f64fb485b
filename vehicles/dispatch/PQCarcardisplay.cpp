// The vehicle card: one vehicle of the register, read-only, with its type
// and state names and its photo, for any signed-in user.
#include <optional>
#include <string>

#include "platform/value/vb.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "vehicles/car_scripts.h"
#include "vehicles/dispatch/pages.h"
#include "vehicles/vehicle_record.h"
#include "platform/value/whole.h"

namespace lumora::vehicles::dispatch {
namespace {

// One field: the label in orange, the value and its unit on one line.
std::string field(std::string_view label, const std::string& value, std::string_view unit = {}, int span = 1) {
  return "<td height=\"20\" nowrap" + std::string(span > 1 ? " colspan=\"2\"" : "") + "><font color=\"#ff6000\">" +
         std::string(label) + "</font>" + value + std::string(unit) + "</td>";
}

}  // namespace

void PQCarcardisplay::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // A key that is no whole number fails as the vehicle query would.
  const std::optional<long long> key = whole::read(ctx.request["OAID"].toText(), whole::kSigned);
  if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  const std::optional<db::Row> car = readVehicle(ctx.db(), *key);
  auto value = [&](std::string_view column) { return car ? html::text((*car)[column]) : std::string(); };
  // The dictionary names follow their label after a blank.
  auto named = [&](std::string_view column) {
    return car && (*car)[column].isText() ? " " + html::text((*car)[column]) : std::string();
  };

  std::string picture;
  if (car && (*car)["HasPicture"].toInt64() == 1) {
    const std::string k = (*car)["OAID"].toText();
    picture = "<img src=\"showPhoto.asp?OAID=" + k + "\" style=\"cursor:pointer; border-color:#336699\" border=\"1\" width=\"180\""
              " height=\"150\" alt=\"相片大小为150*180.\" onclick=\"openWin('showPhotoWin.asp?OAID=" + k + "')\">";
  } else {
    picture = "<img src=\"../images/car_none.gif\" style=\"border-color:#336699\" border=\"1\" width=\"180\" height=\"150\""
              " alt=\"相片大小为150*180.\">";
  }

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>车辆信息显示</title>\n");
  out.write(kOpenWinScript);
  out.write("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n</head>\n"
            "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n<div align=\"center\">\n"
            "<table border=\"1\" width=\"100%\" height=\"100%\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#a9a9a9\""
            " class=\"ISSUETBL\" style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n"
            "<tr><td height=\"20\" bgcolor=\"#336699\"><font color=\"#ffffff\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;车辆信息查看"
            "</font></td></tr>\n<tr><td height=\"20\" bgcolor=\"#BFBFBF\">&nbsp;车牌号码： " + value("CodeNumber") + "</td></tr>\n"
            "<tr><td bgcolor=\"#F5F5F5\" valign=\"top\">\n"
            "<table bgcolor=\"#ffffff\" border=\"1\" bordercolor=\"#d3d3d3\" width=\"100%\" cellspacing=\"0\">\n"
            "<tr><td rowspan=\"11\" align=\"center\">" + picture + "</td></tr>\n");
  const std::string rows[] = {field("车辆名称：", value("CarName")),     field("车辆类型：", named("TypeNameOfType")),
                              field("车辆状态：", named("TypeNameOfStatus")), field("厂牌型号：", value("TRCode")),
                              field("发动机号：", value("Gcode")),       field("车架号：", value("ShiftCode")),
                              field("总质量：", value("Weight"), "公斤"),  field("核定载质量：", value("AllowWeight"), "公斤"),
                              field("前排载人：", value("FrontMen"), "人"), field("发证机关：", value("FZUnit"))};
  for (const std::string& r : rows) out.write("<tr>" + r + "</tr>\n");
  out.write("<tr>" + field("发证日期：", value("FZDate")) + field("登记日期：", value("RzDate")) + "</tr>\n");
  out.write("<tr>" + field("开始使用日期：", value("UseDate")) + field("百公里油耗：", value("UseOil")) + "</tr>\n");
  out.write("<tr>" + field("购车费用：", value("CarFee"), "万元") + field("核定载客：", value("AllowMen"), "人") + "</tr>\n");
  out.write("<tr>" + field("车主名称：", value("OwnerName")) + field("车主地址：", value("OwnerAddress")) + "</tr>\n");
  const std::string remark = car ? runtime::displaytext(ctx, (*car)["Remark"]).toText() : std::string();
  out.write("<tr>" + field("备注：", "<br>" + remark, {}, 2) + "</tr>\n</table>\n</td></tr>\n"
            "<tr><td height=\"40\" bgcolor=\"#F5F5F5\" align=\"right\"><input type=\"button\" name=\"B2\" value=\"关 闭\""
            " class=\"buttons02\" onclick=\"window.close()\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>\n"
            "</table>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::vehicles::dispatch
