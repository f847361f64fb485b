// What the class pop-ups and deletes share: the name check before a write,
// the gone-class answer and the delete of a class with its bill lines.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::materials::catalogue {

inline constexpr std::string_view kClassGone = "对不起，您要修改的类别已经不存在。";

// Refuses a class name longer than its column (25 characters) with the
// error the page reports.
void checkClassName(std::string_view name);

// The head of the second-class pop-ups, titled "物资小类"; the add form
// also loads myse.js.
enum class ClassScripts { Plain, WithMyse };
std::string secondClassHead(ClassScripts scripts);

// The delete of one class: the class table and its id column, the table
// whose rows keep it from being deleted, the message box's source and text
// for that case, and the list to return to.
struct ClassDelete {
  std::string_view table;       // CS_MaterialFirstClass
  std::string_view idColumn;    // FirstClassID
  std::string_view childTable;  // CS_MaterialSecondClass
  std::string_view childColumn; // FirstClassID
  std::string_view source;      // materialfirstdeletefalse
  std::string_view refusal;     // 物资大类删除失败!...
  std::string_view list;        // MaterialFirstClass.asp
  std::string_view listTitle;   // 物资大类
};

// Deletes the class named by the request value `idColumn` with the bill
// lines whose code begins with its id, in one transaction, and redirects;
// an empty id answers an empty page, an id that names no class deletes
// nothing and returns to the list.
void deleteClass(runtime::PageContext& ctx, const ClassDelete& d);

}  // namespace lumora::materials::catalogue
