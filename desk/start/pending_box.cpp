// The pending-work box of the start page: one item per module the site
// runs and the user holds the right for, counted by runtime/flows/pending_work
// (the same rules as the monitor's strip and the notifier).
#include <functional>
#include <optional>

#include "desk/start/today_boxes.h"
#include "runtime/flows/pending_work.h"
#include "runtime/access/rights.h"

namespace lumora::desk::start {
namespace pw = runtime::pending;
namespace {

// The first five items keep their own spacing of the inner table and the
// icon cell; the later ones share the official documents' form.
enum class Form { Early, Late };
// Detail puts target='detail' on the icon's link; Own leaves the attribute out. The count's link
// carries target='detail' in either case.
enum class IconTarget { Detail, Own };
// Unit colours the number alone and puts the unit behind it; Meetings colours label and number
// together and writes no unit.
enum class CountText { Unit, Meetings };

// One row of the item table. The views point at string literals, so the rows can be constexpr. The
// texts go into the markup as they stand, so a character such as an apostrophe in a link or alt
// text would end its attribute early.
struct Item {
  std::string_view iconLink, image, alt, countLink, label, unit, empty;
  // These defaults apply to a row that stops after its empty text: late form, icon into the detail
  // frame, number with unit.
  Form form = Form::Late;
  IconTarget iconTarget = IconTarget::Detail;
  CountText countText = CountText::Unit;
};

// Lays the shown items out two to a table row. The row position lives in the object, so one box
// has to serve the whole list, and it must not outlive the context whose response it refers to.
class Box {
 public:
  explicit Box(runtime::PageContext& ctx) : out_(ctx.response) {}

  void write(const Item& item, long long count) {
    const bool early = item.form == Form::Early;
    // The counter goes up before the test, so the first, third and fifth shown items open a row
    // and the second, fourth and sixth close one below. Hidden items never get here and leave no
    // gap: with only mail and documents shown, they are numbers 1 and 2 and share a row.
    if (++shown_ % 2 == 1) out_.write("<TR>");
    out_.write(early ? " <TD align=left > <TABLE WIDTH=100% cellSpacing=2 cellPadding=2 border=0 ><TR>"
                     : " <TD align=left > <TABLE WIDTH=100% cellSpacing=2 cellPadding=2 border=0><TR>");
    // The first literal is wrapped in a std::string so that the + signs join text; two plain
    // literals cannot be added.
    out_.write(std::string("<TD width=70 height=20 align=left ") + (early ? ">" : "valign=middle>") +
               "&nbsp;&nbsp;<a href='" + std::string(item.iconLink) + "'" +
               (item.iconTarget == IconTarget::Detail ? " target='detail'" : "") + "><img src='" +
               std::string(item.image) + "' alt='" + std::string(item.alt) + "' border=0 ></a></TD>");
    out_.write("<TD width=100%>" + countText(item, count));
    out_.write(early ? "</TD></TR></TABLE></TD>" : "</TD></TR></TABLE> </TD>");
    if (shown_ % 2 == 0) out_.write("</TR>");
    out_.write("\r\n");
  }

 private:
  // Gives the linked text beside the icon. The link is opened once for the three forms, and each
  // return closes it.
  static std::string countText(const Item& item, long long count) {
    const std::string open = "<a href='" + std::string(item.countLink) + "' target='detail'>";
    // Zero and negative counts give the item's own "nothing there" text, still linked to the list.
    if (count <= 0) return open + std::string(item.empty) + "</a>";
    const std::string n = std::to_string(count);
    // Two meetings give "您需要参加的会议：2", all of it red. The item's unit is ignored here.
    if (item.countText == CountText::Meetings) return open + "<font color=red>" + std::string(item.label) + "：" + n + "</font></a>";
    // Three new mails give "新邮件：3封" with only the 3 in red.
    return open + std::string(item.label) + "：<font color=red>" + n + "</font>" + std::string(item.unit) + "</a>";
  }

