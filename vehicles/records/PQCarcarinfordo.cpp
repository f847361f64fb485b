// The vehicle save: the multipart post of the vehicle form, checked before
// anything is written, stored as a new vehicle or as the change of one, with
// its photo; a new vehicle whose plate the register already holds gets the
// duplicate-plate notice.
#include <optional>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/files/upload.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "vehicles/records/pages.h"
#include "vehicles/vehicle_record.h"
#include "platform/value/whole.h"

namespace lumora::vehicles::records {
namespace {

constexpr std::string_view kList = "car/Car_List.asp";

// The notice: the look of the message boxes, with a button back to the form.
void winback(runtime::PageContext& ctx) {
  runtime::guard(ctx, "winback", [&] {
    ctx.response.write(R"HTML(<html>
<head>
<title>系统提示</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
</head>
<body topmargin="2" leftmargin="0" marginwidth="0" marginheight="0">
<div align="center">
<table width="308" border="0" cellspacing="0" cellpadding="0" bgcolor="#336699">
<tr><td width="89" height="2">&nbsp;</td><td width="215" height="20" align="left"><font color="#FFFFFF">Quellin 系统提示</font></td></tr>
</table>
<table width="306" height="100" border="0" cellspacing="1" cellpadding="4" bgcolor="#336699">
<tr bgcolor="#F5F5F5"><td class="main1" width="292" height="53"><p align="left"><br>&nbsp;&nbsp;对不起<br><br>&nbsp;&nbsp;库中存在相同车牌号码的车辆记录，请返回修改。</p></td></tr>
<tr bgcolor="#F5F5F5"><td class="main1" width="292" height="27" align="center"><input type="button" name="Submit2" value="返回" class="buttons02" onclick="window.history.go(-1)"></td></tr>
</table>
<table width="307" border="0" cellspacing="0" cellpadding="0" bgcolor="#6d8e4d">
<tr><td width="119" height="2"></td><td width="206" height="2"></td></tr>
</table>
</div>
<p>&nbsp;</p>
<p>&nbsp;</p>
</body>
</html>
)HTML");
  });
}

// A value the column cannot take ends the save with the standard report;
// nothing is stored.
[[noreturn]] void refuse(std::string_view column) {
  throw VbError(vberr::kTypeMismatch, "The field " + std::string(column) + " holds a value its column cannot take");
}

// The posted field as it is stored; nullopt leaves the column out (an empty
// number or date: a new vehicle keeps it empty, a changed one its value).
std::optional<Value> storedValue(const VehicleColumn& c, const Value& posted) {
  const std::string text = posted.toText();
  // Blanks alone in a number or date count as empty, as the form's check
  // lets them through.
  const std::string trimmed = vb::trim(text);
  switch (c.kind) {
    case ColumnKind::Text:
      if (c.width > 0 && vb::len(text) > c.width) refuse(c.name);
      return Value(text);
    case ColumnKind::Key: {
      if (trimmed.empty()) return Value::null();
      const auto n = whole::read(trimmed, whole::kSigned32);
      if (!n) refuse(c.name);
      return Value(*n);
    }
    case ColumnKind::Number:
      if (trimmed.empty()) return std::nullopt;
      if (!vb::isNumeric(Value(trimmed))) refuse(c.name);
      return Value(Value(trimmed).toDouble());
    case ColumnKind::WholeNumber: {
      if (trimmed.empty()) return std::nullopt;
      const auto n = whole::read(trimmed, whole::kSigned32);
      if (!n) refuse(c.name);
      return Value(*n);
    }
    case ColumnKind::Date: {
      if (trimmed.empty()) return std::nullopt;
      if (!vb::isDate(Value(trimmed))) refuse(c.name);
      return Value(*Date::parse(trimmed));
    }
  }
  return std::nullopt;
}

// The reader's flag of a file over its limit.
constexpr int kTooLarge = 1;

// The photo to store: any non-empty file, as sent (the photo page serves
// what is no picture as a download); none leaves a stored one as it is.
// One larger than the photo page sends is refused, never dropped.
std::optional<Value> postedPhoto(runtime::UpLoadClass& up) {
  if (up.Error() & kTooLarge) refuse("CarPicture");
  const Value data = up.GetData("CarPicture");
  const std::string* bytes = data.kind() == Value::Kind::Bytes ? &data.rawBytes() : data.isText() ? &data.text() : nullptr;
  if (!bytes || bytes->empty()) return std::nullopt;
  return Value::bytes(*bytes);
}

using Columns = std::vector<std::pair<std::string, Value>>;

Columns postedColumns(runtime::UpLoadClass& up) {
  Columns columns;
  for (const VehicleColumn& c : kVehicleColumns)
    if (auto v = storedValue(c, up.Form(c.name))) columns.emplace_back(c.name, std::move(*v));
  if (auto photo = postedPhoto(up)) columns.emplace_back("CarPicture", std::move(*photo));
  return columns;
}

// Adds the vehicle unless its plate is registered; false for a duplicate.
// The test and the insert are one writing transaction, held on the plate,
// so two adds of one plate at once store one vehicle.
bool addVehicle(runtime::PageContext& ctx, const Columns& columns, const Value& plate) {
  db::Connection& db = ctx.db();
  auto tx = db.begin();
  db.holdUntilCommit("OA_Car.CodeNumber", plate.toText());
  if (!db.query("SELECT OAID FROM OA_Car WHERE CodeNumber = ?", {plate}).eof()) return false;
  std::string names, marks;
  std::vector<Value> values;
  for (const auto& [name, value] : columns) {
    names += (names.empty() ? "" : ", ") + name;
    marks += marks.empty() ? "?" : ", ?";
    values.push_back(value);
  }
  db.execute("INSERT INTO OA_Car (" + names + ") VALUES (" + marks + ")", values);
  tx.commit();
  return true;
}

// Changes the vehicle; false when it has gone meanwhile.
bool changeVehicle(runtime::PageContext& ctx, const Columns& columns, long long key) {
  std::string sets;
  std::vector<Value> values;
  for (const auto& [name, value] : columns) {
    sets += (sets.empty() ? "" : ", ") + name + " = ?";
    values.push_back(value);
  }
  values.emplace_back(key);
  return ctx.db().execute("UPDATE OA_Car SET " + sets + " WHERE OAID = ?", values) > 0;
}


}  // namespace

void PQCarcarinfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKCAR01")) runtime::endPage();

