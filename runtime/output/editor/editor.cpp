// The editor toolbar include and the editor block of the composers.
#include "runtime/output/editor/editor.h"

#include <array>

#include "runtime/text/html.h"

namespace lumora::runtime::output {
namespace {

constexpr std::string_view kStyle =
    "<style>\r\n"
    "body {BORDER-RIGHT: 0px solid; BORDER-TOP: 0px solid; BORDER-LEFT: 0px solid; CURSOR: "
    "default; BORDER-BOTTOM: 0px solid; BACKGROUND-COLOR: menu}\r\n"
    "</style>\r\n";

// The hover frame of the select-all button: v() draws it, d() puts back
// what the element had before.
constexpr std::string_view kHoverScript =
    "<SCRIPT language=javascript>\r\n"
    "function v(e) { if (e._oldBg === undefined) { e._oldBg = e.style.backgroundColor; "
    "e._oldBorder = e.style.borderColor; } e.style.bgColor = \"#000000\"; "
    "e.style.borderColor = \"#000000\"; }\r\n"
    "function d(e) { if (e._oldBg !== undefined) { e.style.bgColor = e._oldBg; "
    "e.style.borderColor = e._oldBorder; } }\r\n"
    "</SCRIPT>\r\n";

constexpr std::array<std::string_view, 140> kColours = {
    "F0F8FF", "FAEBD7", "00FFFF", "7FFFD4", "F0FFFF", "F5F5DC", "FFE4C4", "000000", "FFEBCD", "0000FF",
    "8A2BE2", "A52A2A", "DEB887", "5F9EA0", "7FFF00", "D2691E", "FF7F50", "6495ED", "FFF8DC", "DC143C",
    "00FFFF", "00008B", "008B8B", "B8860B", "A9A9A9", "006400", "BDB76B", "8B008B", "556B2F", "FF8C00",
    "9932CC", "8B0000", "E9967A", "8FBC8F", "483D8B", "2F4F4F", "00CED1", "9400D3", "FF1493", "00BFFF",
    "696969", "1E90FF", "B22222", "FFFAF0", "228B22", "FF00FF", "DCDCDC", "F8F8FF", "FFD700", "DAA520",
    "808080", "008000", "ADFF2F", "F0FFF0", "FF69B4", "CD5C5C", "4B0082", "FFFFF0", "F0E68C", "E6E6FA",
    "FFF0F5", "7CFC00", "FFFACD", "ADD8E6", "F08080", "E0FFFF", "FAFAD2", "90EE90", "D3D3D3", "FFB6C1",
    "FFA07A", "20B2AA", "87CEFA", "778899", "B0C4DE", "FFFFE0", "00FF00", "32CD32", "FAF0E6", "FF00FF",
    "800000", "66CDAA", "0000CD", "BA55D3", "9370DB", "3CB371", "7B68EE", "00FA9A", "48D1CC", "C71585",
    "191970", "F5FFFA", "FFE4E1", "FFE4B5", "FFDEAD", "000080", "FDF5E6", "808000", "6B8E23", "FFA500",
    "FF4500", "DA70D6", "EEE8AA", "98FB98", "AFEEEE", "DB7093", "FFEFD5", "FFDAB9", "CD853F", "FFC0CB",
    "DDA0DD", "B0E0E6", "800080", "FF0000", "BC8F8F", "4169E1", "8B4513", "FA8072", "F4A460", "2E8B57",
    "FFF5EE", "A0522D", "C0C0C0", "87CEEB", "6A5ACD", "708090", "FFFAFA", "00FF7F", "4682B4", "D2B48C",
    "008080", "D8BFD8", "FF6347", "40E0D0", "EE82EE", "F5DEB3", "FFFFFF", "F5F5F5", "FFFF00", "9ACD32",
};

struct Font {
  std::string_view value, label;
};
constexpr std::array<Font, 22> kFonts = {{
    {"宋体", "宋体"}, {"楷体_GB2312", "楷体"}, {"新宋体", "新宋体"}, {"黑体", "黑体"},
    {"隶书", "隶书"}, {"幼圆", "幼圆"}, {"Andale Mono", "Andale Mono"}, {"Arial", "Arial"},
    {"Arial Black", "Arial Black"}, {"Book Antiqua", "Book Antiqua"},
    {"Century Gothic", "Century Gothic"}, {"Comic Sans MS", "Comic Sans MS"},
    {"Courier New", "Courier New"}, {"Georgia", "Georgia"}, {"Impact", "Impact"},
    {"Tahoma", "Tahoma"}, {"Times New Roman", "Times New Roman"},
    {"Trebuchet MS", "Trebuchet MS"}, {"Script MT Bold", "Script MT Bold"},
    {"Stencil", "Stencil"}, {"Verdana", "Verdana"}, {"Lucida Console", "Lucida Console"},
}};

struct Button {
  std::string_view icon, title, click;
};
constexpr std::array<Button, 22> kFirstRow = {{
    {"selectall", "全部选择", "FormatText('selectall')"},
    {"cut", "剪切", "FormatText('cut')"},
    {"copy", "复制", "FormatText('copy')"},
    {"paste", "粘贴", "FormatText('paste')"},
    {"del", "删除", "FormatText('DELETE')"},
    {"undo", "撤消", "FormatText('undo')"},
    {"redo", "恢复", "FormatText('redo')"},
    {"bold", "粗体", "FormatText('bold', '')"},
    {"italic", "斜体", "FormatText('italic', '')"},
    {"underline", "下划线", "FormatText('underline', '')"},
    {"Aleft", "左对齐", "FormatText('Justifyleft', '')"},
    {"Acenter", "居中", "FormatText('JustifyCenter', '')"},
    {"Aright", "右对齐", "FormatText('JustifyRight', '')"},
    {"list", "项目符号", "FormatText('InsertUnorderedList', '')"},
    {"num", "编号", "FormatText('insertorderedlist', '')"},
    {"outdent", "回退", "FormatText('Outdent', '')"},
    {"indent", "缩进", "FormatText('indent', '')"},
    {"line", "普通水平线", "FormatText('InsertHorizontalRule', '')"},
    {"sline", "特殊水平线", "hr()"},
    {"sup", "上标", "FormatText('superscript')"},
    {"sub", "下标", "FormatText('subscript')"},
    {"clear", "删除文字格式", "FormatText('RemoveFormat')"},
}};
constexpr std::array<Button, 9> kSecondRow = {{
    {"url", "超级链接", "FormatText('createLink')"},
    {"nourl", "取消超级链接", "FormatText('unLink')"},
    {"fieldset", "插入栏目框", "FIELDSET()"},
    {"htm", "插入网页", "iframe()"},
    {"table", "插入表格", "fortable()"},
    {"flash", "插入FLASH", "swf()"},
    {"wmv", "插入视频文件，支持格式为：avi、wmv、asf", "wmv()"},
    {"rm", "插入RealPlay文件，支持格式为：rm、ra、ram", "rm()"},
    {"img", "插入网上图片，支持格式为：gif、jpg、png、bmp", "pic()"},
}};

constexpr std::string_view kRowBreak = "<br><img src=image/s.gif><br>\r\n";

std::string image(std::string_view icon, std::string_view title, std::string_view click) {
  std::string out = "<img src=\"image/";
  out += icon;
  out += ".gif\" align=\"absmiddle\" style=\"cursor:pointer\" title=\"";
  out += title;
  out += "\" alt=\"";
  out += title;
  out += '"';
  if (!click.empty()) {
    out += " onclick=\"";
    out += click;
    out += '"';
  }
  out += '>';
  return out;
}

std::string statusEvents(std::string_view text) {
  return " onmouseover=\"window.status='" + std::string(text) +
         "';return true;\" onmouseout=\"window.status='';return true;\"";
}

std::string colourSelect(std::string_view name, std::string_view command,
                         std::string_view heading, std::string_view status) {
  std::string out = "<select name=\"" + std::string(name) + "\" onchange=\"FormatText('" +
                    std::string(command) + "', this[this.selectedIndex].value);document.form1." +
                    std::string(name) + ".options[0].selected = true;\"" + statusEvents(status) +
                    ">";
  out += "<option selected value=\"0\">" + std::string(heading) + "</option>";
  for (std::string_view c : kColours) {
    const std::string hex = "#" + std::string(c);
    out += "<option style=\"background-color:" + hex + ";color: " + hex + "\" value=\"" + hex +
           "\">" + hex + "</option>";
  }
  out += "</select>";
  return out;
}

void writeSelects(Response& out) {
  std::string fonts =
      "<select name=\"selectFont\" onchange=\"FormatText('fontname', "
      "this[this.selectedIndex].value);document.form1.selectFont.options[0].selected = true;\"" +
      statusEvents("选择选定文字的字体。") +
      " style=\"font-family: 宋体; font-size: 9pt\"><option selected>选择字体</option>";
  for (const Font& f : kFonts)
    fonts += "<option value=\"" + std::string(f.value) + "\">" + std::string(f.label) +
             "</option>";
  fonts += "</select>";
  out.write(fonts);
  out.write(colourSelect("selectColour", "ForeColor", "选择文字颜色", "选择选定文字的颜色。"));
  out.write(colourSelect("selectbgColour", "BackColor", "选择文字背景颜色",
                         "选择选定文字的背景颜色。"));
  out.write(
      "<select id=\"FontSize\" name=\"select\" title=\"字号大小\" onchange=\"FormatText('fontsize', "
      "this[this.selectedIndex].value);\"" +
      statusEvents("选择选定文字的字号大小。") +
      "><option class=\"heading\" selected>字号</option><option value=\"7\">一号</option>"
      "<option value=\"6\">二号</option><option value=\"5\">三号</option><option "
      "value=\"4\">四号</option><option value=\"3\">五号</option><option "
      "value=\"2\">六号</option><option value=\"1\">七号</option></select>");
  out.write(
      "<input type=\"checkbox\" name=\"viewhtml\" value=\"ON\" onclick=\"setMode(this.checked)\">"
      "查看HTML源代码\r\n");
}

void writeToolbar(PageContext& ctx, EditorWindow window) {
  auto& out = ctx.response;
  out.write(kStyle);
  out.write(kHoverScript);
  writeSelects(out);
  out.write(kRowBreak);
  std::string first =
      "<span style=\"width:20;height:20;line-height:14px;word-break:break-all;padding:3px;\" "
      "onmouseover=\"v(this)\" onmouseout=\"d(this)\">" +
      image(kFirstRow[0].icon, kFirstRow[0].title, kFirstRow[0].click) + "</span>";
  for (std::size_t i = 1; i < kFirstRow.size(); ++i)
    first += image(kFirstRow[i].icon, kFirstRow[i].title, kFirstRow[i].click);
  out.write(first + "\r\n");
  out.write(kRowBreak);
  std::string second;
  for (const Button& b : kSecondRow) second += image(b.icon, b.title, b.click);
  out.write(second + "\r\n");
  if (ctx.session[kOutEmailKey].toText() != "1") {
    out.write(
        "<a href=\"javascript:openWin('upload.asp','upload','toolbar=0,location=0,status=0,"
        "menubar=0,scrollbars=0,resizable=0,width=400,height=120')\"" +
        statusEvents("使用系统自带的上传程序上传图片") + ">" + image("upload", "上传图片", "") +
        "</a>\r\n");
  }
  ctx.session.set(kOutEmailKey, Value(""));
  if (window == EditorWindow::FullScreen) {
    out.write(image("fullscreen_minimize", "关闭全屏幕编辑模式", "window.close()") + "\r\n");
  } else {
    out.write(image("fullscreen_maximize", "全屏幕编辑", "FullScreen('FullScreen.asp')") +
              "\r\n");
  }
  out.write(kRowBreak);
}

}  // namespace

void PQeokeditI_init(PageContext& ctx, EditorWindow window, std::string_view routine) {
  guard(ctx, routine, [&] { writeToolbar(ctx, window); });
}

void writeEditorBlock(PageContext& ctx, const EditorBlock& block) {
  auto& out = ctx.response;
  ctx.session.set(kEditContentKey, Value(block.html));
  if (block.pictureUpload == PictureUpload::Hidden) ctx.session.set(kOutEmailKey, Value("1"));
  out.write("<input type=\"hidden\" name=\"ContentPicture\" value=\"\">\r\n");
  PQeokeditI_init(ctx, EditorWindow::Composer, block.routine);
  out.write("<script language=\"javascript\">\r\ndocument.write('<iframe src=\"textbox.asp\" "
            "id=\"message\" name=\"message\" width=\"" +
            std::to_string(block.width) + "\" height=\"" + std::to_string(block.height) +
            "\"></iframe>');\r\nframes.message.document.designMode = \"On\";\r\n</script>\r\n");
  out.write("<input type=\"hidden\" name=\"" + html::attr(block.field) + "\" value=\"\">\r\n");
  out.write("<script src=\"edit.js\" type=\"text/javascript\"></script>\r\n");
}

}  // namespace lumora::runtime::output