  Response& out_;
  // The number of items written so far, which decides where table rows begin and end.
  int shown_ = 0;
};

// The members are filled by position: icon link, image, alt text, count link, label, unit, empty
// text, then the form.
constexpr Item kMail{"MessageList.asp?TypeNumber=0", "images/mynewmail.gif", "最新邮件", "MessageList.asp?TypeNumber=0",
                     "新邮件", "封", "没有新邮件", Form::Early};
constexpr Item kApprovals{"OA_Checklist.asp?TableType=I", "images/MyCheck.gif", "审批登记",
                          "OA_Checklist.asp?TableType=I", "审批申请", "件", "没有审批申请", Form::Early};
constexpr Item kVehicles{"OA_ChecklistCar.asp?TableType=I", "images/L_Menu_HYSZK.gif", "用车申请",
                         "OA_ChecklistCAR.asp?TableType=I", "用车申请", "件", "没有用车申请", Form::Early};
constexpr Item kRooms{"OA_ChecklistMeeting.asp?TableType=I", "images/L_Menu_HYS.gif", "会议室申请审批",
                      "OA_ChecklistMeeting.asp?TableType=I", "会议室申请", "件", "没有会议室申请", Form::Early};
// The only row with the Meetings text. Form and icon target have to be spelled out, since a later
// member cannot be given by position without the ones before it.
constexpr Item kMeetings{"meetingroom/OA_MeetingEnterList.asp", "images/Meeting.gif", "需要参加的会议",
                         "meetingroom/OA_MeetingEnterList.asp", "您需要参加的会议", "", "没有您需要参加的会议",
                         Form::Early, IconTarget::Detail, CountText::Meetings};
// From here on the rows take the late form, mostly by leaving the last members to their defaults.
constexpr Item kDocuments{"OD_AcceptList.asp", "images/myOD.gif", "待办公文", "OD_AcceptList.asp", "待办公文", "宗",
                          "没有待办公文"};
constexpr Item kRequests{"HelpDesk/QA_AcceptList.asp", "images/OA_My_ZXHY.gif", "客户服务请求",
                         "HelpDesk/QA_AcceptList.asp", "客户服务请求", "件", "没有客户服务请求"};
constexpr Item kBorrows{"book/Book_BorrowList.asp?Stag=3", "images/OA_My_ZLJY.gif", "资料借阅",
                        "book/Book_BorrowList.asp?Stag=3", "批准的资料借阅申请", "条", "没有批准的资料借阅申请"};
constexpr Item kDispatch{"car/Car_DisPatch.asp?action=dosearch", "images/L_Menu_YCDD.gif", "车辆调度",
                         "car/Car_DisPatch.asp?action=dosearch", "需要调度的车辆", "辆", "没有需要调度的车辆。"};
constexpr Item kAccounts{"PeopleRegisterList.asp", "images/AccountApply.gif", "账户申请", "PeopleRegisterList.asp",
                         "账户申请用户", "", "没有申请账号用户"};
// Differs from the row above only in the label and the empty text; both lead to the same list.
constexpr Item kDeptAccounts{"PeopleRegisterList.asp", "images/AccountApply.gif", "账户申请", "PeopleRegisterList.asp",
                             "部门账户申请用户", "", "没有部门申请账号用户"};
// The icon opens the list in the start page's own frame.
constexpr Item kPasswords{"PeopLosePasswordlist.asp", "images/LosePassWord.gif", "密码提醒", "PeopLosePasswordlist.asp",
                          "密码提醒信息", "条", "没有密码提醒信息", Form::Late, IconTarget::Own};

}  // namespace

// The title becomes part of the markup without escaping, so a caller passes fixed text or escapes
// it first.
std::string tabHeader(std::string_view title) {
  return "<TABLE style=\"BORDER-LEFT: #619ccf 1px solid\" cellSpacing=0 cellPadding=0 width=100% border=0>\r\n"
         " <TR>\r\n"
         " <TD width=140 background=images/tab.gif  height=21 valign=bottom>&nbsp;<B><font color=#ffffff>" +
         std::string(title) +
         "</font></B></TD>\r\n"
         " <TD width=* background=images/tabright.gif height=21>&nbsp;</TD></TR></TABLE> \r\n";
}

bool isModuleOn(runtime::PageContext& ctx, std::string_view code) {
  // The star is searched along with the code, so that a shorter code does not match the beginning
  // of a longer one: "CHKSSS1*" is not found in "CHKSSS11*".
  return ctx.sys.SystemModels.toText().find(std::string(code) + "*") != std::string::npos;
}

// Writes the frame, then offers each item in display order with its condition and a counting
// function. The order of the calls below is the order on the page.
void writePendingBox(runtime::PageContext& ctx, const Date& now) {
  db::Connection& db = ctx.db();
  auto& out = ctx.response;
  const std::string account = ctx.session.get("UserName").toText();
  const std::string department = ctx.session.get("DepartMentID").toText();
  // Asks for a right of the current user; the context is captured by reference, so the lambda is
  // for use within this call only.
  auto right = [&](std::string_view code) { return runtime::haspower(ctx, std::string(code)); };
  // As in the strip, positions are read from the account's row.
  const pw::Person who = pw::person(db, account).value_or(pw::Person{account, department, {}});

  out.write("<!--############################-->\r\n");
  out.write("<TABLE cellSpacing=0 cellPadding=0 width=100% border=0 height=3> <TR><TD ></TD></TR></TABLE>\r\n");
  out.write(tabHeader("待 办 事 宜"));
  out.write(" <FIELDSET style=\"BORDER-RIGHT: #6699cc 1px solid; BORDER-TOP: #6699cc 1px solid; BORDER-LEFT:"
            " #6699cc 1px solid; height:335 ; BORDER-BOTTOM: #6699cc 1px solid;\" align=center>\r\n");
  out.write("<div style='width:100%;height:335 ;background-color:#f2f8ff;line-height:14px;word-break:break-all;"
            "padding:3px;overflow:auto;'>\r\n");
  out.write(" <TABLE cellSpacing=1 cellPadding=3 width=\"90%\" align=center border=0> \r\n");

  // Shared by all the calls below, because the pairing into rows runs on from item to item.
  Box box(ctx);
  // A count runs only for an item that is shown.
  auto item = [&](bool shown, const Item& it, const std::function<long long()>& count) {
    if (shown) box.write(it, count());
  };
  // The module is tested first, and && skips the rights check when the module is off.
  item(isModuleOn(ctx, "CHKSSS01") && right("CHKFOU01"), kMail, [&] { return pw::unreadMail(db, account).count; });
  item(isModuleOn(ctx, "CHKSSS08") && right("CHKAPP02"), kApprovals, [&] { return pw::formApplications(ctx, who); });
  // Vehicles and rooms share one counting function and are told apart by the number passed, -1
  // here and -2 for rooms.
  item(isModuleOn(ctx, "CHKSSS11") && right("CHKCAR05"), kVehicles,
       [&] { return pw::fixedApplications(db, who, -1); });
  item(isModuleOn(ctx, "CHKSSS12") && right("CHKHYS03"), kRooms, [&] { return pw::fixedApplications(db, who, -2); });
  // Needs the module but no right, so a user who may not approve room applications still sees the
  // meetings to attend.
  item(isModuleOn(ctx, "CHKSSS12"), kMeetings, [&] { return pw::meetingsToAttend(ctx, account, now); });
  item(isModuleOn(ctx, "CHKSSS09") && right("CHKODC01"), kDocuments,
       [&] { return pw::waitingForHandler(db, account, pw::Flow::Documents); });
  item(isModuleOn(ctx, "CHKSSS07") && right("CHKQAA04"), kRequests,
       [&] { return pw::waitingForHandler(db, account, pw::Flow::Requests); });
  item(isModuleOn(ctx, "CHKSSS10") && right("CHKBOO02"), kBorrows, [&] { return pw::approvedBorrows(db, account); });
  // Hangs on the same module as the vehicle applications but on a right of its own, so a user may
  // see either item without the other.
  item(isModuleOn(ctx, "CHKSSS11") && right("CHKCAR03"), kDispatch, [&] { return pw::vehiclesToDispatch(db, now); });

  const bool allDepts = right("CHKHRS03");
  // True only when the wider right is missing. A user with both rights gets one account item, the
  // one for all departments.
  const bool ownDept = !allDepts && right("CHKHRS04");
  // No value means no limit to a department. The second branch names the optional type because
  // nullopt and a plain string have no common type. With neither right the department is still
  // filled in, but both items below stay hidden and do not use it.
  const std::optional<std::string> scope = allDepts ? std::nullopt : std::optional<std::string>(department);
  item(allDepts || ownDept, allDepts ? kAccounts : kDeptAccounts, [&] { return pw::accountRequests(db, scope); });
  // Follows the same two rights and the same scope as the account requests; neither item depends
  // on a module switch.
  item(allDepts || ownDept, kPasswords, [&] { return pw::passwordReminders(db, scope); });
  out.write("</TABLE></DIV></FIELDSET>\r\n");
}

}  // namespace lumora::desk::start
