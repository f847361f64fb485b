// The menu catalogue and the builder of one user's menu.
#include "runtime/output/menu_catalogue.h"

#include <map>

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/menu_rights.h"
#include "runtime/access/rights.h"

namespace lumora::runtime::output::menu {
namespace {

Condition need(std::initializer_list<std::string_view> codes) {
  Condition c;
  c.anyOf = codes;
  return c;
}
Condition needUnless(std::string_view code, std::string_view unless) {
  Condition c = need({code});
  c.unless = unless;
  return c;
}
Condition alwaysShown() {
  Condition c;
  c.always = true;
  return c;
}
const Condition kAlways = alwaysShown();

Entry fixed(std::string_view caption, std::string_view icon, std::string_view tooltip,
            std::string_view address, Condition shown = kAlways) {
  return Entry{caption, icon, tooltip, address, std::move(shown)};
}

std::vector<Group> makeCatalogue() {
  std::vector<Group> g;
  g.push_back({"我的邮箱", "CHKSSS01", Gate::Rights, need({"CHKFOU01"}), Walk::None, {}, {}, {
      fixed("收件箱", "images/L_Menu_mailOS.gif", "收件箱", "messagelist.asp"),
      fixed("发件箱", "images/L_Menu_mailOut.gif", "发件箱", "ZQ_EmailSendList.asp"),
      fixed("草稿箱", "images/L_Menu_CaoGao.gif", "草稿箱", "ZQ_EmailCaoGao.asp"),
      fixed("发送向导", "images/L_Menu_mailWD.gif", "发送向导", "ModelSelect.asp"),
      fixed("邮件模板", "images/L_Menu_mailIn.gif", "邮件模板", "EmailModelList.asp"),
      fixed("外部邮件", "images/L_Menu_mailCG.gif", "外部邮件发件箱", "SA_EmailSend.asp"),
      fixed("邮件签名", "images/L_Menu_mailCG.gif", "邮件签名", "outemail/OA_EmailSignList.asp"),
      fixed("邮件帐号", "images/L_Menu_mailCG.gif", "电子邮件帐号", "ZQ_EmailOption.asp")}});
  g.push_back({"资讯管理", "CHKSSS02", Gate::Rights, need({"CHKIFM01", "CHKIFM02"}), Walk::None, {}, {}, {
      fixed("类别管理", "images/L_Menu_ZXLB.gif", "类别管理", "information/ZQ_ClassList.asp", need({"CHKIFM01"})),
      fixed("资讯维护", "images/L_Menu_ZXWH.gif", "资讯维护", "information/OA_InforList.asp",
            need({"CHKIFM02", "CHKIFM03"}))}});
  g.push_back({"资产管理", "CHKSSS03", Gate::AnyEntry, {}, Walk::None, {}, {}, {
      fixed("资产查询", "images/L_Menu_QQCK.gif", "资产查询",
            "Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S", need({"CHKASS01", "CHKASS02"})),
      fixed("新建资产", "images/L_Menu_TJZSK.gif", "新建资产",
            "Usr_NewRow.asp?addoreditinfo=add&TableType=S", need({"CHKASS01", "CHKASS02"})),
      fixed("资产属性", "images/L_Menu_ZXWH.gif", "定义为描述一个字段索要包含的信息",
            "Usr_Table.asp?CurrentUsrID=Assets&TableType=S", need({"CHKASS05"}))}});
  g.push_back({"物资财务", "CHKSSS04", Gate::AnyEntry, {}, Walk::None, {}, {}, {
      fixed("物资入库", "images/L_Menu_BM.gif", "物资入库",
            "material/MaterialInOrOutS3.asp?source=WZCRK&Target=in", need({"CHKFIN01"})),
      fixed("物资出库", "images/L_Menu_BM.gif", "物资出库",
            "material/MaterialInOrOutS3.asp?source=WZCRK&Target=out", need({"CHKFIN02"})),
      fixed("未审核单据", "images/L_Menu_Apply.gif", "未审核单据",
            "material/FinanceMaterialNotCheck.asp", need({"CHKFIN03"})),
      fixed("单据审核", "images/L_Menu_ApplyCheck.gif", "单据审核",
            "material/FinanceMaterialCheck.asp", need({"CHKFIN05"})),
      fixed("物资库存统计", "images/L_Menu_HYSZK.gif", "物资库存统计", "material/MaterialStock.asp",
            need({"CHKFIN04"})),
      fixed("库房流水账统计", "images/L_Menu_HYSZK.gif", "库房流水账统计", "material/KuFang.asp",
            need({"CHKFIN06"})),
      fixed("物资出入库统计", "images/L_Menu_HYSZK.gif", "物资出入库统计", "material/MaterialCost.asp",
            need({"CHKFIN07"})),
      fixed("物资流水帐统计", "images/L_Menu_HYSZK.gif", "物资流水帐统计",
            "material/MaterialAccount.asp", need({"CHKFIN08"})),
      fixed("库存商品帐", "images/L_Menu_HYSZK.gif", "库存商品帐",
            "material/FinanceMaterialAccount1.asp", need({"CHKFIN09"})),
      fixed("库房管理", "images/L_Menu_HYSZK.gif", "库房管理", "material/MaterialStoreRoom.asp",
            need({"CHKFIN10"})),
      fixed("物资使用预警", "images/SYYJ.gif", "物资使用预警", "material/MaterialAlert.asp",
            need({"CHKFIN11"})),
      fixed("物资大类", "images/L_Menu_ZXLB.gif", "物资大类", "material/MaterialFirstClass.asp",
            need({"CHKFIN12"})),
      fixed("物资小类", "images/L_Menu_ZXLB.gif", "物资小类", "material/MaterialSecondClass.asp",
            need({"CHKFIN13"})),
      fixed("物资维护", "images/L_Menu_TJZSK.gif", "物资维护", "material/Material.asp",
            need({"CHKFIN14"}))}});

  Condition planGate = need({"CHKPMM01", "CHKPMM02", "CHKPMM03", "CHKPMM04", "CHKPMM05",
                             "CHKPMM06", "CHKPMM07"});
  planGate.planRight = true;
  Condition planManager = need({"CHKPMM07"});
  planManager.saUser = planManager.planRight = true;
  Entry planTree = fixed("计划管理", "images/L_Menu_XMGL.gif", "计划管理",
                         "workplan/CatlogListWait.asp", planManager);
  planTree.grant = Grant::WorkPlanAuthor;
  g.push_back({"工作计划", "CHKSSS05", Gate::Rights, planGate, Walk::Plans, {}, {}, {
      fixed("报告类别", "images/L_Menu_ZXLB.gif", "报告类别", "OA_Dictionary.asp?CurrentType=3",
            need({"CHKPMM01"})),
      fixed("计划类别", "images/L_Menu_ZXLB.gif", "计划类别", "OA_Dictionary.asp?CurrentType=4",
            need({"CHKPMM02"})),
      fixed("计划进程", "images/L_Menu_JHGL.gif", "计划进程", "workplan/OA_ProjectList.asp?CatNumber=0",
            need({"CHKPMM01"})),
      planTree,
      fixed("工作日志", "images/L_Menu_GZRZ.gif", "工作日志", "workplan/OA_workLogList.asp",
            need({"CHKPMM01"})),
      fixed("本部门", "images/L_Menu_BMRZ.gif", "本部门及子部门工作日志",
            "workplan/OA_workLogListS.asp?action=sub", need({"CHKPMM04"})),
      fixed("全体日志", "images/L_Menu_QTRZ.gif", "全体日志", "workplan/OA_workLogListS.asp?action=total",
            need({"CHKPMM05"})),
      fixed("日志参数", "images/L_Menu_RZCS.gif", "日志参数", "workplan/OA_LogConfig.asp",
            need({"CHKPMM06"}))}});
  g.push_back({"人事管理", "", Gate::AnyEntry, {}, Walk::None, {}, {}, {
      fixed("部门及职位", "images/L_Menu_BM.gif", "全部部门及职位管理", "departmentlist.asp",
            need({"CHKHRS01"})),
      fixed("部门及职位", "images/L_Menu_BM.gif", "所在部门及职位管理", "departmentlist.asp",
            needUnless("CHKHRS02", "CHKHRS01")),
      fixed("人事管理", "images/L_Menu_User.gif", "全部人事管理", "PeopleList.asp", need({"CHKHRS03"})),
      fixed("人事管理", "images/L_Menu_User.gif", "所在部门人事管理", "PeopleList.asp",
            needUnless("CHKHRS04", "CHKHRS03")),
      fixed("员工离职", "images/L_Menu_YGLZ.gif", "全部部门员工离职管理", "PeopleQuitList.asp",
            need({"CHKHRS05"})),
      fixed("员工离职", "images/L_Menu_YGLZ.gif", "所在部门员工离职管理", "PeopleQuitList.asp",
            needUnless("CHKHRS06", "CHKHRS05")),
      fixed("人事字典", "images/L_Menu_RSZD.gif", "人事字典维护", "hr/hr_DMain.asp", need({"CHKHRS07"}))}});

  g.push_back({"客户服务", "CHKSSS07", Gate::Rights,
               need({"CHKQAA01", "CHKQAA02", "CHKQAA03", "CHKQAA04", "CHKQAA05", "CHKQAA06",
                     "CHKQAA07", "CHKQAA08", "CHKQAA09"}),
               Walk::None, {}, {}, {
      fixed("客户添加", "images/L_Menu_ZJKH.gif", "客户添加",
            "Usr_NewRow.asp?addoreditinfo=add&UserName=&TableType=C", need({"CHKQAA01"})),
      fixed("客户查询", "images/L_Menu_KHCX.gif", "客户查询",
            "Usr_searchcust.asp?CurrentUsrID=ZQ_Customer&TableType=C", need({"CHKQAA02"})),
      fixed("客户请求", "images/L_Menu_KHQQ.gif", "客户请求", "HelpDesk/QA_Manage.asp", need({"CHKQAA03"})),
      fixed("我的任务", "images/L_Menu_WDRW.gif", "我的任务", "HelpDesk/QA_AcceptList.asp",
            need({"CHKQAA04"})),
      fixed("请求查看", "images/L_Menu_QQCK.gif", "请求查看", "HelpDesk/QA_Managelist.asp"),
      fixed("所有请求", "images/L_Menu_SYQQ.gif", "所有请求", "HelpDesk/QA_Document.asp", need({"CHKQAA05"})),
      fixed("添加知识库", "images/L_Menu_TJZSK.gif", "添加知识库",
            "HelpDesk/QA_DocumentInfor.asp?AddOrEdit=add", need({"CHKQAA06"})),
      fixed("知识库列表", "images/L_Menu_ZSKLB.gif", "知识库列表", "HelpDesk/QA_Knowledge.asp",
            need({"CHKQAA07"})),
      fixed("邮件群发", "images/L_Menu_YJQF.gif", "邮件群发", "HelpDesk/QA_EmailSend.asp",
            need({"CHKQAA08"})),
      fixed("信息维护", "images/L_Menu_XXWH.gif", "信息维护", "HelpDesk/InfoMain.asp", need({"CHKQAA09"}))}});
  Entry applyTypes{"", "images/L_Menu_Apply.gif", "", "", need({"CHKAPP01"}), Source::ApplyTypes};
  g.push_back({"申请审批", "CHKSSS08", Gate::AnyEntry, {}, Walk::None, {}, {}, {
      applyTypes,
      fixed("办公审批", "images/L_Menu_ApplyCheck.gif", "办公审批", "OA_Checklist.asp?TableType=I",
            need({"CHKAPP02"})),
      fixed("流程设置", "images/L_Menu_ApplyLC.gif", "流程设置", "sysadmin/OA_ChkProSet.asp",
            need({"CHKAPP03"}))}});
  g.push_back({"公文管理", "CHKSSS09", Gate::Rights, need({"CHKODC01", "CHKODC02", "CHKODC03", "CHKODC04"}),
               Walk::None, {}, {}, {
      fixed("公文撰写", "images/L_Menu_GWZX.gif", "公文撰写", "OD_Manage.asp", need({"CHKODC01"})),
      fixed("公文查看", "images/L_Menu_GWCK.gif", "公文查看", "OD_ManageList.asp", need({"CHKODC01"})),
      fixed("公文接收", "images/L_Menu_GWJS.gif", "公文接收", "OD_AcceptList.asp", need({"CHKODC01"})),
      fixed("公文归档", "images/L_Menu_GWGD.gif", "公文归档", "OD_Document.asp", need({"CHKODC01"})),
      fixed("公文设置", "images/L_Menu_GWSZ.gif", "公文设置", "OD_FrmMain.asp",
            need({"CHKODC02", "CHKODC03", "CHKODC04"}))}});
  g.push_back({"资料管理", "CHKSSS10", Gate::Always, {}, Walk::None, {}, {}, {
      fixed("资料列表", "images/L_Menu_ZSKLB.gif", "资料列表", "book/BOOK_List.asp"),
      fixed("借阅申请", "images/L_Menu_mailOut.gif", "借阅申请", "book/BOOK_BorrowList.asp",
            need({"CHKBOO02"})),
      fixed("借阅回复", "images/L_Menu_CaoGao.gif", "借阅回复", "book/BOOK_ReplyList.asp",
            need({"CHKBOO03"})),
      fixed("资料借阅", "images/L_Menu_mailWD.gif", "资料借阅", "book/BOOK_LendList.asp",
            need({"CHKBOO04"})),
      fixed("资料归还", "images/L_Menu_mailCG.gif", "资料归还", "book/BOOK_ReturnList.asp",
            need({"CHKBOO05"})),
      fixed("借阅查询", "images/L_Menu_RSZD.gif", "借阅查询", "book/Book_UserSearch.asp",
            need({"CHKBOO06"})),
      fixed("资料类别", "images/L_Menu_RSZD.gif", "资料类别管理", "book/Book_DictionaryEdit.asp",
            need({"CHKBOO07"}))}});
  g.push_back({"车辆管理", "CHKSSS11", Gate::Always, {}, Walk::None, {}, {}, {
      fixed("用车申请", "images/L_Menu_Apply.gif", "用车申请",
            "Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR"),
      fixed("车辆信息", "images/L_Menu_ZXWH.gif", "车辆信息", "car/Car_List.asp", need({"CHKCAR01"})),
      fixed("用车情况", "images/L_Menu_HYSZK.gif", "用车情况", "car/Car_UseInfo.asp", need({"CHKCAR02"})),
      fixed("用车调度", "images/L_Menu_YCDD.gif", "用车调度", "car/Car_DisPatch.asp?action=dosearch",
            need({"CHKCAR03"})),
      fixed("用车审批", "images/L_Menu_ApplyCheck.gif", "用车审批", "OA_ChecklistCAR.asp?TableType=I",
            need({"CHKCAR05"})),
      fixed("车辆申请流程", "images/L_Menu_ApplyLC.gif", "车辆申请流程",
            "sysadmin/OA_ProcessNodesDis.asp?OAID=-1", need({"CHKCAR06"})),
      fixed("字典维护", "images/L_Menu_YCCS.gif", "字典维护", "car/Car_DMain.asp", need({"CHKCAR04"}))}});
  g.push_back({"会议管理", "CHKSSS12", Gate::Always, {}, Walk::None, {}, {}, {
      fixed("会议室申请", "images/L_Menu_Apply.gif", "会议室申请",
            "Usr_searchcust.asp?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom"),
      fixed("会议室列表", "images/L_Menu_HYS.gif", "会议室列表", "meetingroom/MeetingRoomList.asp",
            need({"CHKHYS01"})),
      fixed("使用状况", "images/L_Menu_HYSZK.gif", "使用状况", "meetingroom/MeetingRoom_UseInfo.asp",
            need({"CHKHYS02"})),
      fixed("会议室审批", "images/L_Menu_ApplyCheck.gif", "会议室审批", "OA_ChecklistMeeting.asp?TableType=I",
            need({"CHKHYS03"})),
      fixed("会议登记", "images/L_Menu_ApplyCheck.gif", "会议登记", "meetingroom/OA_MeetingRegList.asp",
            need({"CHKHYS05"})),
      fixed("会议纪要", "images/HYJY.gif", "会议纪要", "meetingroom/OA_MeetingHeaderList.asp",
            need({"CHKHYS05"})),
      fixed("所有会议信息", "images/AllHY.gif", "所有会议信息", "meetingroom/OA_MeetingALLList.asp",
            need({"CHKHYS06"})),
      fixed("会议室申请流程", "images/L_Menu_ApplyLC.gif", "会议室申请流程",
            "sysadmin/OA_ProcessNodesDis.asp?OAID=-2", need({"CHKHYS04"}))}});

  Condition infoGate = need({"CHKFOU01", "CHKINF00"});
  infoGate.infoTableRight = true;
  Condition infoUpkeep = need({"CHKINF00"});
  infoUpkeep.infoTableRight = true;
  Entry infoTables{"", "images/L_Menu_ZXWH.gif", "", "", kAlways, Source::InfoTables};
  g.push_back({"信息中心", "CHKSSS13", Gate::Rights, infoGate, Walk::InfoTables, {}, {}, {
      infoTables,
      fixed("信息维护", "images/L_Menu_XXWH.gif", "信息维护", "OA_InforCenter.asp?TableType=I", infoUpkeep)}});
  Condition docGate = need({"CHKFOU01", "CHKDOO01"});
  docGate.folderRight = true;
  Condition catalogManager = need({"CHKDOO01"});
  catalogManager.saUser = catalogManager.folderRight = true;
  Entry catalog = fixed("目录维护", "images/L_Menu_WDML.gif", "目录维护", "CatlogListWait.asp",
                        catalogManager);
  catalog.grant = Grant::CatalogAuthor;
  g.push_back({"文档资源", "CHKSSS14", Gate::Rights, docGate, Walk::Folders, {}, {}, {
      fixed("发布查询", "images/L_Menu_WDCX.gif", "发布查询", "OA_DocumentList.asp?CatNumber=0",
            need({"CHKFOU01"})),
      catalog}});
  g.push_back({"在线论坛", "CHKSSS15", Gate::Rights, need({"CHKSYS10"}), Walk::None, {}, {}, {
      fixed("论坛类别", "images/L_Menu_luntan.gif", "论坛类别", "forum/Type_Forum.asp"),
      fixed("版主管理", "images/L_Menu_BZ.gif", "版主管理", "forum/Set_BanZhu.asp")}});
  g.push_back({"系统附件", "", Gate::AnyEntry, {}, Walk::None, "CHKSYS08", "系统管理", {
      fixed("在线播放", "images/L_Menu_Music.gif", "在线播放文件维护", "VideoList.asp", need({"CHKSYS08"})),
      fixed("系统客户化", "images/L_Menu_KHH.gif", "系统客户化", "SA_UsrInit.asp", need({"CHKSYS09"}))}});
  return g;
}

// The keys the menu grants are "yes"; a key it did not grant this time is
// taken back.
void setAuthorKeys(PageContext& ctx, bool workPlanAuthor, bool catalogAuthor) {
  const std::pair<std::string_view, bool> keys[] = {{"WorkPlanAuthor", workPlanAuthor},
                                                    {"CatalogAuthor", catalogAuthor}};
  for (const auto& [key, granted] : keys) {
    if (granted)
      ctx.session.set(key, "yes");
    else
      ctx.session.remove(key);
  }
}

struct InfoTable {
  Value key;
  std::string name;
};

class Builder {
 public:
  explicit Builder(PageContext& ctx) : ctx_(ctx), user_(ctx.session.get("UserName")) {}

