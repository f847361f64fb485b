// Saves the record form of any engine table in one transaction: the fixed
// columns of the kind, every defined field matched to its definition by the
// name the form posted beside it, the asset's owner and usage note, and an
// application's approval state (its entry node when the applicant asked
// to enter the approval flow).
#include "usertables/entry/pages.h"

#include <optional>
#include <string>

#include "platform/value/vb.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/flows/approval_entry.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/customer_session.h"
#include "runtime/access/new_password.h"
#include "runtime/access/password.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/files/panoramas.h"
#include "runtime/files/upload.h"
#include "runtime/output/field_inputs.h"
#include "usertables/engine_tables.h"
#include "usertables/record_access.h"
#include "platform/value/whole.h"

namespace lumora::usertables::entry {
namespace {

constexpr std::string_view kCustomerExists = "对不起，系统已经存在该客户名，请重新输入。";
constexpr std::string_view kBadAccount =
    "客户账号含有非法字符！合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。";
constexpr std::string_view kNoPassword = "请填写密码";
constexpr std::string_view kNotYours = "对不起，您不能修改该记录。";
constexpr std::string_view kNoEntry = "您的申请已经保存，但您不能够进入系统审批流程，请联系系统管理员。";

struct Save {
  runtime::PageContext& ctx;
  runtime::UpLoadClass& up;
  RecordTable table;
  bool edit;
  std::string in(std::string_view name) const { return up.Form(name).toText(); }
};

// What the panorama fields hold, and held before the save.
struct Panoramas {
  std::vector<std::string> now, before;
};

// Each posted field carries its definition's name, so a definition added,
// dropped or moved since the form was opened cannot receive another's value.
Panoramas writeDefinedFields(Save& s, db::Recordset& record) {
  Panoramas panoramas;
  const db::Recordset defs = fieldDefinitions(s.ctx, s.table.table);
  const long long count = std::min<long long>(s.up.Form("myzdsm").toText().empty() ? 0
                                              : vb::isNumeric(s.up.Form("myzdsm")) ? s.up.Form("myzdsm").toInt64() : 0,
                                              10000);
  for (long long i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    const std::string name = s.in("myzdmc" + n);
    if (name.empty()) continue;
    const db::Row* def = nullptr;
    for (const auto& d : defs)
      if (iequals(d["zdmc"].toText(), "PQ" + name)) def = &d;
    if (def == nullptr || def->operator[]("zdlx").toText() != s.in("myzdlx" + n)) continue;
    const bool panorama = def->operator[]("zdlx").toText() == "环视影像型";
    const std::string column = def->operator[]("zdmc").toText();
    if (panorama && s.edit) panoramas.before.push_back(record[column].toText());
    runtime::storeFieldValue(record, s.up, s.ctx.request, *def, n, 0);
    if (panorama) panoramas.now.push_back(record[column].toText());
  }
  return panoramas;
}

// One entry of the asset's usage log: the system's markup around the typed
// parts, which are encoded, since the form shows the log as markup.
std::string noteEntry(Save& s) {
  auto& ctx = s.ctx;
  const Value user = ctx.session.get("UserName");
  std::string e = "<font color=green>时间：" + vb::formatGeneral(ctx.now()) + "</font><br>记录者：" +
                  html::text(runtime::showusername(ctx, user)) + "[" + html::text(user) + "]<br>";
  const std::string kind = s.in("OwnerType");
  if (kind == "1")
    e += "资产所有者（员工）：<a href='PeopleInforDis.asp?UserName=" + html::attr(url::param(s.in("UserName"))) +
         "' target='_new'>" + html::text(runtime::showusername(ctx, Value(s.in("UserName")))) + "</a><br>";
  else if (kind == "2")
    e += "资产所有者（部门）：" + html::text(runtime::showdepartmentname(ctx, Value(s.in("DepartMentID")))) + "<br>";
  else if (kind == "3")
    e += "资产所有者（资产）：" + html::text(s.in("AssetID")) + "<br>";
  return e + "使用记录：" + html::text(s.in("AssetNotes"));
}

void writeOwner(Save& s, const Value& asset) {
  auto& db = s.ctx.db();
  db::Recordset a = db.openForUpdate("AssetAssignment", "AssetID = ?", {asset});
  if (a.eof()) a.addNew();
  a.set("AssetID", asset);
  const std::string kind = s.in("OwnerType");
  a.set("OwnerType", kind);
  if (kind == "1") a.set("OwnerValue", s.in("UserName"));
  if (kind == "2") a.set("OwnerValue", s.in("DepartMentID"));
  if (kind == "3") a.set("OwnerValue", s.in("AssetID"));
  a.update();
}

bool isAccount(const std::string& name) {
  return !name.empty() && name.size() <= 16 &&
         name.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
             std::string::npos;
}

void checkRights(runtime::PageContext& ctx, const std::string& type, bool edit) {
  if (type.empty()) runtime::endPage();
  if (type == "C" && !runtime::haspower(ctx, Value(edit ? "CHKQAA10" : "CHKQAA01"))) runtime::endPage();
  if (type == "S" && !runtime::haspower(ctx, Value("CHKASS01")) && !runtime::haspower(ctx, Value("CHKASS02")))
    runtime::endPage();
}

}  // namespace

void PQusrnewrowdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (ctx.request.method() != "POST") runtime::endPage();
  runtime::UpLoadClass up(ctx);
  up.SavePath(Value("file/"));
  up.AutoSave(Value(2LL));
  up.UpLoadDo();
  const std::string type = up.Form("TableType").toText();
  const std::string mode = up.Form("addoreditinfo").toText();
  checkRights(ctx, type, mode == "edit");
  const std::optional<RecordTable> table = recordTableOf(ctx, type, up.Form("CurrentUsrID"));
  if (!table) throw VbError(vberr::kInvalidCall, "CurrentUsrID names no table");
  if (table->info && !runtime::haspower(ctx, Value("CHKINF" + std::to_string(table->number)))) runtime::endPage();
  if (mode != "add" && mode != "edit") throw VbError(vberr::kInvalidCall, "addoreditinfo must be add or edit");
  Save s{ctx, up, *table, mode == "edit"};
  auto& db = ctx.db();

