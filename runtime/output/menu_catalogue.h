// The menu catalogue of the main window: the module groups with their module
// codes, gates and entries, which the tree menu and the classic menu both
// draw from, and the builder that turns it into one user's menu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/embedded_cache.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output::menu {

// When an entry is shown, or a group opens. Right codes go through haspower.
struct Condition {
  std::vector<std::string_view> anyOf;  // one of these codes held
  std::string_view unless;              // ...and not this one (own-department entries)
  bool always = false;
  bool saUser = false;          // the session's UserName is exactly "sa"
  bool planRight = false;       // a per-plan right "CHKPMC"+key
  bool folderRight = false;     // a per-folder right "CHKDOC"+key
  bool infoTableRight = false;  // the right "CHKINF"+UsrID of an information table
};

enum class Source {
  Fixed,       // one entry as written
  ApplyTypes,  // one entry per OA_ApplyType row, by OAID
  InfoTables,  // one entry per information-centre table
};

// The session key an entry grants while the menu offers it.
enum class Grant { None, WorkPlanAuthor, CatalogAuthor };

struct Entry {
  std::string_view caption, icon, tooltip, address;
  Condition shown;
  Source source = Source::Fixed;
  Grant grant = Grant::None;
};

enum class Gate {
  Rights,    // the group's condition
  AnyEntry,  // opens when at least one entry is shown
  Always,    // opens whenever its module is on
};

// Which per-object walk the group runs once its module is on.
enum class Walk { None, Plans, Folders, InfoTables };

struct Group {
  std::string_view label;
  std::string_view module;  // "CHKSSS05", or empty for the groups every site has
  Gate gate;
  Condition condition;      // for Gate::Rights
  Walk walk = Walk::None;
  std::string_view labelUnless;  // when this code is not held, altLabel names the group
  std::string_view altLabel;
  std::vector<Entry> entries;
};

// Every group, in menu order.
const std::vector<Group>& catalogue();

// One user's menu: groups in order, each owning the next `items` entries.
struct Item {
  std::string label, url, target, image, text;
};
struct GroupOut {
  std::string label;
  int items = 0;
};
struct Model {
  std::vector<GroupOut> groups;
  std::vector<Item> items;
  // Whether the menu offers "计划管理" and "目录维护".
  bool workPlanAuthor = false, catalogAuthor = false;
};

// Builds the signed-in user's menu from the site's module list (ctx.sys,
// loaded by the site customisation start-up) and rights. Sets the session
// keys WorkPlanAuthor and CatalogAuthor to "yes" when the menu offers
// "计划管理" or "目录维护", and removes them when it no longer does.
Model buildMenu(PageContext& ctx);

// A menu page's drawing of the user's menu, with the two author keys.
struct Drawn {
  std::string text;
  bool workPlanAuthor = false, catalogAuthor = false;
};
using DrawnCache = EmbeddedCache<std::shared_ptr<const Drawn>>;

// What draw makes of buildMenu's menu, kept in the page's own cache while
// the embedded database is unchanged (keptOnEmbedded): a menu depends on
// the database, the site's product name and module list, and the session's
// account and positions alone. The author keys are set as buildMenu sets
// them, kept or not. A menu whose building reported a failure is not kept.
std::shared_ptr<const Drawn> drawnMenu(PageContext& ctx, DrawnCache& cache,
                                       const std::function<std::string(const Model&)>& draw);

// The CurrentUsrID of the application type's process set (the first by
// key), or Empty when the type has none. Reported as "gettabledisname".
Value gettabledisname(PageContext& ctx, const Value& typeKey);

// The address of an application type's entry: the search list of its
// form, or the notice that the form still has to be set up when there is
// no process set or its form is not yet defined (table number empty or 0).
std::string applyTypeAddress(const Value& tableNumber, std::string_view typeName);

}  // namespace lumora::runtime::output::menu