  // Anything but the form's multipart post carries no fields: no mode.
  if (toLowerAscii(ctx.request.serverVariable("CONTENT_TYPE")).rfind("multipart/form-data", 0) != 0) runtime::endPage();
  runtime::UpLoadClass up(ctx);
  up.SavePath("file/");
  up.AutoSave(2);  // the photo goes into the row, never onto the disk
  up.MaxSize(Value(static_cast<long long>(kMaxPhotoBytes)));
  up.UpLoadDo();
  const std::string mode = up.Form("AddOrEdit").toText();
  if (mode != "edit" && mode != "add") runtime::endPage();

  std::optional<long long> key;
  if (mode == "edit") {
    const std::string posted = up.Form("OAID").toText();
    // A key that is no number fails as the lookup would; an empty key or a
    // vehicle that has gone is never added again under a new key.
    if (!posted.empty()) {
      key = whole::read(posted, whole::kSigned);
      if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    }
    if (!key || !readVehicle(ctx.db(), *key)) runtime::messageBoxURL(ctx, 1, "该车辆不存在，可能已被删除！", kList);
  }

  const Columns columns = postedColumns(up);
  if (mode == "add") {
    if (!addVehicle(ctx, columns, up.Form("CodeNumber"))) {
      winback(ctx);
      runtime::endPage();
    }
    runtime::messageBoxURL(ctx, 1, "新建车辆信息成功", kList);
  }
  if (!changeVehicle(ctx, columns, *key)) runtime::messageBoxURL(ctx, 1, "该车辆不存在，可能已被删除！", kList);
  runtime::messageBoxURL(ctx, 1, "更新车辆信息成功", kList);
}

}  // namespace lumora::vehicles::records