  // A customer's password is hashed before the transaction begins, so that
  // no writer of the database waits while its hash waits for a turn; what
  // would refuse the save is told first, with no hash.
  std::optional<std::string> passwordHash;
  if (type == "C") {
    const std::string account = s.in("UserName");
    if (!isAccount(account)) runtime::messageBoxReturn(ctx, 0, kBadAccount);
    if (!s.edit && !db.openForUpdate(table->table, "UserName = ?", {account}).eof())
      runtime::messageBoxReturn(ctx, 0, kCustomerExists);
    const std::string password = s.in("UserPassWord");
    if (!s.edit && password.empty()) runtime::messageBoxReturn(ctx, 0, kNoPassword);
    if (const auto tooLong = runtime::newPasswordRefusal(ctx, password)) runtime::messageBoxReturn(ctx, 0, *tooLong);
    // An empty password on an edit keeps the stored one.
    if (!password.empty()) passwordHash = runtime::postedPasswordHash(ctx, password);
  }

  auto tx = db.begin();
  db::Recordset record;
  if (type == "C") {
    const std::string account = s.in("UserName");
    record = db.openForUpdate(table->table, "UserName = ?", {account});
    if (!s.edit && !record.eof()) runtime::messageBoxReturn(ctx, 0, kCustomerExists);
  } else if (s.edit) {
    const Value key = type == "S" ? up.Form("OAID") : up.Form("UsrID");
    record = db.openForUpdate(table->table, table->key + " = ?",
                              {whole::read(key, whole::kFormKey).value_or(0)});
  } else {
    record = db.openForUpdate(table->table, table->key + " = 0");
  }
  if (s.edit && record.eof())
    throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  // The key alone opens no row: the rule of the list that offers it.
  if (s.edit && ((table->application && !mayChangeApplication(ctx, record.row())) ||
                 (type == "S" && !assetInScope(ctx, record["OAID"]))))
    runtime::messageBoxReturn(ctx, 0, kNotYours);
  if (!s.edit) record.addNew();

