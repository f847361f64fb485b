// The right catalogue: every right code a position can hold, grouped in the
// sections of the rights editor with their titles, families, module
// switches, labels, layout and the order in which the editor's submit
// check collects them. The rights editor draws its form from it and the
// save page decides from the same drawing which codes an editor was
// offered, so the two cannot drift; the menus' right codes are checked
// against it by the tests.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/access/namespace.h"

namespace lumora::runtime::access::rightcat {

// Who is offered a code's box. An editor who is not gets the box hidden
// (ticked as loaded, posted back unchanged) or, for a section that an
// account test keeps whole, nothing at all.
enum class Offer {
  Everyone,   // every editor
  HrAll,      // "sa" and holders of CHKHRS03
  SysAdmin,   // "sa" and holders of CHKHRS01
};

// How a section is drawn.
enum class Kind {
  Fixed,     // code rows only
  WholeHr,   // the whole section, header included, only for Offer::HrAll
  InfoTables,// CHKINF00, then one code per information-centre table; hidden form
  System,    // header for every editor, rows for Offer::SysAdmin
  Plans,     // fixed codes, then the work-plan tree
  Folders,   // fixed codes, then the document-folder tree
};

struct Code {
  std::string_view code, label;
  Offer offer = Offer::Everyone;
  std::string_view hint;    // grey text under the label (the row spans)
  std::string_view module;  // a module the code's box needs besides the section's
};

// One row of a section: one code spanning the row (wide) or two halves;
// an empty right half is drawn as an empty cell pair.
struct Row {
  std::string_view left, right;
  bool wide = false;
};

// One entry of the submit check: a code collected by name, or (prefix set)
// a pass over the form collecting every ticked box whose name begins with
// the prefix, except `except`.
struct Entry {
  std::string_view code;
  std::string_view prefix, except;
  std::string_view module;  // the entry is written only when this module is on
};

struct Section {
  std::string_view no, title, family;
  std::string_view module;  // "CHKSSS02"; empty: no module switch
  Kind kind = Kind::Fixed;
  std::vector<Code> codes;
  std::vector<Row> rows;
  std::vector<Entry> entries;
  bool collectedFirst = false;  // entries go before those of every other section
};

// The seventeen sections in page order.
const std::vector<Section>& sections();

// The section with this number ("05"), or null.
const Section* section(std::string_view no);

// The fixed code's entry, or null (per-object codes are not listed).
const Code* findCode(std::string_view code);

// Per-object families: the code is the prefix followed by a record key.
inline constexpr std::string_view kPlanPrefixes[] = {"CHKPMC", "CHKPMS"};
inline constexpr std::string_view kFolderPrefixes[] = {"CHKDOC", "CHKDOP", "CHKDOS"};
inline constexpr std::string_view kInfoTablePrefix = "CHKINF";

}  // namespace lumora::runtime::access::rightcat
