// The rights editor's sections: code rows, hidden boxes, the information
// tables and the two per-object trees, written or only gathered.
#include "core/positions/rights_form.h"

#include "runtime/access/funlist.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/rights.h"
#include "runtime/access/scope.h"
#include "runtime/output/trees.h"

#include <map>
#include <optional>
#include <vector>
#include "platform/value/whole.h"

namespace lumora::core::positions {

namespace rightcat = runtime::rightcat;
using rightcat::Kind;
using rightcat::Offer;

// One per-object tree: its rows, the element stem of its lines and its
// boxes (prefix, value, label).
struct RightsForm::Tree {
  // wholeSql gives every row with its ParentID, in the order each parent's
  // children are drawn: the tree is read in one statement.
  std::string_view table, rootsSql, wholeSql, nameColumn, routine, branchRoutine, stem;
  // Finds the name of one root by its key. Only roots taken from an author list need it, since the
  // rows of rootsSql bring their names along.
  Value (*nameOf)(runtime::PageContext&, const Value&);
  // One right that can be given on a node. The prefix and the node's key together are both the
  // element name and the right code, so CHKDOC and key 12 give CHKDOC12; family becomes the value
  // of the box.
  struct BoxKind {
    std::string_view prefix, family, label;
  };
  // Drawn in this order on each node. Holding one of these codes on a root is enough to have that
  // root drawn.
  std::vector<BoxKind> boxes;
};

namespace {

constexpr std::string_view kIndentCell = "\t\t\t\t<td width=\"50\">&nbsp;</td>\r\n";
constexpr std::string_view kBoxCell = "\t\t\t\t<td width=\"1\" align=\"right\" >";

// Top plans are listed by ascending key, but the plans below them with the highest key first,
// because the two statements sort in opposite directions.
const RightsForm::Tree kPlanTree{
    "OA_Work_Plan",
    "SELECT ZQID, Name FROM OA_Work_Plan WHERE ParentID = 0 ORDER BY ZQID",
    "SELECT ZQID, Name, ParentID FROM OA_Work_Plan ORDER BY ZQID DESC",
    "Name", "pmcumentfolder", "treepmcfolder", "Out", runtime::showprojectname,
    {{"CHKPMC", "PMC", "计划项目维护"}, {"CHKPMS", "PMS", "查阅"}}};

// The folder lines' ids carry a "D", so that a folder and a plan with one
// key each keep their own fold.
const RightsForm::Tree kFolderTree{
    "ZQ_Catalog",
    "SELECT ZQID, CatName FROM ZQ_Catalog WHERE ParentID = 0 ORDER BY OrderNumber, ZQID",
    "SELECT ZQID, CatName, ParentID FROM ZQ_Catalog ORDER BY CreateDate DESC, ZQID DESC",
    "CatName", "documentfolder", "treedocfolder", "OutD", runtime::showcatlogname,
    {{"CHKDOC", "DOC", "目录维护"}, {"CHKDOP", "DOP", "发布"}, {"CHKDOS", "DOS", "查阅"}}};

// The header boxes of the per-object boxes and their labels.
constexpr std::string_view kObjectHeaders[][2] = {
    {"PMC", "允许管理所有工作计划"},   {"PMS", "允许在所有工作计划内查询报告"},
    {"DOC", "允许在所有文档目录管理"}, {"DOP", "允许在所有文档目录内发布文档"},
    {"DOS", "允许在所有文档目录内查询文档"}};

// A family that is not in the table gives an empty label.
std::string_view headerLabel(std::string_view family) {
  for (const auto& h : kObjectHeaders)
    if (h[0] == family) return h[1];
  return {};
}

// The keys of an author list "*3*7", leading and trailing "*" dropped.
std::vector<std::string> authorKeys(const std::string& list) {
  return runtime::funlist::codes(list);
}

// The parent chains of up to this many nodes are read in one statement.
constexpr std::size_t kChainBatch = 500;

}  // namespace

// The tree read in one go and indexed by parent. byParent points into rows, so rows has to be
// filled first and must not be reassigned or outlived while the index is in use.
struct RightsForm::Branches {
  db::Recordset rows;
  std::map<long long, std::vector<const db::Row*>> byParent;
};

// loaded is the code list whose boxes come out checked. With Drawing::Silent the same section code
// runs without writing, so that offered_ ends up holding what the editor could have changed;
// mergeCodes needs such a set.
RightsForm::RightsForm(runtime::PageContext& ctx, std::string loaded, Drawing drawing)
    : ctx_(ctx), loaded_(std::move(loaded)), drawing_(drawing) {}

// Callers build their text even when it is dropped here. That matters, because box() records names
// in offered_ while making the text; skipping the calls in Silent mode would lose them.
void RightsForm::out(std::string_view text) {
  if (drawing_ == Drawing::Write) ctx_.response.write(text);
}

// A code is tested once per request; later tests give the same answer.
bool RightsForm::has(std::string_view code) {
  auto it = rights_.find(code);
  if (it == rights_.end()) it = rights_.emplace(std::string(code), runtime::haspower(ctx_, Value(std::string(code)))).first;
  return it->second;
}

// The comparison is exact and case-sensitive, and a session value that is not text counts as
// another user.
bool RightsForm::isSa() const {
  const Value user = ctx_.session.get("UserName");
  return user.isText() && user.text() == "sa";
}

// The module code followed by "*", searched as plain text.
bool RightsForm::moduleOn(std::string_view module) const {
  // An empty module name means the section or code belongs to no module and is on everywhere.
  return module.empty() || runtime::funlist::contains(ctx_.sys.SystemModels.toText(), module);
}

// The offer is tested before the module, so a code the editor may not give is Hidden even when its
// module is off. None means offered but switched off: no box is made at all. Neither state reaches
// offered_, which is why mergeCodes keeps such a code if it was stored.
RightsForm::Shown RightsForm::shown(const Code& code) {
  const bool offered = code.offer == Offer::Everyone ||
                       (code.offer == Offer::HrAll && has("CHKHRS03")) ||
                       (code.offer == Offer::SysAdmin && has("CHKHRS01"));
  if (!offered) return Shown::Hidden;
  return moduleOn(code.module) ? Shown::Visible : Shown::None;
}

// Only a visible box enters offered_. A hidden one still carries its checked state in the form,
// but leaving it out of a post cannot take the right away. nextId_ counts on across the sections,
// which keeps the element ids distinct.
std::string RightsForm::box(std::string_view name, std::string_view family, bool hidden) {
  if (!hidden) offered_.emplace(name);
  std::string b = "<input type=\"checkbox\" name=\"" + html::attr(name) + "\" value=\"" +
                  std::string(family) + "\" ";
  if (hidden) b += "style=\"display:none\" ";
  if (runtime::funlist::contains(loaded_, name)) b += " checked ";
  b += "ID=\"Checkbox" + std::to_string(nextId_++) + "\">";
  return b;
}

// A header box is named after its family, for instance MENUCHECKPMC, and hands that name to
// menuclick. It stands for no right code, so it is not recorded in offered_.
std::string RightsForm::headerBox(std::string_view family) {
  const std::string name = "MENUCHECK" + std::string(family);
  return "<input type=\"checkbox\" name=\"" + name + "\" value=\"" + std::string(family) +
         "\" onclick=\"menuclick('" + name + "')\" ID=\"Checkbox" + std::to_string(nextId_++) + "\">";
}

void RightsForm::headerRow(const Section& s, bool withBox, bool tall) {
  out("\t\t\t<tr bgcolor=\"#f2f8ff\">\r\n");
  out("\t\t\t\t<td width=\"100\" >" + (withBox ? headerBox(s.family) : std::string("&nbsp;")) + "</td>\r\n");
  out(std::string("\t\t\t\t<td width=\"100%\" colspan=\"4\"") + (tall ? " height=23" : "") +
      ">&nbsp;<b><font color= \"#ff6000\">" + std::string(s.title) + "</b></td>\r\n");
  out("\t\t\t</tr>\r\n");
}

// A visible half needs a code that findCode knows, because the result is used without a test. The
// empty code is passed only with visible set to false.
std::string RightsForm::half(const Section& s, std::string_view code, bool visible) {
  if (!visible) return std::string(kBoxCell) + "</td>\r\n\t\t\t\t<td width=\"50%\">&nbsp;</td>\r\n";
  const Code* c = rightcat::findCode(code);
  return std::string(kBoxCell) + box(code, s.family) + "</td>\r\n\t\t\t\t<td width=\"50%\"><nobr>" +
         std::string(c->label) + "</td>\r\n";
}

// The section's code rows. A code the editor is not offered leaves its
// half empty and goes into `hidden` as a hidden box; a row with nothing to
// show is left out, and a section left without rows gets one empty row.
void RightsForm::codeRows(const Section& s, std::string& hidden) {
  bool wrote = false;
  for (const rightcat::Row& row : s.rows) {
    Shown state[2] = {Shown::None, Shown::None};
    const std::string_view codes[2] = {row.left, row.right};
    for (int i = 0; i < 2; ++i) {
      // An absent half stays None, so it is drawn blank and leaves no hidden box.
      if (codes[i].empty()) continue;
      state[i] = shown(*rightcat::findCode(codes[i]));
      // Collected before the row can be skipped below, so the hidden box survives even when its
      // row is left out.
      if (state[i] == Shown::Hidden) hidden += box(codes[i], s.family, true) + "\r\n";
    }
    if (state[0] != Shown::Visible && state[1] != Shown::Visible) continue;
    wrote = true;
    out("\t\t\t<tr >\r\n");
    out(kIndentCell);
    // A wide row is drawn from its left code alone, with the hint under the label when there is
    // one; without a hint the label is kept on one line.
    if (row.wide) {
      const Code* c = rightcat::findCode(row.left);
      std::string label = std::string(c->label);
      if (!c->hint.empty())
        label += "<br>&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"#808080\">" + std::string(c->hint) + "</font>";
      else
        label = "<nobr>" + label;
      out(std::string(kBoxCell) + box(row.left, s.family) + "</td>\r\n\t\t\t\t<td colspan=3>" + label +
          "</td>\r\n");
    } else {
      out(half(s, row.left, state[0] == Shown::Visible));
      out(half(s, row.right, state[1] == Shown::Visible));
    }
    out("\t\t\t</tr>\r\n");
  }
  if (!wrote) out("\t\t\t<tr >\r\n" + std::string(kIndentCell) + "\t\t\t\t<td colspan=4>&nbsp;</td>\r\n\t\t\t</tr>\r\n");
}

// codeRows writes the visible rows at once and only gathers the hidden boxes, which then follow
// the last row instead of landing between the cells of one.
void RightsForm::drawFixed(const Section& s) {
  headerRow(s, true, false);
  out("\t\t\t<tbody id=\"M" + std::string(s.family) + "\" >\r\n");
  std::string hidden;
  codeRows(s, hidden);
  out(hidden);
  out("\t\t\t</tbody>\r\n");
}

// Besides the catalogue's own rows, each information table gets a code made at run time from
// kInfoTablePrefix and its UsrID, so a new table needs no new catalogue entry.
void RightsForm::drawInfoTables(const Section& s) {
  std::vector<std::pair<std::string, Value>> tables;
  for (const auto& row : ctx_.db().query(
           "SELECT UsrID, Name FROM Usr_Table WHERE TableType = 'I' ORDER BY UsrID"))
    tables.emplace_back(std::string(rightcat::kInfoTablePrefix) + row["UsrID"].toText(), row["Name"]);
  // Without CHKHRS03 there is no heading and no row. The codes go out as hidden boxes only, and so
  // stay out of offered_.
  if (!has("CHKHRS03")) {
    out(box("CHKINF00", s.family, true) + "\r\n");
    for (const auto& [code, name] : tables) out(box(code, s.family, true) + "\r\n");
    return;
  }
  headerRow(s, true, false);
  out("\t\t\t<tbody id=\"M" + std::string(s.family) + "\" >\r\n");
  std::string hidden;
  codeRows(s, hidden);
  int count = 0;
  for (const auto& [code, name] : tables) {
    // Two tables share a row: odd counts open it and even counts close it. With three tables the
    // third opens a second row, which the line after the loop fills with a blank half and closes.
    if (++count % 2 == 1) out("\t\t\t<tr >\r\n" + std::string(kIndentCell));
    out(std::string(kBoxCell) + box(code, s.family) + "</td>\r\n\t\t\t\t<td width=\"50%\"><nobr>[" +
        html::text(name) + "]维护</td>\r\n");
    if (count % 2 == 0) out("\t\t\t</tr>\r\n");
  }
  if (count % 2 == 1) out(half(s, "", false) + "\t\t\t</tr>\r\n");
  out("\t\t\t</tbody>\r\n");
}

void RightsForm::drawPlans(const Section& s) {
  runtime::KeyWalk walk;
  runtime::selectpmcparent(ctx_, walk);
  // The section opens for "sa", for a holder of CHKPMM07, or when selectpmcparent left at least
  // one key in the author list. The same walk later supplies the roots of the tree.
  if (!isSa() && !has("CHKPMM07") && walk.TopKeyList.empty()) return;
  headerRow(s, true, true);
  std::string hidden;
  codeRows(s, hidden);
  out("\t\t\t<tr >\r\n" + std::string(kIndentCell));
  for (std::string_view family : {"PMC", "PMS"})
    out(std::string(kBoxCell) + headerBox(family) + "</td>\r\n\t\t\t\t<td width=\"50%\"><nobr>" +
        std::string(headerLabel(family)) + "</td>\r\n");
  out("\t\t\t</tr>\r\n");
  out("\t\t\t<tbody id=\"MPMPS\" >\r\n\t\t\t<tr >\r\n" + std::string(kIndentCell) +
      "\t\t\t\t<td width=\"1\" align=\"right\" colspan=4>\r\n");
  drawTree(kPlanTree, walk);
  out("\t\t\t\t</td>\r\n\t\t\t</tr>\r\n\t\t\t</tbody>\r\n");
}

void RightsForm::drawFolders(const Section& s) {
  runtime::KeyWalk walk;
  runtime::selectdocparent(ctx_, walk);
  // Holding CHKDOO01 alone does not open the section.
  if (!isSa() && walk.TopKeyList.empty()) return;
  headerRow(s, false, true);
  std::string hidden;
  codeRows(s, hidden);
  // Three families have to fit two halves a row, so DOC stands alone beside a blank half and DOP
  // and DOS share the next row.
  out("\t\t\t<tr >\r\n" + std::string(kIndentCell) + std::string(kBoxCell) + headerBox("DOC") +
      "</td>\r\n\t\t\t\t<td width=\"50%\"><nobr>" + std::string(headerLabel("DOC")) + "</td>\r\n" +
      half(s, "", false) + "\t\t\t</tr>\r\n");
  out("\t\t\t<tr >\r\n" + std::string(kIndentCell));
  for (std::string_view family : {"DOP", "DOS"})
    out(std::string(kBoxCell) + headerBox(family) + "</td>\r\n\t\t\t\t<td width=\"50%\"><nobr>" +
        std::string(headerLabel(family)) + "</td>\r\n");
  out("\t\t\t</tr>\r\n");
  out("\t\t\t<tbody id=\"MDOPS\" >\r\n\t\t\t<tr >\r\n" + std::string(kIndentCell) +
      "\t\t\t\t<td width=\"1\" align=\"right\" colspan=4>\r\n");
  drawTree(kFolderTree, walk);
  out("\t\t\t\t</td>\r\n\t\t\t</tr>\r\n\t\t\t</tbody>\r\n");
}

// Each box is recorded as offered, whether or not the editor holds that code on this very node:
// being drawn below a held root is what counts. The key goes into the markup unescaped, so it has
// to be a plain number.
std::string RightsForm::objectBoxes(const Tree& tree, const std::string& key) {
  std::string b;
  for (const Tree::BoxKind& k : tree.boxes) {
    const std::string name = std::string(k.prefix) + key;
    offered_.insert(name);
    b += "<input type=\"checkbox\" name=\"" + name + "\"" +
         (runtime::funlist::contains(loaded_, name) ? " checked" : "") + " value=\"" +
         std::string(k.family) + "\">" + std::string(k.label) + "\r\n";
  }
  return b;
}

// The roots: for "sa" and holders of CHKHRS03 the top records, for anyone
// else the records of the author list; each only when the editor holds one
// of its codes. Everything below a root is drawn.
void RightsForm::drawTree(const Tree& tree, const runtime::KeyWalk& walk) {
  if (drawing_ == Drawing::Silent) {
    // Nothing is written: only which roots are drawn matters, and the
    // nodes below them are found from the codes a save asks about.
    PendingTree pending{&tree, isSa() || has("CHKHRS03"), {}};
    // From the tops no roots are gathered here; offerNodes tests each top node when a chain
    // reaches it. Keys from the author list are settled now, under the same two conditions the
    // written tree applies: a whole number, and one of its codes held.
    if (!pending.fromTops)
      for (const std::string& key : authorKeys(walk.TopKeyList))
        if (whole::is(key, whole::kExactKey) && heldNode(tree, key)) pending.roots.insert(key);
    pendingTrees_.push_back(std::move(pending));
    return;
  }
  out("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=100% >\r\n<tr >\r\n"
      "<TD width=100% align=left nowrap>\r\n"
      "<font style=\"font-family: 宋体,arial,helvetica; font-size: 12\">\r\n");
  runtime::guard(ctx_, tree.routine, [&] {
    struct Root {
      std::string key;
      long long id;
      Value name;
    };
    std::vector<Root> roots;
    if (isSa() || has("CHKHRS03")) {
      for (const auto& row : ctx_.db().query(tree.rootsSql))
        roots.push_back({row["ZQID"].toText(), row["ZQID"].toInt64(), row[tree.nameColumn]});
    } else {
      // Keys of codes that are no number name no record.
      for (const std::string& key : authorKeys(walk.TopKeyList))
        if (const auto id = whole::read(key, whole::kExactKey)) roots.push_back({key, *id, tree.nameOf(ctx_, Value(*id))});
    }
    Branches branches;
    if (!roots.empty()) {
      branches.rows = ctx_.db().query(tree.wholeSql);
      // A row whose ParentID is null hangs under no node, so it is never drawn as a child.
      for (const db::Row& row : branches.rows)
        if (!row["ParentID"].isNull()) branches.byParent[row["ParentID"].toInt64()].push_back(&row);
    }
    for (const auto& [key, rootId, name] : roots) {
      bool held = false;
      for (const Tree::BoxKind& k : tree.boxes) held = held || has(std::string(k.prefix) + key);
      // A root without a held code is skipped together with everything below it, even if the
      // editor holds a code on one of the lower nodes.
      if (!held) continue;
      const std::string id = std::string(tree.stem) + key;
      out("<img align=middle src='images/tree_OFolder.gif' id=" + id +
          "i style='CURSOR: hand' class=Outline>&nbsp;\r\n");
      out(objectBoxes(tree, key));
      out("<A class=Outline id=" + id + "t style='cursor:hand;' title='" + html::attr(name) + "'>" +
          html::text(name) + "</a>&nbsp;\r\n");
      out("</nobr><br> <div id=" + id + "s style='DISPLAY: '>\r\n");
      // Each root gets its own walk. If one listed root lies below another, its subtree is
      // therefore drawn under both, while within one root a node appears once.
      runtime::TreeWalk visited(rootId);
      // Level starts at 0 so that the first children are not indented; depth starts at 1 and
      // serves only the depth check.
      drawBranch(tree, branches, visited, rootId, 0, 1);
      out("</div>\r\n");
    }
  });
  out("</font>\r\n</TD></TR></TABLE>\r\n");
}

bool RightsForm::heldNode(const Tree& tree, const std::string& key) {
  for (const Tree::BoxKind& k : tree.boxes)
    if (has(std::string(k.prefix) + key)) return true;
  return false;
}

// Does for a save what drawing the trees does for the page, but only for the codes named in the
// given lists, since mergeCodes asks about no others. It has to run after drawSections in Silent
// mode, which fills pendingTrees_; before that it adds nothing.
void RightsForm::offerTreeCodes(std::initializer_list<std::string_view> lists) {
  for (const PendingTree& pending : pendingTrees_) {
    // The codes of this tree's families by the node key they name.
    std::map<long long, std::vector<std::string>> wanted;
    for (const std::string_view list : lists) {
      for (const std::string& code : runtime::funlist::codes(list)) {
        for (const Tree::BoxKind& k : pending.tree->boxes) {
          // The rest after the prefix is the node key: CHKDOC12 leaves 12. A rest that is neither
          // a gathered root nor a whole number is dropped and never becomes offered.
          if (!code.starts_with(k.prefix)) continue;
          const std::string key = code.substr(k.prefix.size());
          // A gathered root offers its own codes without a query. From the tops this set is empty,
          // so each code takes the way through the parent chains.
          if (pending.roots.contains(key)) {
            offered_.insert(code);
          } else if (const std::optional<long long> id = whole::read(key, whole::kExactKey)) {
            // Codes on one node are put together, so CHKDOC12 and CHKDOS12 cost one chain between
            // them. A code found in two lists is pushed twice, which the set offered_ absorbs.
            wanted[*id].push_back(code);
          }
        }
      }
    }
    offerNodes(pending, wanted);
  }
}

// A node is drawn when its parent chain reaches a drawn root within the
// depth the drawing goes, before the chain meets a node twice: the walk
// from each root reaches every node of that root's subtree once.
void RightsForm::offerNodes(const PendingTree& pending,
                            const std::map<long long, std::vector<std::string>>& wanted) {
  std::set<long long> rootIds;
  for (const std::string& key : pending.roots)
    if (const auto id = whole::read(key, whole::kExactKey)) rootIds.insert(*id);
  auto batchStart = wanted.begin();
  // With 1200 wanted nodes this runs three statements, for 500, 500 and 200 keys; with none it
  // runs no statement.
  while (batchStart != wanted.end()) {
    std::vector<Value> ids;
    std::string marks;
    auto batchEnd = batchStart;
    for (; batchEnd != wanted.end() && ids.size() < kChainBatch; ++batchEnd) {
      ids.emplace_back(batchEnd->first);
      marks += marks.empty() ? "?" : ", ?";
    }
    // Has to come last: the depth limit fills the final placeholder, which stands after the IN
    // list.
    ids.emplace_back(static_cast<long long>(runtime::kMaxTreeDepth));
    const std::string table(pending.tree->table);
    // Climbs from each wanted node to its parents, one row a step. Node 12 under 5 under top node
    // 2 gives nodes 12, 5 and 2 with steps 0, 1 and 2, the last with parent 0. UNION ALL keeps
    // repeated nodes, so only the step limit ends a loop in the data. The table name cannot be
    // bound and comes from the tree's constant.
    const db::Recordset chains = ctx_.db().query(
        "WITH RECURSIVE chain (origin, node, parent, steps) AS ("
        " SELECT ZQID, ZQID, ParentID, 0 FROM " + table + " WHERE ZQID IN (" + marks + ")"
        " UNION ALL"
        " SELECT chain.origin, t.ZQID, t.ParentID, chain.steps + 1"
        " FROM chain JOIN " + table + " t ON t.ZQID = chain.parent"
        " WHERE chain.steps < ?)"
        " SELECT origin, node, parent, steps FROM chain ORDER BY origin, steps",
        ids);
    std::set<long long> drawn, met;
    long long origin = -1;
    bool stopped = false;
    for (const db::Row& row : chains) {
      // The rows of one origin stand together because of the ORDER BY; the loop relies on that to
      // start each chain afresh.
      if (row["origin"].toInt64() != origin) {
        origin = row["origin"].toInt64();
        met.clear();
        stopped = false;
      }
      // This origin is already decided, so the rest of its chain is passed over.
      if (stopped) continue;
      const long long node = row["node"].toInt64();
      if (!met.insert(node).second) {
        stopped = true;  // a loop: the chain reaches nothing new
        continue;
      }
      // From the tops a root is a node whose parent is 0, the wanted node itself included. With an
      // author list the step must be above 0, because a wanted node that is itself a root was
      // handled in offerTreeCodes. In the example above, 12 is settled at node 2, or already at 5
      // if 5 is a listed root.
      const bool root = pending.fromTops ? !row["parent"].isNull() && row["parent"].toInt64() == 0
                                         : row["steps"].toInt64() > 0 && rootIds.contains(node);
      // Top nodes still need the test for a held code here; listed roots passed it when they were
      // gathered.
      if (root && (!pending.fromTops || heldNode(*pending.tree, std::to_string(node)))) {
        drawn.insert(origin);
        stopped = true;
      }
    }
    // Also moves batchStart up to batchEnd, which is what brings the outer loop to its end.
    for (; batchStart != batchEnd; ++batchStart)
      if (drawn.contains(batchStart->first))
        for (const std::string& code : batchStart->second) offered_.insert(code);
  }
}

// Draws the children of one node and calls itself for each of them, working from the index alone
// without further queries for rows. The div opened for a child encloses its whole subtree, so the
// page can fold it.
void RightsForm::drawBranch(const Tree& tree, const Branches& branches, runtime::TreeWalk& walk,
                            long long parent, long long level, int depth) {
  runtime::guard(ctx_, tree.branchRoutine, [&] {
    walk.checkDepth(depth);
    const std::string indent = runtime::stringcount(ctx_, "<img src='images/blank.gif'>", level);
    const auto found = branches.byParent.find(parent);
    // A node without children has no entry in the index, which ends the recursion.
    if (found == branches.byParent.end()) return;
    for (const db::Row* rowAt : found->second) {
      const db::Row& row = *rowAt;
      const long long child = row["ZQID"].toInt64();
      // A child already reached in this walk is left out, so parents that form a loop cannot
      // repeat it.
      if (!walk.reach(child)) continue;
      const std::string key = std::to_string(child);
      const std::string id = std::string(tree.stem) + key;
      const Value& name = row[tree.nameColumn];
      out("<nobr>" + indent + "<img align=middle src='images/tree_OFolder.gif' id=" + id +
          "i style='CURSOR: hand' class=Outline>&nbsp;\r\n");
      out(objectBoxes(tree, key));
      out("<A class=Outline style='cursor:hand;' id=" + id + "t target='detail'  title='" +
          html::attr(name) + "' >" + html::text(name) + "</a>\r\n");
      out("</nobr><br><div id=" + id + "s style='DISPLAY: '>\r\n");
      drawBranch(tree, branches, walk, child, level + 1, depth + 1);
      out("</div>\r\n");
    }
  });
}

// The catalogue's order is the order on the page. A section whose module is off is passed over
// entirely, so its codes are not offered and stored ones outlast a save through mergeCodes. A
// WholeHr section without CHKHRS03 leaves no hidden boxes either, unlike the information tables.
void RightsForm::drawSections() {
  for (const Section& s : rightcat::sections()) {
    if (!moduleOn(s.module)) continue;
    switch (s.kind) {
      case Kind::Fixed:
      case Kind::System: drawFixed(s); break;
      case Kind::WholeHr:
        if (has("CHKHRS03")) drawFixed(s);
        break;
      case Kind::InfoTables: drawInfoTables(s); break;
      case Kind::Plans: drawPlans(s); break;
      case Kind::Folders: drawFolders(s); break;
    }
  }
}

// Builds the script that puts the names of the checked boxes into strFunList, each with a "*"
// before it. It follows the catalogue and the modules, not the editor's rights, so the script
// itself has to cope with boxes that were not drawn.
std::string collectEntries(const runtime::PageContext& ctx) {
  const std::string modules = ctx.sys.SystemModels.toText();
  auto on = [&](std::string_view module) {
    return module.empty() || runtime::funlist::contains(modules, module);
  };
  std::string js;
  auto write = [&](const rightcat::Section& s) {
    if (!on(s.module)) return;
    for (const rightcat::Entry& e : s.entries) {
      if (!on(e.module)) continue;
      if (e.prefix.empty()) {
        // The element is looked for first, since reading checked on a box the page does not have
        // would stop the script.
        const std::string code(e.code);
        js += "if(HasThisElement(\"" + code + "\"))\r\nif(window.form1." + code +
              ".checked )\r\nstrFunList=strFunList+\"*\" + \"" + code + "\";\r\n";
        continue;
      }
      // For codes whose endings are known only at run time the script goes through the form's
      // elements. The length is taken from the prefix itself: CHKDOC would compare the first 6
      // characters and so match CHKDOC12. The one name in except is passed over.
      js += "for(i=0;i<document.form1.elements.length;i++)\r\nif((document.form1.elements[i].name)"
            ".substring(0," + std::to_string(e.prefix.size()) + ")==\"" + std::string(e.prefix) + "\"";
      if (!e.except.empty()) js += " && document.form1.elements[i].name!=\"" + std::string(e.except) + "\"";
      js += ")\r\nif(document.form1.elements[i].checked )\r\n"
            "strFunList=strFunList+\"*\" + document.form1.elements[i].name;\r\n";
    }
  };
  // Two passes over the same catalogue put the collectedFirst sections at the front of the list;
  // within a pass the catalogue's order holds.
  for (const rightcat::Section& s : rightcat::sections())
    if (s.collectedFirst) write(s);
  for (const rightcat::Section& s : rightcat::sections())
    if (!s.collectedFirst) write(s);
  return js;
}

// Works out the list to store so that an editor changes only what was offered. With stored codes
// A, B, E, posted A, C, D and offered B, C: A stays because it was stored, C is added, D is
// dropped as neither offered nor stored, B goes because it was offered and not posted, and E
// returns as it was never offered. The result is A, C, E.
std::string mergeCodes(std::string_view stored, std::string_view posted,
                       const std::set<std::string>& offered) {
  std::vector<std::string> kept;
  for (std::string& code : runtime::funlist::codes(posted))
    if (offered.contains(code) || runtime::funlist::contains(stored, code)) kept.push_back(std::move(code));
  std::string list = runtime::funlist::join(kept);
  // The test against the new list keeps a code that was both stored and posted from being entered
  // twice.
  for (const std::string& code : runtime::funlist::codes(stored))
    if (!offered.contains(code) && !runtime::funlist::contains(list, code)) list += code + "*";
  return list;
}

// CHKHRS01 answers before the department is looked at. Otherwise the value must equal, as text,
// one of the keys from ownDepartmentAndBelow, so an empty text matches none of them.
bool mayManageDepartment(runtime::PageContext& ctx, const Value& department) {
  if (runtime::haspower(ctx, Value("CHKHRS01"))) return true;
  const std::string wanted = department.toText();
  for (const long long key : runtime::ownDepartmentAndBelow(ctx))
    if (std::to_string(key) == wanted) return true;
  return false;
}

// The answer is left to the shared folder scope test, asked with Reach::Under; unlike
// mayManageDepartment, no right code is tested here first.
bool mayManageFolder(runtime::PageContext& ctx, long long folder) {
  return runtime::inFolderScope(ctx, folder, runtime::Reach::Under);
}

}  // namespace lumora::core::positions