  Model run() {
    Model m;
    for (const Group& group : catalogue()) addGroup(group, m);
    m.workPlanAuthor = granted_[static_cast<int>(Grant::WorkPlanAuthor)];
    m.catalogAuthor = granted_[static_cast<int>(Grant::CatalogAuthor)];
    setAuthorKeys(ctx_, m.workPlanAuthor, m.catalogAuthor);
    return m;
  }

 private:
  // A code is tested once per menu; later tests of it give the same answer.
  bool has(std::string_view code) {
    auto [it, fresh] = rights_.try_emplace(std::string(code), false);
    if (fresh) it->second = haspower(ctx_, Value(it->first));
    return it->second;
  }

  bool isSa() const { return user_.isText() && user_.text() == "sa"; }

  bool holds(const Condition& c) {
    if (!c.unless.empty() && has(c.unless)) return false;
    if (c.always || (c.saUser && isSa()) || (c.planRight && planRight_) ||
        (c.folderRight && folderRight_) || (c.infoTableRight && infoTableRight_))
      return true;
    for (std::string_view code : c.anyOf)
      if (has(code)) return true;
    return false;
  }

  // Searched as plain, case-sensitive text: the code needs its "*".
  bool moduleOn(std::string_view module) const {
    if (module.empty()) return true;
    return ctx_.sys.SystemModels.toText().find(std::string(module) + "*") != std::string::npos;
  }

