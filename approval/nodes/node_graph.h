// What the node pages share: the nodes of one process read in one query,
// whether applications wait at a node, and the refusal the set-up pages
// answer with (a message box, then back to the form).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::approval::nodes {

struct ProcessNode {
  long long number = 0;
  long long agree = 0;     // the node whose agreement leads here; 0 none
  long long notAgree = 0;  // the node whose disagreement leads here; 0 none
  std::string name;
  bool agreeEnds = false;     // AgreeFinished "1"
  bool disagreeEnds = false;  // DisAgreeFinished "1"
};

// The nodes of the process in ascending NodeNumber.
std::vector<ProcessNode> processNodes(db::Connection& db, long long process);

// Whether an application of the process waits at the node: its WorkStag
// holds the node's number (the set's form table, or the vehicle and
// meeting-room applications for -1 and -2).
bool applicationsWaitAt(db::Connection& db, long long process, long long node);

// Writes the message box of a refused set-up action and goes back one page.
void writeRefusal(runtime::PageContext& ctx, std::string_view message);

}  // namespace lumora::approval::nodes

namespace lumora::approval::nodes {

// The option lines of the department tree after a list's first option:
// each top-level department by OrderNumber, followed by its sub-departments
// indented by "|--" per level.
void writeDepartmentOptions(runtime::PageContext& ctx);

}  // namespace lumora::approval::nodes

namespace lumora::approval::nodes {

// Whether the page only reads (the form) or must be a POST (save, delete).
enum class NodeRequest { Read, Post };

// The start of the node form, save and delete: without a process the
// browser goes to the sets' list (before the session check, so also when
// signed out); then the start-ups, the set-up right of the process and, for
// a change, the POST. The process, which must exist when `existing` asks.
long long startNodePage(runtime::PageContext& ctx, const std::string& oaid, NodeRequest kind,
                        bool existing = true);

}  // namespace lumora::approval::nodes
