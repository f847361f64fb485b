// Per-object maintenance rights: whether the signed-in user's positions hold
// a folder code "CHKDOC"+key or a plan code "CHKPMC"+key, reduced to the
// top-most granted keys. Used by both menus and by the document-folder and
// work-plan pages.
#pragma once

#include <string>
#include <string_view>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// The working texts of the walks. Callers empty them, call a collector and
// then read TopKeyList: empty exactly when the user holds no such right.
struct KeyWalk {
  std::string FolderKeyList;  // "*12*7*": granted folder keys not yet taken
  std::string PlanKeyList;    // the same for plans
  std::string WalkKey;        // the key being walked; ends as its top-most granted ancestor
  std::string TopKeyList;     // "*3*7": one entry per key taken
};

// A parent chain longer than this is treated as broken; the walk stops.
inline constexpr int kMaxWalkDepth = 256;

// True when every character is "*" (the empty text included).
bool isend(std::string_view list);

// Folder family: codes "CHKDOC"+key, parents from ZQ_Catalog. Failures are
// reported under "selectdocparent", "parentclassmy" and "getp".
void selectdocparent(PageContext& ctx, KeyWalk& walk);
// Plan family: codes "CHKPMC"+key, parents from OA_Work_Plan ("selectpmcparent",
// "pmparentclassmy", "pmgetp").
void selectpmcparent(PageContext& ctx, KeyWalk& walk);

}  // namespace lumora::runtime::access
