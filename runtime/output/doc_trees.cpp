// The document folder trees (browsing tree and folder picker) and the
// tree-view include's start-up. Folders below the top level come newest
// first; a folder the user may neither publish in nor view is left out with
// everything below it.
#include "runtime/output/trees.h"

#include <string>

#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/output/tree_markup.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::runtime::output {
namespace {

// Folders created in the same second keep their creation order by key.
constexpr std::string_view kSubFoldersSql =
    "SELECT ZQID, CatName FROM ZQ_Catalog WHERE ParentID = ?"
    " ORDER BY CreateDate DESC, ZQID DESC";

bool maySeeFolder(PageContext& ctx, const std::string& key) {
  return haspower(ctx, "CHKDOP" + key) || haspower(ctx, "CHKDOS" + key);
}

void writeDocuments(PageContext& ctx, const std::string& indent, long long folder) {
  for (const auto& doc : ctx.db().query(
           "SELECT OAID, DocSubject FROM OA_Document WHERE CatNumber = ?"
           " ORDER BY UpdateDate DESC, OAID DESC",
           {folder})) {
    const std::string id = doc["OAID"].toText();
    const Value& title = doc["DocSubject"];
    ctx.response.write("<nobr>" + indent +
                       "<img align=middle src='images/tree_Dot.gif'>&nbsp;<A class=Topic id='Top" + id +
                       "'  title='" + html::attr(title) +
                       "'   style='cursor: hand'    onclick=Javascript:OpenDocDetail('OA_DocDisplay.asp?OAID=" +
                       id + "')>" + html::text(title) + "</a></nobr><BR>");
  }
}

// Each sub-folder of `folder` that the user may publish in or view and the
// walk has not reached yet: its line (the folder picture, then what `link`
// writes for its key and name) and its block, which `below` fills.
template <class Link, class Below>
void writeSubFolders(PageContext& ctx, TreeWalk& walk, long long folder, const std::string& indent,
                     Link link, Below below) {
  for (const auto& row : ctx.db().query(kSubFoldersSql, {folder})) {
    const long long child = row["ZQID"].toInt64();
    const std::string key = std::to_string(child);
    if (!maySeeFolder(ctx, key) || !walk.reach(child)) continue;
    ctx.response.write(outlineFolderPicture(indent, key));
    ctx.response.write(link(key, row["CatName"]));
    ctx.response.write(outlineBlockStart(key));
    below(child);
    ctx.response.write("</div>");
  }
}

void writeBrowsing(PageContext& ctx, TreeWalk& walk, long long folder, long long level, int depth) {
  guard(ctx, "tabshowdocumentstructure", [&] {
    walk.checkDepth(depth);
    const std::string indent = stringcount(ctx, "<img src='images/blank.gif'>", level);
    if (haspower(ctx, "CHKDOS" + std::to_string(folder))) writeDocuments(ctx, indent, folder);
    writeSubFolders(
        ctx, walk, folder, indent,
        [](const std::string& key, const Value& name) {
          return "<A class=Outline href='OA_DocumentList.asp?CatNumber=" + key + "' id=Out" + key +
                 "t target='detail'  title='" + html::attr(name) + "' >" + html::text(name) + "</a></nobr><br>";
        },
        [&](long long child) { writeBrowsing(ctx, walk, child, level + 1, depth + 1); });
  });
}

void writePicker(PageContext& ctx, TreeWalk& walk, long long folder, long long level, int depth) {
  guard(ctx, "showdoctree", [&] {
    walk.checkDepth(depth);
    const std::string indent = stringcount(ctx, "&nbsp;&nbsp;&nbsp;", level);
    writeSubFolders(
        ctx, walk, folder, indent,
        [](const std::string& key, const Value& name) {
          // The name is a script string inside a double-quoted attribute.
          const std::string script = js::str(name);
          return "<A class=Outline  id=Out" + key + "t  title='" + html::attr(name) + "' >" + html::text(name) +
                 "</a><INPUT type=radio id=tree name=tree  onclick=\" javascript:ClickS(" + key + ",'" +
                 html::attr(std::string_view(script)) + "')\"   value=" + key + "></nobr><br>";
        },
        [&](long long child) { writePicker(ctx, walk, child, level + 1, depth + 1); });
  });
}

}  // namespace

void PQtreeviewjsI_init(PageContext& ctx, std::string_view name) {
  guard(ctx, name, [&] {
    // From the site root, so the pages of every folder share the two files.
    ctx.response.write("<link rel=\"stylesheet\" type=\"text/css\" href=\"/tree.css\">\r\n");
    ctx.response.write("<script type=\"text/javascript\" src=\"/treeview.js\"></script>\r\n");
  });
}

void tabshowdocumentstructure(PageContext& ctx, const Value& folder, const Value& level) {
  walkFrom(ctx, "tabshowdocumentstructure", folder, [&](TreeWalk& walk, long long from) {
    writeBrowsing(ctx, walk, from, wholeNumber(level), 1);
  });
}

void showdoctree(PageContext& ctx, const Value& folder, const Value& level) {
  walkFrom(ctx, "showdoctree", folder, [&](TreeWalk& walk, long long from) {
    writePicker(ctx, walk, from, wholeNumber(level), 1);
  });
}

}  // namespace lumora::runtime::output
