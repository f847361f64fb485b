// The end both account and signature forms share: the closing of the field
// table and its frames, then the 确认/返回 button row and the page end.
#pragma once

#include <string_view>

namespace lumora::messaging::extmail {

inline constexpr std::string_view kFormEnd = R"HTML(<tr><td colspan="2"></td></tr>
</table>
</td></tr></table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnOK" value=" 确认 " class="buttons02">　<input type="button" name="btnret" value=" 返回 " class="buttons02" onclick="GoBack()"></td></tr>
</table>
</form>
</body>
</html>
)HTML";

}  // namespace lumora::messaging::extmail
