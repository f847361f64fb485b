// The sections of the position rights editor, drawn from the right
// catalogue for the signed-in editor, and what the save page needs of
// them. The editor page writes the drawing; the save page makes the same
// drawing silently to learn which boxes the editor was shown, so that a
// post changes only those codes whatever it holds. Also the department and
// folder scope tests that the position pages share.
#pragma once

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/access/menu_rights.h"
#include "runtime/frame/page.h"
#include "runtime/access/right_catalogue.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::core::positions {

enum class Drawing { Write, Silent };

class RightsForm {
 public:
  struct Tree;  // one per-object tree (plans, folders)

  // `loaded` is the edited position's code list (empty for a new one); it
  // decides which boxes are ticked, never which are shown.
  RightsForm(runtime::PageContext& ctx, std::string loaded, Drawing drawing);

  // Every section the site's module list and the editor's rights allow, in
  // page order, as rows of the sections table.
  void drawSections();

  // The names of the boxes the editor was shown (hidden boxes not included).
  // A silent drawing does not walk the plan and folder trees, which may be
  // large: it holds their boxes only once offerTreeCodes() has added them.
  const std::set<std::string>& offered() const { return offered_; }

  // Silent drawing only: adds to offered() the per-object codes of the
  // lists that name a node the drawing would have shown, reading only the
  // parent chains of those nodes.
  void offerTreeCodes(std::initializer_list<std::string_view> lists);

 private:
  using Section = runtime::rightcat::Section;
  using Code = runtime::rightcat::Code;
  enum class Shown { Visible, Hidden, None };

  void out(std::string_view text);
  bool has(std::string_view code);
  bool isSa() const;
  bool moduleOn(std::string_view module) const;
  Shown shown(const Code& code);
  std::string box(std::string_view name, std::string_view family, bool hidden = false);
  std::string headerBox(std::string_view family);
  void headerRow(const Section& s, bool withBox, bool tall);
  std::string half(const Section& s, std::string_view code, bool visible);
  void codeRows(const Section& s, std::string& hidden);
  void drawFixed(const Section& s);
  void drawInfoTables(const Section& s);
  void drawPlans(const Section& s);
  void drawFolders(const Section& s);
  void treeFrameStart();
  void treeFrameEnd();
  void drawTree(const Tree& tree, const runtime::KeyWalk& walk);
  struct Branches;  // a tree's rows by parent, read in one statement
  void drawBranch(const Tree& tree, const Branches& branches, runtime::TreeWalk& walk, long long parent,
                  long long level, int depth);
  std::string objectBoxes(const Tree& tree, const std::string& key);

  // A tree a silent drawing would have drawn: from the top records, or
  // from the author keys (as written) the editor holds a code of.
  struct PendingTree {
    const Tree* tree;
    bool fromTops;
    std::set<std::string> roots;
  };
  bool heldNode(const Tree& tree, const std::string& key);
  void offerNodes(const PendingTree& pending, const std::map<long long, std::vector<std::string>>& wanted);

  runtime::PageContext& ctx_;
  std::vector<PendingTree> pendingTrees_;
  std::string loaded_;
  Drawing drawing_;
  std::set<std::string> offered_;
  std::map<std::string, bool, std::less<>> rights_;
  int nextId_ = 100;
};

// The entries of the editor's submit check for the site's module list:
// those of sections 01, 16 and 17, then those of the others in page order.
std::string collectEntries(const runtime::PageContext& ctx);

// The list a save stores: the posted codes that the editor was offered or
// the position already held, in posted order, then the held codes that the
// editor was not offered and the post did not carry.
std::string mergeCodes(std::string_view stored, std::string_view posted,
                       const std::set<std::string>& offered);

// Whether an editor who holds CHKHRS02 but not CHKHRS01 may act on the
// department: the session's department or one below it. Other editors may
// act on every department.
bool mayManageDepartment(runtime::PageContext& ctx, const Value& department);

// Whether the user may set the rights on the document folder: "sa", a
// holder of CHKDOO01, or a holder of CHKDOC on the folder or one above it.
bool mayManageFolder(runtime::PageContext& ctx, long long folder);

}  // namespace lumora::core::positions
