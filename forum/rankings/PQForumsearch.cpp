// The advanced search form. It carries no start-up and reads nothing: the
// search itself runs in the results page, behind the login.
#include "forum/rankings/pages.h"

#include "forum/forum_frame.h"

namespace lumora::forum::rankings {
namespace {

// Writes a fixed page: the usual frame around one literal that holds the whole form. The form
// posts its fields to search_Result.asp, so a field renamed here must be renamed where the results
// are made. The order_field values are the same four that the board list offers in its own sort
// box. An untouched form asks for an exact author match, no age, and sorting by author,
// descending.
constexpr std::string_view kForm = R"HTML(<table width="450"><tr><td><b>BBS论坛 &gt;高级搜索</b></td></tr></table>
<table width="450"><tr><td align="center">
<form name="searchform" method="post" action="search_Result.asp">
<table width="450" bgcolor="#000000" cellspacing="0" cellpadding="0"><tr><td>
<table width="100%" cellpadding="4" cellspacing="1">
<tr bgcolor="#efefef"><td width="35%" align="right"><b>通过主题关键字搜索:</b></td><td align="left"><input type="text" name="subject" maxlength="25" class="custtext"></td></tr>
<tr bgcolor="#dedede"><td width="35%" align="right"><b>通过作者搜索:</b></td><td align="left"><input type="text" name="Author" maxlength="25" class="custtext"><br>
<input type="radio" name="exactname" value="yes" checked>精确匹配<br>
<input type="radio" name="exactname" value="no">模糊匹配</td></tr>
<tr bgcolor="#efefef"><td width="35%" align="right"><b>通过日期搜索:</b></td><td align="left"><select name="fromdays">
<option value="" selected>显示全部文章</option>
<option value="1">显示昨天起的文章</option>
<option value="2">显示2天来的文章</option>
<option value="5">显示5天来的文章</option>
<option value="10">显示10天来的文章</option>
<option value="20">显示20天来的文章</option>
<option value="30">显示30天来的文章</option>
<option value="45">显示45天来的文章</option>
<option value="60">显示60天来的文章</option>
<option value="75">显示75天来的文章</option>
<option value="100">显示100天来的文章</option>
<option value="365">显示一年来的文章</option>
</select></td></tr>
<tr bgcolor="#dedede"><td width="35%" align="right"><b>搜索结果排序方式:</b></td><td align="left"><select name="order_field">
<option value="turename" selected>按作者</option>
<option value="fdDate">按发表日期</option>
<option value="fdHitTime">按点击数</option>
<option value="fdReplyCount">按回复数</option>
</select> <select name="order_method">
<option value="desc" selected>降序排列</option>
<option value="asc">升序排列</option>
</select></td></tr>
</table></td></tr></table>
<p align="center"><input type="submit" name="Submit" value="执行搜索" class="buttons02"> <input type="reset" name="Reset" value="重新填写" class="buttons02"></p>
</form>
</td></tr></table>
)HTML";

}  // namespace

// There is no startUp call, in line with the page's registration as Reach::Outsiders. Anything
// that counts on a logged-in user therefore does not belong in this method.
void PQForumsearch::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write(head({.title = "BBS论坛-文章搜索", .sheetBase = ""}));
  out.write(heading("BBS论坛"));
  // The second argument is ready-made table cells; this page has nothing to show there and passes
  // an empty one.
  out.write(navigation("760", "<td width=\"200\"></td>"));
  // Written without escaping, which holds only as long as nothing from the request is mixed into
  // it.
  out.write(kForm);
  out.write(foot());
}

}  // namespace lumora::forum::rankings
