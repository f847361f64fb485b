// The right catalogue's data. Labels are the system's own texts; their
// parentheses are full-width.
#include "runtime/access/right_catalogue.h"

namespace lumora::runtime::access::rightcat {
namespace {

using O = Offer;

// Sets the code alone and leaves prefix, except and module empty, so these entries are collected
// by name and carry no module condition of their own. Entries that need more are written out by
// the section itself.
std::vector<Entry> byName(std::initializer_list<std::string_view> codes) {
  std::vector<Entry> out;
  for (std::string_view c : codes) out.push_back({c});
  return out;
}

// The braces fill Section by position: number, title, family, module, kind, codes, rows, entries,
// collectedFirst. A code is repeated by hand in codes, rows and entries, and the three must agree:
// one added to codes alone is found by findCode but has no place in the layout and is not
// collected. The string_views own no text, so whatever is put here must live as long as the
// program, as literals do. The push_back order is the page order.
std::vector<Section> makeSections() {
  std::vector<Section> s;
  // The last true is collectedFirst, while the true inside the row braces makes the row wide.
  s.push_back({"01", "基 本 功 能", "FOU", "", Kind::Fixed,
               {{"CHKFOU01", "系统基本功能（桌面工具一般功能）"}},
               {{"CHKFOU01", "", true}},
               byName({"CHKFOU01"}), true});
  // CHKIFM03 has a hint, so its row is wide. O::Everyone is the default but must be written here,
  // because the hint comes after it in Code. The two adjacent literals join into one hint.
  s.push_back({"02", "资 讯 管 理", "IFM", "CHKSSS02", Kind::Fixed,
               {{"CHKIFM01", "栏目管理"},
                {"CHKIFM02", "资讯维护"},
                {"CHKIFM03", "所有资讯修改删除", O::Everyone,
                 "默认状态下，具有资讯维护权限的员工能够修改、删除由自己添加的资讯，不能修改、删除其他人添加的资讯，"
                 "具有资讯修改删除权限的员工能够修改、删除所有人添加的资讯。"}},
               {{"CHKIFM01", "CHKIFM02"}, {"CHKIFM03", "", true}},
               byName({"CHKIFM01", "CHKIFM02", "CHKIFM03"})});
  // The numbers of a family may have gaps: CHKASS05 follows CHKASS02. An odd count of codes ends
  // in a row with an empty right half.
  s.push_back({"03", "资 产 管 理", "ASS", "CHKSSS03", Kind::Fixed,
               {{"CHKASS01", "维护（新建、查询、修改）所有部门（包含本部门及子部门）资产"},
                {"CHKASS02", "维护（新建、查询、修改）本部门及子部门资产"},
                {"CHKASS05", "资产字段维护"}},
               {{"CHKASS01", "CHKASS02"}, {"CHKASS05", ""}},
               byName({"CHKASS01", "CHKASS02", "CHKASS05"})});
  s.push_back({"04", "物 资 财 务", "FIN", "CHKSSS04", Kind::Fixed,
               {{"CHKFIN01", "物资入库"}, {"CHKFIN02", "物资出库"},
                {"CHKFIN03", "未审核单据"}, {"CHKFIN04", "物资库存统计"},
                {"CHKFIN05", "单据审核"}, {"CHKFIN06", "库房流水帐统计"},
                {"CHKFIN07", "物资出入库统计"}, {"CHKFIN08", "物资流水帐统计"},
                {"CHKFIN09", "库存商品帐"}, {"CHKFIN10", "库房管理"},
                {"CHKFIN11", "物资使用预警"}, {"CHKFIN12", "物资大类"},
                {"CHKFIN13", "物资小类"}, {"CHKFIN14", "物资维护"}},
               {{"CHKFIN01", "CHKFIN02"}, {"CHKFIN03", "CHKFIN04"}, {"CHKFIN05", "CHKFIN06"},
                {"CHKFIN07", "CHKFIN08"}, {"CHKFIN09", "CHKFIN10"}, {"CHKFIN11", "CHKFIN12"},
                {"CHKFIN13", "CHKFIN14"}},
               byName({"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN04", "CHKFIN05", "CHKFIN06",
                       "CHKFIN07", "CHKFIN08", "CHKFIN09", "CHKFIN10", "CHKFIN11", "CHKFIN12",
                       "CHKFIN13", "CHKFIN14"})});
  // Held in a variable because two prefix entries must follow the by-name ones, and byName cannot
  // make those.
  Section plans{"05", "工 作 计 划", "PMM", "CHKSSS05", Kind::Plans,
                {{"CHKPMM01", "报告类别管理"}, {"CHKPMM02", "计划类别管理"},
                 {"CHKPMM03", "填写工作日志"}, {"CHKPMM04", "本部门及子部门日志查看"},
                 {"CHKPMM05", "全体日志查看"}, {"CHKPMM06", "日志参数设置"},
                 {"CHKPMM07", "公司工作计划管理"}},
                {{"CHKPMM01", "CHKPMM02"}, {"CHKPMM03", "CHKPMM04"}, {"CHKPMM05", "CHKPMM06"},
                 {"CHKPMM07", ""}},
                byName({"CHKPMM01", "CHKPMM02", "CHKPMM03", "CHKPMM04", "CHKPMM05", "CHKPMM06",
                        "CHKPMM07"})};
  // An empty code with a prefix asks for a pass over the form: a ticked box CHKPMC12 is collected
  // here, after the seven fixed codes. Those begin with CHKPMM, so neither pass can take them a
  // second time and no exception is needed. The two prefixes repeat kPlanPrefixes and must change
  // together with it.
  plans.entries.push_back({"", "CHKPMC"});
  plans.entries.push_back({"", "CHKPMS"});
  s.push_back(std::move(plans));
  // The restriction sits in Kind::WholeHr, which covers the header too, so the codes themselves
  // keep the default Offer::Everyone.
  s.push_back({"06", "人 事 管 理", "HRS", "", Kind::WholeHr,
               {{"CHKHRS01", "全部部门及职位管理（含所在部门）"},
                {"CHKHRS02", "所在部门及职位管理"},
                {"CHKHRS03", "全部部门人事管理（含所在部门）"},
                {"CHKHRS04", "所在部门人事管理"},
                {"CHKHRS05", "全部部门员工离职管理（含所在部门）"},
                {"CHKHRS06", "所在部门员工离职管理"},
                {"CHKHRS07", "人事字典"}},
               {{"CHKHRS01", "CHKHRS02"}, {"CHKHRS03", "CHKHRS04"}, {"CHKHRS05", "CHKHRS06"},
                {"CHKHRS07", ""}},
               byName({"CHKHRS01", "CHKHRS02", "CHKHRS03", "CHKHRS04", "CHKHRS05", "CHKHRS06",
                       "CHKHRS07"})});
  s.push_back({"07", "客 户 服 务", "QAA", "CHKSSS07", Kind::Fixed,
               {{"CHKQAA01", "新建客户"}, {"CHKQAA10", "修改客户"},
                {"CHKQAA11", "删除客户"}, {"CHKQAA02", "查询客户"},
                {"CHKQAA03", "新建请求"}, {"CHKQAA12", "删除请求"},
                {"CHKQAA04", "解决客户请求"}, {"CHKQAA05", "查看所有请求"},
                {"CHKQAA06", "添加/删除/修改知识库"}, {"CHKQAA07", "将请求解决方案加入知识库"},
                {"CHKQAA08", "客户邮件群发"}, {"CHKQAA09", "信息维护"}},
               {{"CHKQAA01", "CHKQAA10"}, {"CHKQAA11", "CHKQAA02"}, {"CHKQAA03", "CHKQAA12"},
                {"CHKQAA04", "CHKQAA05"}, {"CHKQAA06", "CHKQAA07"}, {"CHKQAA08", "CHKQAA09"}},
               // Numeric order, not the order of the rows.
               byName({"CHKQAA01", "CHKQAA02", "CHKQAA03", "CHKQAA04", "CHKQAA05", "CHKQAA06",
                       "CHKQAA07", "CHKQAA08", "CHKQAA09", "CHKQAA10", "CHKQAA11", "CHKQAA12"})});
  s.push_back({"08", "申 请 审 批", "APP", "CHKSSS08", Kind::Fixed,
               {{"CHKAPP01", "所有办公申请"}, {"CHKAPP02", "办公审批"}, {"CHKAPP03", "办公流程设置"}},
               {{"CHKAPP01", "CHKAPP02"}, {"CHKAPP03", ""}},
               byName({"CHKAPP01", "CHKAPP02", "CHKAPP03"})});
  // Offers can differ within a section: CHKODC01 is for everyone, the other four for Offer::HrAll.
  // The entries still name all five, because a box that is not offered is posted back hidden and
  // would lose its tick if it were not collected.
  s.push_back({"09", "公 文 管 理", "ODC", "CHKSSS09", Kind::Fixed,
               {{"CHKODC01", "公文工程师"},
                {"CHKODC02", "公文编号设置", O::HrAll},
                {"CHKODC03", "公文工作点管理", O::HrAll},
                {"CHKODC04", "公文流程模板管理", O::HrAll},
                {"CHKODC05", "公文模板管理", O::HrAll}},
               {{"CHKODC01", "CHKODC02"}, {"CHKODC03", "CHKODC04"}, {"CHKODC05", ""}},
               byName({"CHKODC01", "CHKODC02", "CHKODC03", "CHKODC04", "CHKODC05"})});
  s.push_back({"10", "资 料 管 理", "BOO", "CHKSSS10", Kind::Fixed,
               {{"CHKBOO01", "资料维护（添加、删除、修改）"}, {"CHKBOO02", "资料借阅申请"},
                {"CHKBOO03", "借阅回复"}, {"CHKBOO04", "资料借阅"},
                {"CHKBOO05", "资料归还"}, {"CHKBOO06", "员工借阅查询"},
                {"CHKBOO07", "资料类别"}},
               {{"CHKBOO01", "CHKBOO02"}, {"CHKBOO03", "CHKBOO04"}, {"CHKBOO05", "CHKBOO06"},
                {"CHKBOO07", ""}},
               byName({"CHKBOO01", "CHKBOO02", "CHKBOO03", "CHKBOO04", "CHKBOO05", "CHKBOO06",
                       "CHKBOO07"})});
  s.push_back({"11", "车 辆 管 理", "CAR", "CHKSSS11", Kind::Fixed,
               {{"CHKCAR01", "车辆信息维护"}, {"CHKCAR02", "用车情况查询"},
                {"CHKCAR03", "用车调度"}, {"CHKCAR04", "车辆字典维护"},
                {"CHKCAR05", "车辆审批"}, {"CHKCAR06", "审批流程设置"}},
               {{"CHKCAR01", "CHKCAR02"}, {"CHKCAR03", "CHKCAR04"}, {"CHKCAR05", "CHKCAR06"}},
               byName({"CHKCAR01", "CHKCAR02", "CHKCAR03", "CHKCAR04", "CHKCAR05", "CHKCAR06"})});
  s.push_back({"12", "会 议 室 管 理", "HYS", "CHKSSS12", Kind::Fixed,
               {{"CHKHYS01", "会议室管理"}, {"CHKHYS02", "查看会议室使用情况"},
                {"CHKHYS03", "会议室审批"}, {"CHKHYS04", "审批流程设置"},
                {"CHKHYS05", "会议登记"}, {"CHKHYS06", "所有会议信息（查询）"}},
               {{"CHKHYS01", "CHKHYS02"}, {"CHKHYS03", "CHKHYS04"}, {"CHKHYS05", "CHKHYS06"}},
               byName({"CHKHYS01", "CHKHYS02", "CHKHYS03", "CHKHYS04", "CHKHYS05", "CHKHYS06"})});
  Section info{"13", "信 息 中 心", "INF", "CHKSSS13", Kind::InfoTables,
               {{"CHKINF00", "栏目管理", O::HrAll}},
               {{"CHKINF00", ""}},
               byName({"CHKINF00"})};
  // The prefix CHKINF also fits CHKINF00, which the entry before this one already collects by
  // name. The exception keeps it from being collected twice: CHKINF7 passes, CHKINF00 does not.
  info.entries.push_back({"", kInfoTablePrefix, "CHKINF00"});
  s.push_back(std::move(info));
  Section folders{"14", "文 档 目 录", "DOO", "CHKSSS14", Kind::Folders,
                  {{"CHKDOO01", "公司文档目录管理"}},
                  {{"CHKDOO01", ""}},
                  byName({"CHKDOO01"})};
  // Adds one pass per prefix after CHKDOO01, in the order of kFolderPrefixes. CHKDOO01 begins with
  // none of the three, so it needs no exception.
  for (std::string_view p : kFolderPrefixes) folders.entries.push_back({"", p});
  s.push_back(std::move(folders));
  // The section has no module of its own, so its header and the other four codes do not depend on
  // CHKSSS15. That switch belongs to CHKSYS10 and stands twice, in its Code for the box and in its
  // Entry for the collecting; the two must stay the same. The entries are written out because of
  // this module and because CHKSYS10 is collected first, although it is drawn third.
  s.push_back({"15", "系 统 管 理", "SYS", "", Kind::System,
               {{"CHKSYS08", "在线播放文件维护", O::SysAdmin},
                {"CHKSYS09", "系统客户化", O::SysAdmin},
                {"CHKSYS10", "在线论坛", O::SysAdmin, "", "CHKSSS15"},
                {"CHKSYS11", "万年历公司纪念日维护", O::SysAdmin},
                {"CHKSYS12", "超级链接（公司）维护", O::SysAdmin}},
               {{"CHKSYS08", "CHKSYS09"}, {"CHKSYS10", "CHKSYS11"}, {"CHKSYS12", ""}},
               {{"CHKSYS10", "", "", "CHKSSS15"}, {"CHKSYS08"}, {"CHKSYS09"}, {"CHKSYS11"},
                {"CHKSYS12"}}});
  // Late on the page but collected early: collectedFirst puts this entry, like those of sections
  // 01 and 17, before the entries of the sections without the flag.
  s.push_back({"16", "在线会议室管理", "EHY", "", Kind::Fixed,
               {{"CHKEHY01", "在线会议室维护（添加、删除、修改）"}},
               {{"CHKEHY01", "", true}},
               byName({"CHKEHY01"}), true});
  s.push_back({"17", "日程管理", "ERC", "", Kind::Fixed,
               {{"CHKERC01", "公共日程管理"}},
               {{"CHKERC01", "", true}},
               byName({"CHKERC01"}), true});
  return s;
}

}  // namespace

// The list is built on the first call and not changed afterwards, so the pointers that section and
// findCode return stay valid while the program runs.
const std::vector<Section>& sections() {
  static const std::vector<Section> all = makeSections();
  return all;
}

// Compares the number as text: "05" is found, "5" is not.
const Section* section(std::string_view no) {
  for (const Section& s : sections())
    if (s.no == no) return &s;
  return nullptr;
}

// Searches the codes lists, not the entries. CHKINF00 is therefore found, while a per-object code
// such as CHKPMC12 gives null.
const Code* findCode(std::string_view code) {
  for (const Section& s : sections())
    for (const Code& c : s.codes)
      if (c.code == code) return &c;
  return nullptr;
}

}  // namespace lumora::runtime::access::rightcat