  void runWalk(Walk walk) {
    KeyWalk w;
    switch (walk) {
      case Walk::None: return;
      case Walk::Plans:
        selectpmcparent(ctx_, w);
        planRight_ = !w.TopKeyList.empty();
        return;
      case Walk::Folders:
        selectdocparent(ctx_, w);
        folderRight_ = !w.TopKeyList.empty();
        return;
      case Walk::InfoTables:
        infoTables_.clear();
        for (const auto& row :
             ctx_.db().query("SELECT UsrID, Name FROM Usr_Table WHERE TableType = 'I' ORDER BY UsrID"))
          infoTables_.push_back({row["UsrID"], row["Name"].toText()});
        infoTableRight_ = false;
        for (const InfoTable& t : infoTables_) {
          if (has("CHKINF" + t.key.toText())) {
            infoTableRight_ = true;
            break;
          }
        }
        return;
    }
  }

  void addEntry(const Entry& e, std::vector<Item>& out) {
    if (!holds(e.shown)) return;
    switch (e.source) {
      case Source::Fixed:
        if (e.grant != Grant::None) {
          granted_[static_cast<int>(e.grant)] = true;
          ctx_.session.set(e.grant == Grant::WorkPlanAuthor ? "WorkPlanAuthor" : "CatalogAuthor", "yes");
        }
        out.push_back({std::string(e.caption), std::string(e.address), "detail",
                       std::string(e.icon), std::string(e.tooltip)});
        return;
      case Source::ApplyTypes:
        for (const auto& row : ctx_.db().query("SELECT OAID, TypeName FROM OA_ApplyType ORDER BY OAID")) {
          const std::string name = row["TypeName"].toText();
          out.push_back({name, applyTypeAddress(gettabledisname(ctx_, row["OAID"]), name), "detail",
                         std::string(e.icon), name});
        }
        return;
      case Source::InfoTables:
        for (const InfoTable& t : infoTables_)
          out.push_back({t.name,
                         "Usr_searchcust.asp?action=dosearch&CurrentUsrID=" + t.key.toText() +
                             "&TableType=I",
                         "detail", std::string(e.icon), t.name});
        return;
    }
  }

