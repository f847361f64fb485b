// The approval entry: the condition parser, the applicant's positions and
// the walk over the process graph, read in one query per process.
#include "runtime/flows/approval_entry.h"

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "platform/value/vb.h"
#include "runtime/flows/approval_nodes.h"
#include "platform/value/whole.h"

namespace lumora::runtime::flows {
namespace {

// The builder writes its terms between blanks; brackets and operators are
// also split off where a hand-edited condition leaves the blanks out.
std::vector<std::string> tokens(std::string_view s) {
  // Letter case is dropped here, and blanks only separate: "(ZQID<>12)" and "( zqid <> 12 )" both
  // become "(", "zqid", "<>", "12", ")".
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '(' || c == ')' || c == '=') {
      out.emplace_back(1, c);
      ++i;
    } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '>') {
      out.emplace_back("<>");
      i += 2;
    } else {
      std::size_t j = i;
      while (j < s.size() && std::string_view(" \t\r\n()=<").find(s[j]) == std::string_view::npos) ++j;
      out.push_back(toLowerAscii(s.substr(i, j - i)));
      i = j;
    }
  }
  return out;
}

// or-expression := and-expression { "or" and-expression }
// and-expression := term { "and" term }
// term := "(" or-expression ")" | ("zqid" | "department") ("=" | "<>") number
class Parser {
 public:
  // The position is kept by reference, so it has to outlive the parser; entryConditionHolds builds
  // the parser and uses it up in one expression.
  Parser(std::vector<std::string> t, const HeldPosition& p) : t_(std::move(t)), p_(p) {}
  std::optional<bool> parse() {
    const std::optional<bool> v = orExpr(0);
    // Tokens left over make the whole condition unreadable: "zqid = 12 )" reads a good comparison,
    // stops at the bracket and yields nullopt.
    if (!v || pos_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  // Bounds the recursion a stored text can cause: 64 nested brackets are still read, a 65th makes
  // the condition unreadable.
  static constexpr int kMaxDepth = 64;
  bool at(std::string_view w) const { return pos_ < t_.size() && t_[pos_] == w; }
  // "and" binds tighter than "or", since each operand here is a whole and-expression: "zqid = 1 or
  // zqid = 2 and department = 5" holds for position 1 in any department, for position 2 only in
  // department 5.
  std::optional<bool> orExpr(int depth) {
    std::optional<bool> v = andExpr(depth);
    while (v && at("or")) {
      ++pos_;
      // The right side is read even when the left already decides the result, so that its tokens
      // are consumed and a mistake in it still voids the condition.
      const std::optional<bool> r = andExpr(depth);
      if (!r) return std::nullopt;
      v = *v || *r;
    }
    return v;
  }
  std::optional<bool> andExpr(int depth) {
    std::optional<bool> v = term(depth);
    while (v && at("and")) {
      ++pos_;
      const std::optional<bool> r = term(depth);
      if (!r) return std::nullopt;
      v = *v && *r;
    }
    return v;
  }
  std::optional<bool> term(int depth) {
    if (depth > kMaxDepth || pos_ >= t_.size()) return std::nullopt;
    if (at("(")) {
      ++pos_;
      const std::optional<bool> v = orExpr(depth + 1);
      if (!v || !at(")")) return std::nullopt;
      ++pos_;
      return v;
    }
    // A comparison takes exactly three tokens; this check has to precede the three references into
    // the token list below.
    if (pos_ + 3 > t_.size()) return std::nullopt;
    const std::string& word = t_[pos_];
    const std::string& op = t_[pos_ + 1];
    const std::string& key = t_[pos_ + 2];
    const std::optional<long long> value = whole::read(key, whole::kKey);
    if ((word != "zqid" && word != "department") || (op != "=" && op != "<>") || !value) return std::nullopt;
    pos_ += 3;
    const long long have = word == "zqid" ? p_.zqid : p_.department;
    return op == "=" ? have == *value : have != *value;
  }

  std::vector<std::string> t_;
  const HeldPosition& p_;
  std::size_t pos_ = 0;
};

struct Node {
  // agree and notAgree hold the numbers of the nodes the walk goes back to; 0 stands for none.
  long long number = 0, agree = 0, notAgree = 0;
  bool final = false, start = false;
  std::string condition;
};

// Good for one run, since visited_ is never cleared. Every number in order_ is a key of nodes_, so
// the indexing by it in run does not insert empty nodes.
class EntrySearch {
 public:
  EntrySearch(std::map<long long, Node> nodes, std::vector<long long> order, std::vector<HeldPosition> held)
      : nodes_(std::move(nodes)), order_(std::move(order)), held_(std::move(held)) {}

  std::optional<long long> run() {
    for (const long long n : order_)
      if (nodes_[n].final && fits(n)) return n;
    // The walks share visited_: a node that did not fit when reached from one final node would not
    // fit from the next one either, so it is not walked again.
    for (const long long n : order_)
      if (nodes_[n].final)
        if (const auto found = walk(n, 0)) return found;
    for (const long long n : order_)
      if (nodes_[n].start && fits(n)) return n;
    return std::nullopt;
  }

 private:
  static constexpr int kMaxDepth = 1000;
  bool fits(long long n) {
    const std::string& c = nodes_[n].condition;
    // One position has to meet the whole condition: "zqid = 12 and department = 3" is not met by
    // holding 12 in department 4 together with 9 in department 3.
    for (const HeldPosition& p : held_)
      if (entryConditionHolds(c, p)) return true;
    return false;
  }
  std::optional<long long> walk(long long n, int depth) {
    // The node is marked before its branches are followed, which is what stops a loop in the
    // graph.
    if (n == 0 || depth > kMaxDepth || !visited_.insert(n).second) return std::nullopt;
    const auto it = nodes_.find(n);
    if (it == nodes_.end()) return std::nullopt;  // a predecessor that was deleted
    if (fits(n)) return n;
    // Depth first: from a node with notAgree 2 and agree 1, node 2 and all that lies behind it are
    // tried before node 1.
    if (const auto found = walk(it->second.notAgree, depth + 1)) return found;
    return walk(it->second.agree, depth + 1);
  }

  std::map<long long, Node> nodes_;
  std::vector<long long> order_;
  std::vector<HeldPosition> held_;
  std::set<long long> visited_;
};

}  // namespace

bool entryConditionHolds(std::string_view condition, const HeldPosition& position) {
  std::vector<std::string> t = tokens(condition);
  if (t.empty()) return false;
  // An unreadable condition and one that is simply not met both end as false here.
  return Parser(std::move(t), position).parse().value_or(false);
}

std::vector<HeldPosition> heldPositions(PageContext& ctx, const Value& account) {
  const db::Recordset user =
      ctx.db().query("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {account.toText()});
  if (user.eof()) return {};
  std::vector<HeldPosition> items;
  std::string keys;
  std::vector<Value> params;
  for (const std::string& item : vb::split(user["Duty"].toText(), ",")) {
    const std::vector<std::string> parts = vb::split(item, "*");
    // An item without a department, or with a key that is no whole number, is passed over; the
    // other items still count.
    if (parts.size() < 2) continue;
    const auto zqid = whole::read(parts[0], whole::kFormKey), department = whole::read(parts[1], whole::kFormKey);
    if (!zqid || !department) continue;
    items.push_back({*zqid, *department});
    // One placeholder for each bound key, so keys and params must grow together; three items give
    // "?, ?, ?".
    keys += keys.empty() ? "?" : ", ?";
    params.emplace_back(*zqid);
  }
  // With no items the query below would hold an empty IN list, which is not valid SQL.
  if (items.empty()) return {};
  std::set<std::pair<long long, long long>> existing;
  // The query selects by key alone and may bring the same key in other departments; the pair is
  // compared afterwards, so "12*3" is dropped when only 12 in department 4 exists.
  for (const auto& r : ctx.db().query(
           "SELECT ZQID, Department FROM ZQ_DutyPower WHERE ZQID IN (" + keys + ")", params))
    existing.emplace(r["ZQID"].toInt64(), r["Department"].toInt64());
  std::vector<HeldPosition> held;
  for (const HeldPosition& p : items)
    if (existing.count({p.zqid, p.department})) held.push_back(p);
  return held;
}

std::optional<long long> entryNode(PageContext& ctx, const Value& table, const Value& account) {
  const Value process = getoaid(ctx, table);
  std::map<long long, Node> nodes;
  std::vector<long long> order;
  for (const auto& r : ctx.db().query(
           "SELECT NodeNumber, AgreeNode, NotAgreeNode, AgreeFinished, DisAgreeFinished, EnterCondition"
           " FROM OA_ProcessNode WHERE CheckProcessID = ? ORDER BY NodeNumber",
           {process.toInt64()})) {
    Node n;
    n.number = r["NodeNumber"].toInt64();
    // A Null predecessor is read as 0, so it counts as none both for the start test and in the
    // walk.
    n.agree = r["AgreeNode"].isNull() ? 0 : r["AgreeNode"].toInt64();
    n.notAgree = r["NotAgreeNode"].isNull() ? 0 : r["NotAgreeNode"].toInt64();
    n.final = r["AgreeFinished"].toText() == "1" && r["DisAgreeFinished"].toText() == "1";
    n.start = n.agree == 0 && n.notAgree == 0;
    n.condition = r["EnterCondition"].toText();
    // A node number stored twice is kept once, with the row that came first; order_ takes the
    // number only then and so stays free of duplicates.
    if (nodes.emplace(n.number, n).second) order.push_back(n.number);
  }
  if (nodes.empty()) return std::nullopt;
  return EntrySearch(std::move(nodes), std::move(order), heldPositions(ctx, account)).run();
}

}  // namespace lumora::runtime::flows
