// The panels that show a borrow record: one container of collapsible
// panels, each a grey header with a red title and the links "最小化" and
// "显示", over a body table. The material with its counts, a person card
// for each of the four people of the record, and the application, reply,
// lending and return. The pages differ in which panels they show, the form
// of the two links and whether the bodies start shown.
#pragma once

#include <span>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::library {

enum class Panel {
  Material,     // "资料信息"
  Applicant,    // "申请人信息", SUser
  Application,  // "申请信息"
  Replier,      // "回复人信息", HUser
  Reply,        // "回复信息"
  Lender,       // "借阅经手人信息", JUser
  Lending,      // "借阅信息"
  Returner,     // "归还经手人信息", GUser
  Return,       // "归还信息"
};

// The two links: anchors to "#" (which also bring the page back to its
// top), or anchors without an address shown with the hand cursor.
enum class PanelLinks { ToTop, NoAddress };
enum class PanelBodies { Shown, Hidden };

struct PanelOptions {
  std::span<const Panel> panels{};  // in the order written
  PanelLinks links = PanelLinks::ToTop;
  PanelBodies bodies = PanelBodies::Hidden;
};

// The record's row of Book_BorrowInfor, every column; nullopt when no row
// has the key.
std::optional<db::Row> borrowRecord(db::Connection& db, long long key);

// Writes the container with the panels, under the routine "disinfor": the
// material `bookId` (a material that names no row shows one available
// copy), and the people and steps of `record` (nullptr for a form that has
// no record yet). Stored texts are encoded; notes and the summary go
// through displaytext. Three statements at most besides the position names:
// the material with its type, and the people with their departments.
void writeBorrowPanels(runtime::PageContext& ctx, const PanelOptions& options, const db::Row* record,
                       const Value& bookId);

}  // namespace lumora::library