  void addGroup(const Group& group, Model& m) {
    if (!moduleOn(group.module)) return;
    runWalk(group.walk);
    if (group.gate == Gate::Rights && !holds(group.condition)) return;
    std::vector<Item> items;
    for (const Entry& e : group.entries) addEntry(e, items);
    if (group.gate == Gate::AnyEntry && items.empty()) return;
    const bool alt = !group.labelUnless.empty() && !has(group.labelUnless);
    m.groups.push_back({std::string(alt ? group.altLabel : group.label), static_cast<int>(items.size())});
    for (Item& i : items) m.items.push_back(std::move(i));
  }

  PageContext& ctx_;
  const Value user_;
  std::map<std::string, bool> rights_;
  bool planRight_ = false, folderRight_ = false, infoTableRight_ = false;
  std::vector<InfoTable> infoTables_;
  bool granted_[3] = {false, false, false};
};

}  // namespace

const std::vector<Group>& catalogue() {
  static const std::vector<Group> groups = makeCatalogue();
  return groups;
}

Model buildMenu(PageContext& ctx) { return Builder(ctx).run(); }

std::shared_ptr<const Drawn> drawnMenu(PageContext& ctx, DrawnCache& cache,
                                       const std::function<std::string(const Model&)>& draw) {
  const Value duty = ctx.session.get("OADuty");
  std::string key = ctx.session.get("UserName").toText();
  for (const std::string& part : {duty.isNull() ? std::string("\1") : duty.toText(), ctx.sys.SysName.toText(),
                                  ctx.sys.SystemModels.toText()})
    key += '\0' + part;
  std::shared_ptr<const Drawn> drawn = keptOnEmbedded(ctx, cache, key, [&](bool& keep) {
    // The include functions that the groups call report a failure and go on.
    const int failures = ctx.failuresReported;
    const Model menu = buildMenu(ctx);
    keep = ctx.failuresReported == failures;
    return std::make_shared<const Drawn>(Drawn{draw(menu), menu.workPlanAuthor, menu.catalogAuthor});
  });
  setAuthorKeys(ctx, drawn->workPlanAuthor, drawn->catalogAuthor);
  return drawn;
}

Value gettabledisname(PageContext& ctx, const Value& typeKey) {
  return guard(ctx, "gettabledisname", [&]() -> Value {
    const db::Recordset rs = ctx.db().query(
        "SELECT CurrentUsrID FROM OA_CheckProSet WHERE ApplyType = ? ORDER BY OAID", {typeKey});
    if (rs.eof() || rs["CurrentUsrID"].isNull()) return Value();
    return rs["CurrentUsrID"];
  });
}

std::string applyTypeAddress(const Value& tableNumber, std::string_view typeName) {
  if (tableNumber.isBlank() || tableNumber.toInt64() == 0)
    return boxAddress(BoxPage::none, 0, "请设置<font color=red>【" + std::string(typeName) + "】</font>申请单。");
  return "Usr_searchcust.asp?action=dosearch&CurrentUsrID=" + std::to_string(tableNumber.toInt64()) +
         "&TableType=A";
}

}  // namespace lumora::runtime::output::menu
