// Bills in CS_MaterialVar. Every write runs in one transaction after the
// whole post has been checked; numbers come from the per-kind counter, and
// the finance check holds each material's name while it reads and extends
// the material's running balance and its check order.
#include "materials/bills/bill_store.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "materials/balances.h"
#include "materials/named_counter.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/bill_dates.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::materials::bills {
namespace {

// Moves a bill between the posted form and the rows of CS_MaterialVar. readPostedBill turns the
// request into a PostedBill and refuses bad input by throwing; createBill, correctBill and
// checkBill take that object and write, while loadBill reads a stored bill back. createFromPost
// and checkFromPost join right, reading, writing and result address into one call. An empty
// FinanceMan marks a line as unchecked: correction and check touch only such lines, and the check
// fills the field, which closes the line to both.
[[noreturn]] void typeMismatch() { throw VbError(vberr::kTypeMismatch, "Type mismatch"); }
// Thrown when the lookup of a posted material or store room comes back empty, so the refusal comes
// before an insert is tried.
[[noreturn]] void noSuchRow() {
  throw db::DbError(db::kProviderError, "The INSERT statement conflicted with the FOREIGN KEY constraint.");
}

// A quantity, price or amount as posted: the wire grammar, or nothing when
// the field is empty and `optional`.
std::optional<Decimal> amountOf(const Value& posted, bool optional) {
  const std::string text = posted.toText();
  // Blanks alone count as empty: "  " as a cost price gives nullopt, and as a quantity a type
  // mismatch. Text such as "abc" is refused even where the field is optional.
  if (vb::trim(text).empty()) {
    if (optional) return std::nullopt;
    typeMismatch();
  }
  const std::optional<Decimal> d = Decimal::parse(text);
  if (!d) typeMismatch();
  return d;
}

std::string person(const Value& posted) {
  std::string text = posted.toText();
  // Only the upper limit is tested, so an empty name passes.
  if (vb::len(text) > 50) throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  return text;
}

// A missing amount is stored as NULL and not as zero. In a bill read with Contents only the cost
// price of a filled line can be missing.
Value stored(const std::optional<Decimal>& d) { return d ? d->stored() : Value::null(); }

std::string line(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

// The highest number of the kind's stored bills.
long long highestBill(db::Connection& conn, const BillKind& kind) {
  long long highest = 0;
  for (const db::Row& row :
       conn.query("SELECT DISTINCT OrderCode FROM CS_MaterialVar WHERE OutOrIn = ?", {Value(kind.code)})) {
    // Codes that are no whole number are passed over, and a kind without bills gives 0. Comparing
    // the parsed numbers puts "10" above "9", which a comparison as text would not.
    if (const auto code = whole::read(row["OrderCode"], whole::kFormKey)) highest = std::max(highest, *code);
  }
  return highest;
}

// CSDate and CSDateKey hold the same date as text and as a date value and must be written
// together. The balance, check time and check order are left out here because checkBill fills
// them.
void insertLine(db::Connection& conn, const BillKind& kind, const std::string& orderCode, const PostedBill& bill,
                const PostedLine& l) {
  conn.execute(
      "INSERT INTO CS_MaterialVar (CS_Number, CSDate, CSDateKey, OutOrIn, OrderCode, StoreRoom, Price, CostPrice,"
      " Number, TotalMoney, MaterialMan, HandleMan, OutReason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {l.materialCode, runtime::billDateText(bill.date), bill.date, Value(kind.code), orderCode, bill.storeRoom,
       stored(l.price), stored(l.costPrice), stored(l.number), stored(l.totalMoney), bill.materialMan,
       bill.handleMan, l.outReason});
}

// marks(3) gives "?, ?, ?". Zero gives an empty string, which would make an invalid IN list, so
// checkBill returns before this when it has no keys.
std::string marks(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

}  // namespace

PostedBill readPostedBill(runtime::PageContext& ctx, PostedPart part) {
  const auto& r = ctx.request;
  PostedBill bill;
  for (int n = 1; n <= kBillLines; ++n) {
    // The form counts its lines from 1 and the array from 0, so CS_Number5 lands in lines[4].
    PostedLine& l = bill.lines[n - 1];
    l.materialCode = r[line("CS_Number", n)].toText();
    const Value& key = r[line("CSID", n)];
    // A blank key leaves csid unset, which correctBill takes as a line to be added.
    if (!vb::trim(key.toText()).empty()) {
      const std::optional<long long> csid = whole::read(key, whole::kFormKey);
      if (!csid) typeMismatch();
      l.csid = *csid;
    }
    // The key is already stored at this point, so a line with a key but no material still reaches
    // correctBill and is deleted there. The amounts of a line without material are not read, and
    // bad text in them refuses nothing.
    if (part == PostedPart::Keys || l.materialCode.empty()) continue;
    l.number = amountOf(r[line("Number", n)], false);
    l.price = amountOf(r[line("Price", n)], false);
    l.totalMoney = amountOf(r[line("TotalMoney", n)], false);
    l.costPrice = amountOf(r[line("CostPrice", n)], true);
    l.outReason = r[line("OutReason", n)].toText();
    if (ctx.db().query("SELECT CS_Number FROM CS_Material WHERE CS_Number = ?", {l.materialCode}).eof())
      noSuchRow();
  }
  if (part == PostedPart::Keys) return bill;
  const std::optional<Date> date = runtime::billDateOf(r["year"], r["month"], r["day"]);
  if (!date) typeMismatch();
  bill.date = *date;
  // The room goes into the INT column StoreRoom.
  const std::optional<long long> room = whole::read(r["StoreRoom"], whole::kFormKey32);
  if (!room) typeMismatch();
  bill.storeRoom = *room;
  if (ctx.db().query("SELECT CSID FROM CS_MaterialRoom WHERE CSID = ?", {bill.storeRoom}).eof()) noSuchRow();
  bill.handleMan = person(r["HandleMan"]);
  bill.materialMan = person(r["MaterialMan"]);
  return bill;
}

std::optional<long long> createBill(runtime::PageContext& ctx, const BillKind& kind, const PostedBill& bill) {
  const bool anyLine = std::any_of(bill.lines.begin(), bill.lines.end(),
                                   [](const PostedLine& l) { return !l.materialCode.empty(); });
  // Tested before the transaction begins, so an empty post doesn't use up a number.
  if (!anyLine) return std::nullopt;
  auto& db = ctx.db();
  auto tx = db.begin();
  // The counter's name carries the kind's code, so each kind has its own sequence and a stock-in
  // and a stock-out bill may bear the same number. OrderCode alone therefore doesn't identify a
  // bill; loadBill and the line count in correctBill ask for OutOrIn as well.
  const long long number = nextNumber(db, "bill:" + std::string(kind.code),
                                      [&](db::Connection& c) { return highestBill(c, kind); });
  // The highest number let through is 2147483647; a larger one throws before any line is inserted.
  if (number > std::numeric_limits<std::int32_t>::max()) throw VbError(vberr::kOverflow, "Overflow");
  for (const PostedLine& l : bill.lines)
    if (!l.materialCode.empty()) insertLine(db, kind, std::to_string(number), bill, l);
  tx.commit();
  return number;
}

long long correctBill(runtime::PageContext& ctx, const BillKind& kind, const std::string& orderCode,
                      const PostedBill& bill) {
  if (vb::trim(orderCode).empty()) throw VbError(vberr::kInvalidCall, "Invalid procedure call or argument");
  auto& db = ctx.db();
  auto tx = db.begin();
  long long changed = 0;
  for (const PostedLine& l : bill.lines) {
    if (l.csid) {
      // The key is looked up together with the order code, so a key taken from another bill finds
      // no row and is passed over.
      const db::Recordset row =
          db.query("SELECT OutOrIn, FinanceMan FROM CS_MaterialVar WHERE CSID = ? AND OrderCode = ?",
                   {*l.csid, orderCode});
      if (row.eof()) continue;  // gone, or a line of another bill
      if (row["OutOrIn"].toText() != kind.code)
        throw VbError(vberr::kInvalidCall, "Invalid procedure call or argument");
      if (!vb::trim(row["FinanceMan"].toText()).empty()) continue;  // checked lines stay as they are
      if (l.materialCode.empty()) {
        // The condition on FinanceMan is repeated here and in the update because a check may stamp
        // the line after it was read above. The statement then matches no row and adds nothing to
        // `changed`.
        changed += db.execute("DELETE FROM CS_MaterialVar WHERE CSID = ? AND FinanceMan = ''", {*l.csid});
        continue;
      }
      std::string sql =
          "UPDATE CS_MaterialVar SET CS_Number = ?, CSDate = ?, CSDateKey = ?, OutOrIn = ?, StoreRoom = ?,"
          " Price = ?, Number = ?, TotalMoney = ?, MaterialMan = ?, HandleMan = ?, OutReason = ?";
      std::vector<Value> params{l.materialCode, runtime::billDateText(bill.date), bill.date, Value(kind.code),
                                bill.storeRoom, stored(l.price), stored(l.number), stored(l.totalMoney),
                                bill.materialMan, bill.handleMan, l.outReason};
      // Without a posted cost price the column stays out of the statement and keeps its stored
      // value. The parameters must follow the placeholders: the fixed columns, then the cost price
      // if there is one, then the key.
      if (l.costPrice) {
        sql += ", CostPrice = ?";
        params.push_back(l.costPrice->stored());
      }
      params.emplace_back(*l.csid);
      changed += db.execute(sql + " WHERE CSID = ? AND FinanceMan = ''", params);
    } else if (!l.materialCode.empty()) {
      insertLine(db, kind, orderCode, bill, l);
      ++changed;
    }
  }
  // Counted after all changes but before the commit, so deletions make room for additions. Four
  // stored lines with one deleted and two added make five and pass; four with two added make six,
  // and the throw leaves the transaction uncommitted.
  if (db.scalar("SELECT COUNT(*) FROM CS_MaterialVar WHERE OrderCode = ? AND OutOrIn = ?",
                {orderCode, Value(kind.code)})
          .toInt64() > kBillLines)
    throw VbError(vberr::kSubscript, "Subscript out of range");
  tx.commit();
  return changed;
}

long long checkBill(runtime::PageContext& ctx, const std::string& orderCode, const std::string& accountant,
                    const PostedBill& bill) {
  const std::string checker = vb::trim(accountant);
  // An empty name would leave the lines marked as unchecked although their balances had been
  // written.
  if (checker.empty()) return 0;
  if (vb::len(checker) > 50) throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  std::vector<Value> keys;
  for (const PostedLine& l : bill.lines)
    if (l.csid) keys.emplace_back(*l.csid);
  if (keys.empty()) return 0;
  auto& db = ctx.db();
  // The statement runs twice with the same parameters, the keys first and the order code last, in
  // the order of the placeholders. Lines of other kinds, of other bills or already checked drop
  // out here and are not reported as errors.
  const std::string lines = "SELECT CSID, CS_Number, OutOrIn, Number, TotalMoney FROM CS_MaterialVar"
                            " WHERE CSID IN (" + marks(keys.size()) + ") AND OrderCode = ?"
                            " AND OutOrIn IN ('0', '1') AND FinanceMan = ''";
  std::vector<Value> params = keys;
  params.emplace_back(orderCode);
  auto tx = db.begin();
  // Each material once, in one order, so two checks never wait on each other.
  std::set<std::string> materials;
  // This first read serves only to learn which materials to hold; the amounts come from the second
  // one.
  for (const db::Row& row : db.query(lines, params)) materials.insert(row["CS_Number"].toText());
  for (const std::string& code : materials) holdName(db, "stock:" + code);
  // Read again under the holds: a check that ran meanwhile has stamped its lines.
  std::map<long long, db::Row> open;
  for (const db::Row& row : db.query(lines, params)) open.emplace(row["CSID"].toInt64(), row);
  std::map<std::string, Balance> running;
  long long stamped = 0;
  for (const PostedLine& l : bill.lines) {
    if (!l.csid) continue;
    const auto it = open.find(*l.csid);
    if (it == open.end()) continue;
    const db::Row& row = it->second;
    const std::string code = row["CS_Number"].toText();
    // The stored balance is read once for each material, and later lines of the same material go
    // on from the running one. From 10 pieces worth 100 at place 4, a stock-in of 5 for 50 gives
    // 15, 150 and place 5; a stock-out of 3 for 36 after it gives 12, 114 and place 6.
    auto at = running.find(code);
    if (at == running.end()) at = running.emplace(code, newestBalance(db, code).value_or(Balance{})).first;
    Balance& b = at->second;
    const Decimal number = Decimal::readOrZero(row["Number"]), money = Decimal::readOrZero(row["TotalMoney"]);
    // A stock-out carries its out amount, not its cost, and may go below zero.
    if (row["OutOrIn"].toText() == "1") {
      b.number += number;
      b.money += money;
    } else {
      b.number -= number;
      b.money -= money;
    }
    // The line takes the next place in its material's chain: two checks in
    // one second keep the order in which they were made.
    ++b.seq;
    stamped += db.execute(
        "UPDATE CS_MaterialVar SET SpareNumber = ?, SpareMoney = ?, FinanceMan = ?, HSDate = ?, CheckSeq = ?"
        " WHERE CSID = ? AND FinanceMan = ''",
        {b.number.stored(), b.money.stored(), checker, ctx.now(), b.seq, row["CSID"]});
    // A key posted twice is handled once. Without the erase the second pass would move the running
    // balance again while its update matched no row, and the material's next line would continue
    // from a wrong figure.
    open.erase(it);
  }
  tx.commit();
  return stamped;
}

std::string checkFromPost(runtime::PageContext& ctx) {
  if (!runtime::haspower(ctx, "CHKFIN05")) runtime::endPage();
  // Only the keys are taken from the post; checkBill reads quantities and amounts from the stored
  // rows, so edited amounts in the form have no effect on the check.
  const PostedBill bill = readPostedBill(ctx, PostedPart::Keys);
  return checkBill(ctx, ctx.request["OrderCode"].toText(), ctx.request["financeman"].toText(), bill) > 0
             ? checkedAddress()
             : nothingDoneAddress();
}

std::string createFromPost(runtime::PageContext& ctx) {
  const std::string target = ctx.request["Target"].toText();
  // Any Target other than "in" is tested against the stock-out right first; the next line then
  // refuses whatever is neither word.
  if (!runtime::haspower(ctx, target == "in" ? "CHKFIN01" : "CHKFIN02")) runtime::endPage();
  if (target != "in" && target != "out") throw VbError(vberr::kInvalidCall, "Invalid procedure call or argument");
  const PostedBill bill = readPostedBill(ctx, PostedPart::Contents);
  // The result is dereferenced without a test, which relies on the check above having let only
  // "in" and "out" through.
  const BillKind kind = *kindOfWord(target);
  const std::optional<long long> number = createBill(ctx, kind, bill);
  return number ? createdAddress(kind, *number) : nothingDoneAddress();
}

std::string createdAddress(const BillKind& kind, long long number) {
  const bool in = kind.code == kStockIn.code;
  return std::string("MessageBox.asp?source=") + (in ? "materialinput" : "materialoutput") +
         "&OrderCode=" + std::to_string(number) + "&msg=" +
         url::param(in ? "物资入库操作成功完成，点击确定继续进行物资入库操作。"
                       : "物资出库操作成功完成，点击确定继续进行物资出库操作。");
}

std::string correctedAddress(const BillKind& kind, const std::string& orderCode) {
  // The order code is text given by the caller and has to be encoded for the address; the number
  // in createdAddress consists of digits and needs no encoding.
  return std::string("MessageBox.asp?source=") + (kind.code == kStockIn.code ? "materialinput" : "materialoutput") +
         "&OrderCode=" + url::param(orderCode) + "&msg=" + url::param("物资更新操作成功完成。");
}

std::string checkedAddress() {
  return "MessageBox.asp?source=WZHS&msg=" + url::param("物资审核操作成功完成，点击确定继续进行物资审核。");
}

std::string nothingDoneAddress() {
  return "MessageBox.asp?msg=" + url::param("对不起，没有可以保存或审核的单据内容。");
}

LoadedBill loadBill(runtime::PageContext& ctx, const BillKind& kind, const Value& orderCode) {
  LoadedBill bill;
  const db::Recordset rs = ctx.db().query(
      "SELECT v.CSID, v.CS_Number, v.Number, v.Price, v.CostPrice, v.TotalMoney, v.OutReason, v.StoreRoom,"
      " v.DestRoom, v.HandleMan, v.MaterialMan, v.FinanceMan, v.CSDate, m.CSName, m.CSStandard, m.CSModel,"
      " m.Unit, m.MoneyUnit"
      " FROM CS_MaterialVar v LEFT JOIN CS_Material m ON m.CS_Number = v.CS_Number"
      " WHERE v.OrderCode = ? AND v.OutOrIn = ? ORDER BY v.CSID",
      {orderCode, Value(kind.code)});
  // Refused before any line is copied, so a LoadedBill never holds more than kBillLines lines.
  if (rs.recordCount() > kBillLines) throw VbError(vberr::kSubscript, "Subscript out of range");
  for (const db::Row& row : rs) {
    // The header fields are repeated in every row of the bill; the query's order by CSID makes the
    // row with the lowest key supply them.
    if (bill.lines.empty()) {
      bill.storeRoom = row["StoreRoom"];
      bill.destRoom = row["DestRoom"];
      bill.handleMan = row["HandleMan"];
      bill.materialMan = row["MaterialMan"];
      bill.financeMan = row["FinanceMan"];
      bill.csDate = row["CSDate"];
    }
    bill.lines.push_back({row["CSID"], row["CS_Number"], row["Number"], row["Price"], row["CostPrice"],
                          row["TotalMoney"], row["OutReason"], row["CSName"], row["CSStandard"], row["CSModel"],
                          row["Unit"], row["MoneyUnit"]});
    bill.total += Decimal::readOrZero(row["TotalMoney"]);
  }
  return bill;
}

}  // namespace lumora::materials::bills