  const bool enter = s.in("Workstag") == "1";
  std::optional<long long> node, stageBefore;
  if (table->application) {
    if (s.edit) stageBefore = runtime::waiting::stageOf(record["WorkStag"]);
    record.set("UserName", ctx.session.get("UserName").toText());
    if (enter) node = runtime::entryNode(ctx, Value(table->type == "CAR" ? "-1" : table->type == "MeetingRoom" ? "-2"
                                                                                  : std::to_string(table->number)),
                                        ctx.session.get("UserName"));
    record.set("WorkStag", node.value_or(0));
  }
  if (type == "C") {
    record.set("UserName", s.in("UserName"));
    record.set("TureName", s.in("TureName"));
    record.set("EmailAddress", s.in("EmailAddress"));
    if (passwordHash) record.set("UserPassWord", *passwordHash);
    record.set("AccountState", "1");
  } else if (type == "S") {
    record.set("TagTitle", s.in("TagTitle"));
    record.set("Name", s.in("Name"));
    record.set("AssetNotes", (s.edit ? record["AssetNotes"].toText() : std::string()) + "<br><br>" + noteEntry(s));
  } else if (type == "CAR" || type == "MeetingRoom") {
    runtime::writeApplyTimes(record, s.in("Sdate"), s.in("Edate"));
    record.set("ApplyReason", s.in("ApplyReason"));
    record.set("ApplyDate", ctx.now());
    record.set("Remark", s.in("Remark"));
    if (type == "CAR") {
      record.set("RouteLine", s.in("RouteLine"));
      const std::string persons = vb::trim(s.in("Persons"));
      if (!persons.empty()) record.set("Persons", vb::isNumeric(Value(persons)) ? Value(persons).toInt64() : 0);
    } else {
      const std::string room = vb::trim(s.in("MeetingRoomID"));
      record.set("MeetingRoomID", vb::isNumeric(Value(room)) && !room.empty() ? Value(Value(room).toInt64()) : Value::null());
    }
  }
  const Panoramas panoramas = writeDefinedFields(s, record);
  record.update();
  runtime::listPanoramas(ctx, panoramas.now, panoramas.before);
  if (table->application) runtime::waiting::moveRow(db, table->table, stageBefore, node.value_or(0));
  if (type == "S") writeOwner(s, s.edit ? record["OAID"] : record.newKey());
  tx.commit();
  // A customer's sessions end with the password they signed in with.
  if (type == "C" && !s.in("UserPassWord").empty())
    runtime::endCustomerSessions(ctx, s.in("UserName"), runtime::OwnSession::Stays);

  if (type == "S")
    runtime::msgSessionURL(ctx, 0, s.edit ? "成功更新资产资料！" : "成功新建资产资料！");
  if (type == "C")
    runtime::msgSessionURL(ctx, 0, s.edit ? "成功更新客户资料！" : "成功新建客户资料！");
  std::string script = "<script language=javascript>\r\n";
  if (enter && table->application && !node) script += "alert('" + js::str(kNoEntry) + "')\r\n";
  // A form opened in the work area (a list's modify link) has no opener to
  // reload and no window of its own to close: it goes back to its list.
  const std::string list = "Usr_searchcust.asp?action=dosearch&CurrentUsrID=" +
                           url::param(up.Form("CurrentUsrID").toText()) + "&TableType=" + url::param(type);
  script += "if (parent.creator && !parent.creator.closed) {\r\n"
            "parent.creator.location.reload();\r\nparent.window.close()\r\n"
            "} else {\r\nparent.location.href = '" + js::str(list) + "';\r\n}\r\n</script>\r\n";
  ctx.response.write(script);
  runtime::endPage();
}

}  // namespace lumora::usertables::entry
