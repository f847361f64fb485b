// The inputs of the user-defined fields and the stored values of their
// posts.
#include "runtime/output/field_inputs.h"

#include <algorithm>

#include "platform/value/vb.h"
#include "runtime/files/picture_type.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/text/link_address.h"
#include "platform/value/whole.h"

namespace lumora::runtime::output {
namespace {

// A definition's switch is on for the exact text "1"; any other text counts as off.
bool flag(const Value& v) { return v.toText() == "1"; }

// The last n characters of s starting k from the end; "" when s is shorter.
std::string fromEnd(const std::string& s, long long k, long long n) {
  // Counts from the end, as the date parts sit at fixed distances from it. In "2024-05-06
  // 07:08:09" (19 characters) k = 14 and n = 2 start at character 6 and give "05".
  const long long len = vb::len(s);
  if (len < k) return {};
  return vb::mid(s, len - k + 1, n);
}

// What the cell writers share for one row. It holds references, so the definition row and the
// stored value must outlive the call that receives it. The number i starts at 1 and ends the name
// of each input in the row.
struct Cell {
  PageContext& ctx;
  const FieldRows& rows;
  const db::Row& d;
  int i;
  const Value& stored;
};

// The select is for the visitor only: the submit script copies its choice into the hidden input
// "xlxl" of the same number, and fieldRefusal and storeFieldValue read that one. The two select
// names tell the script which kind it finds.
void writeListCell(const Cell& c) {
  auto& out = c.ctx.response;
  const bool multiple = flag(c.d["yxdx"]);
  out.write(std::string("<select name=\"") + (multiple ? "zdxlMX" : "zdxlSx") + std::to_string(c.i) + "\"" +
            (multiple ? " multiple" : "") + " style=\"width:260\"><option value=\"\"></option>");
  std::vector<std::string> chosen;
  const std::string value = c.stored.toText();
  // A multiple choice is stored joined by "&", so "A& B" marks the options "A" and "B". A form
  // that adds a record marks none.
  if (c.rows.edit && !vb::trim(value).empty())
    for (const auto& p : vb::split(vb::trim(value), "&")) chosen.push_back(vb::trim(p));
  for (const auto& [v, t] : listOptions(c.ctx, c.d)) {
    const bool on = std::find(chosen.begin(), chosen.end(), vb::trim(v)) != chosen.end();
    out.write("<option value=\"" + html::attr(v) + "\"" + (on ? " selected" : "") + ">" + html::text(t) + "</option>");
  }
  out.write("</select>");
}

// Takes apart the text that dateTimeValue puts together, so the two must change together.
void writeDateTimeCell(const Cell& c) {
  auto& out = c.ctx.response;
  const std::string n = std::to_string(c.i);
  const bool date = flag(c.d["bhrq"]), time = flag(c.d["bhsj"]);
  const std::string s = c.rows.edit ? c.stored.toText() : "";
  std::string y, mo, dd, h, mi, se;
  if (!s.empty() && date) {
    // The offsets count the space dateTimeValue leaves after the date. "2024-05-06 " has 11
    // characters: 11 - 7 = 4 give the year, and the month starts 6 and the day 3 from the end. A
    // time adds eight characters to each distance, so 7, 6 and 3 become 15, 14 and 11.
    const long long k = time ? 15 : 7;
    // The year is whatever stands before the month; a text too short to hold one leaves the input
    // empty.
    y = vb::len(s) > k ? vb::left(s, vb::len(s) - k) : "";
    mo = fromEnd(s, time ? 14 : 6, 2);
    dd = fromEnd(s, time ? 11 : 3, 2);
  }
  // The time ends the text with or without a date before it, so its distances are the same in both
  // cases.
  if (!s.empty() && time) {
    h = fromEnd(s, 8, 2);
    mi = fromEnd(s, 5, 2);
    se = fromEnd(s, 2, 2);
  }
  auto part = [&](const char* name, const char* cls, int max, const std::string& v) {
    return std::string("<input type=\"text\" name=\"") + name + n + "\" id=\"" + name + n + "\" class=\"" + cls +
           "\" maxlength=\"" + std::to_string(max) + "\" size=\"" + std::to_string(max) + "\" value=\"" +
           html::attr(v) + "\">";
  };
  if (date)
    out.write(part("zdyear", "yeartext", 4, y) + "年" + part("zdmonth", "monthtext", 2, mo) + "月" +
              part("zdday", "monthtext", 2, dd) + "日&nbsp;&nbsp;");
  if (time)
    out.write(part("zdhour", "monthtext", 2, h) + "时" + part("zdminute", "monthtext", 2, mi) + "分" +
              part("zdsecond", "monthtext", 2, se) + "秒");
}

void writePictureCell(const Cell& c) {
  auto& out = c.ctx.response;
  const std::string n = std::to_string(c.i);
  // A field with a fixed picture size shows its picture at that size and names the size beside the
  // file input.
  const bool fixed = flag(c.d["xdtp"]);
  // The stored value may be bytes or text, and emptiness is asked of the form it has; a null or
  // empty one gets no image tag.
  const bool bytes = c.stored.kind() == Value::Kind::Bytes;
  const bool hasPicture = !c.stored.isNull() && (bytes ? !c.stored.rawBytes().empty() : !c.stored.toText().empty());
  if (c.rows.edit && hasPicture) {
    // The field goes into the address without the first two characters of its column name, the
    // same cut writeFieldRows makes for "myzdmc". The parameter is appended with "&", so
    // pictureAddress must already carry a query.
    const std::string src = c.rows.pictureAddress + "&zdmc=" + url::param(vb::mid(c.d["zdmc"].toText(), 3));
    out.write("<img src=\"" + html::attr(src) + "\" alt=\"如果您看不到该图片,请您点击下面的刷新按钮.\"" +
              (fixed ? " width=\"" + html::attr(c.d["photowidth"]) + "\" height=\"" + html::attr(c.d["photoheight"]) + "\""
                     : std::string()) + "><br>");
  }
  // A file input cannot be filled with the stored picture. Posting it empty therefore has to mean
  // "keep", which storeFieldValue honours by not setting the column.
  out.write("<br>请选择需要上传的图片" +
            (fixed ? html::text(c.d["photowidth"]) + "*" + html::text(c.d["photoheight"]) : std::string()) +
            "<input type=\"file\" name=\"zd" + n + "\" id=\"zd" + n + "\" style=\"font-size:10pt;\">");
}

void writeYesNoCell(const Cell& c, const std::string& n) {
  std::vector<std::string> choices = vb::split(vb::trim(c.d["zdqsz"].toText()), "&");
  // Makes the two reads below valid whatever the definition holds: a missing choice becomes an
  // empty text and a third one is dropped.
  choices.resize(2);
  const std::string s = c.stored.toText();
  for (int k = 0; k < 2; ++k) {
    // The first choice is compared without outer spaces, the second exactly as defined: "是& 否"
    // posts and stores " 否", and matches it with its space. Adding a record checks neither button.
    const bool on = c.rows.edit && (k == 0 ? vb::trim(s) == vb::trim(choices[0]) : s == choices[1]);
    c.ctx.response.write(std::string(k == 1 ? "&nbsp;&nbsp;" : "") + "<input type=\"radio\" id=\"zd" + n +
                         "\" name=\"zd" + n + "\" value=\"" + html::attr(choices[k]) + "\"" + (on ? " checked" : "") +
                         ">" + html::text(choices[k]));
  }
}

// Chooses the input by the definition's type. Types with a single text value use the name "zd" and
// the row's number, which the script and the storing code read back; dates and lists have input
// names of their own.
void writeFieldCell(const Cell& c) {
  auto& out = c.ctx.response;
  const std::string n = std::to_string(c.i);
  const std::string type = c.d["zdlx"].toText();
  // A number field starts empty even when its definition has a default.
  const std::string fallback = type == "数字型" ? "" : c.d["zdqsz"].toText();
  // With spacedDefaults these three types start with a space before the default, so an empty
  // default still gives " ". An edited record shows its stored value unchanged.
  const bool spaced = c.rows.spacedDefaults && (type == "环视影像型" || type == "备注型" || type == "电子邮件型");
  const std::string value = c.rows.edit ? c.stored.toText() : spaced ? " " + fallback : fallback;
  auto textInput = [&](const std::string& extra) {
    return "<input type=\"text\" name=\"zd" + n + "\" id=\"zd" + n + "\"" + extra + " size=\"50\" value=\"" +
           html::attr(value) + "\">";
  };
  if (type == "字符型" || type == "下载导航型") {
    out.write(textInput(" class=\"longtext\""));
  } else if (type == "环视影像型") {
    // The dialog's window has a name of its own: the lists open this form
    // in their pop-up "newWin", which a dialog of that name would replace.
    out.write(textInput("") +
              "<script language=\"javascript\">function openWinUpload(url) { var w = window.open(url, \"newWinUpload\", "
              "\"toolbar=no,directories=no,status=no,location=no,resizable=no,scrollbars=no,menubar=no,width=500,"
              "height=200\"); w.creator = self; w.focus(); }</script><input type=\"button\" id=\"button3\" "
              "name=\"button3\" value=\"上传\" onclick=\"openWinUpload('TWup.asp?zd=zd" + n + "')\">");
    // The stored picture in the viewer's place: no current browser runs
    // the viewer applet. Only an address of the site or of another host.
    const std::string address = vb::trim(value);
    // The picture is shown for an edited record only; a default offered while adding stays plain
    // text in the input.
    if (c.rows.edit && !address.empty() && isLinkAddress(address))
      out.write("<br><img name=\"ptviewer\" id=\"Applet1\" src=\"" + html::attr(address) +
                "\" style=\"max-width:380px; max-height:310px\" alt=\"环视影像\">");
  } else if (type == "备注型") {
    out.write("<textarea name=\"zd" + n + "\" id=\"zd" + n + "\" rows=\"5\" cols=\"50\">" + html::text(value) +
              "</textarea>");
  } else if (type == "日期时间型") {
    writeDateTimeCell(c);
  } else if (type == "图片型") {
    writePictureCell(c);
  } else if (type == "数字型") {
    out.write(textInput(" maxlength=\"20\" class=\"longtext\""));
  } else if (type == "电子邮件型") {
    // The length in the definition becomes the browser's limit on typing.
    out.write(textInput(" class=\"longtext\" maxlength=\"" + html::attr(c.d["zdcd"]) + "\""));
  } else if (type == "逻辑型") {
    writeYesNoCell(c, n);
  } else if (type == "下拉列表型" || type == "省市网点型") {
    writeListCell(c);
  } else {
    endPage();  // a definition of no known type ends the form here
  }
}

// Names are compared exactly, case included, so a definition that spells its column in another
// case counts as having none.
bool hasColumn(const std::vector<std::string>& columns, const std::string& name) {
  // The first column is the table's key, never a defined field.
  for (std::size_t c = 1; c < columns.size(); ++c)
    if (columns[c] == name) return true;
  return false;
}

}  // namespace

// The order is part of the contract with the form: writeFieldRows numbers the inputs by position
// here, so whoever reads a post by number has to walk the definitions in the same order. UsrID
// settles equal plsx values and keeps the numbering stable.
db::Recordset fieldDefinitions(PageContext& ctx, std::string_view tableName) {
  return ctx.db().query("SELECT * FROM Usr_Fields WHERE TableName = ? ORDER BY plsx, UsrID",
                        {std::string(tableName)});
}

// Gives pairs of the posted value and the shown text.
std::vector<std::pair<std::string, std::string>> listOptions(PageContext& ctx, const db::Row& d) {
  std::vector<std::pair<std::string, std::string>> options;
  const std::string items = d["zdqsz"].toText();
  // The source "0" means that zdqsz holds the choices themselves; with any other source zdqsz is
  // an SQL statement.
  if (d["cszly"].toText() == "0") {
    const std::vector<std::string> pieces = vb::split(vb::trim(items), "&");
    // "A& B" gives the values "A" and "B" with the texts "A" and " B". A text without "&" is a
    // single option and keeps its spaces in both places.
    if (pieces.size() >= 2)
      for (const auto& p : pieces) options.emplace_back(vb::trim(p), p);
    else
      options.emplace_back(items, items);
    return options;
  }
  // The statement comes from the field's definition, hence the read-only query. Its first column
  // serves as both value and text. A statement that fails does not stop the form: the list shows
  // what was gathered until then.
  try {
    for (const auto& r : ctx.db().queryReadOnly(items))
      if (r.size() > 0) options.emplace_back(r[0].toText(), r[0].toText());
  } catch (const db::DbError&) {
    // the administrator was shown the refusal when the field was saved
  }
  return options;
}

// Returns the number of definitions walked, not of rows written. The script counts to myzdsm and
// passes over numbers without inputs, so a smaller count would leave the last fields unchecked.
int writeFieldRows(PageContext& ctx, const FieldRows& rows, const db::Recordset& definitions,
                   const std::vector<std::string>& columns, const std::optional<db::Row>& record) {
  auto& out = ctx.response;
  int i = 0;
  for (const auto& d : definitions) {
    // Counted before the column is looked for, so a skipped definition leaves a gap. Of three
    // definitions whose second has no column, rows 1 and 3 are written and 3 is returned.
    ++i;
    const std::string n = std::to_string(i);
    const std::string zdmc = d["zdmc"].toText();
    // The caller decides what a definition without a column means: the row is left out, or the
    // form fails with the database's own kind of error.
    if (!hasColumn(columns, zdmc)) {
      if (rows.missing == MissingColumn::Skip) continue;
      throw db::DbError(db::kNoSuchField, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    }
    const std::string label = html::text(d["XSMC"]);
    out.write(std::string("<tr height=\"23\" bgcolor=\"") + (i % 2 ? "#f2f8ff" : rows.evenColour) +
              "\"><td nowrap>&nbsp;<font color=\"ff6000\">" + (rows.boldLabel ? "<b>" + label + "</b>" : label) +
              "</font>" + (flag(d["bnwk"]) ? "<font color=\"#ff0000\">&nbsp;*</font>" : "") + "</td><td nowrap>");
    // Only the list types read zdqsz as a statement; for the others it is a default value or the
    // two choices, whatever the source says.
    const bool sqlSource = d["cszly"].toText() != "0" &&
                           (d["zdlx"].toText() == "下拉列表型" || d["zdlx"].toText() == "省市网点型");
    // The script finds these inputs by prefix and row number, so a renamed prefix has to change
    // there too. The server's checks take the definition from the database row instead, and of
    // these inputs read back only "xlxl".
    std::vector<std::pair<const char*, std::string>> hidden = {{"myzdlx", d["zdlx"].toText()}};
    if (rows.definitionInputs) hidden.emplace_back("myzdmc", vb::mid(zdmc, 3));
    hidden.insert(hidden.end(), {{"myxsmc", d["XSMC"].toText()},
                                 {"mybnwk", d["bnwk"].toText()},
                                 {"myzdcd", d["zdcd"].toText()},
                                 {"xdcd", d["xdcd"].toText()}});
    // A list's statement stays on the server.
    if (rows.definitionInputs) hidden.emplace_back("zdqsz", sqlSource ? std::string() : d["zdqsz"].toText());
    // "xlxl" is written empty even for an edited record; the submit script fills it from the
    // select.
    hidden.insert(hidden.end(), {{"mybhrq", d["bhrq"].toText()},
                                 {"mybhsj", d["bhsj"].toText()},
                                 {"yxdx", d["yxdx"].toText()},
                                 {"xlxl", ""}});
    for (const auto& [prefix, value] : hidden)
      out.write(std::string("<input type=\"hidden\" id=\"") + prefix + n + "\" name=\"" + prefix + n +
                "\" value=\"" + html::attr(value) + "\">");
    // A named local, because the cell keeps a reference to it. Without a record it is an empty
    // value.
    const Value stored = record ? (*record)[zdmc] : Value();
    writeFieldCell({ctx, rows, d, i, stored});
    out.write("</td></tr>\r\n");
  }
  return i;
}

// Functions that the checks in kFieldChecksScript call. That script is only the rest of a
// function: the page writes its opening, with the form as f, and also supplies IsNumeric, CInt and
// IsValidEmail. The refuse function returns false so that a check can show its message and stop
// the submit in one statement. vbTrim removes spaces only, not tabs or line ends. The length rule
// is read again by the C++ lengthFits below, so a change to one belongs in both.
const std::string_view kFieldCheckHelpers = R"JS(function vbTrim(s) { return String(s).replace(/^ +| +$/g, ""); }
function allIn(text, legal) {
  for (var i = 0; i < text.length; i++) if (legal.indexOf(text.charAt(i)) < 0) return false;
  return true;
}
// The message, then the focus where the check names an input.
function refuse(message, input, focusAfter) {
  alert(message);
  if (input) input.focus();
  return false;
}
// The permitted lengths: items split at ",", each a length or a range
// "a-b"; an item that reads as neither permits nothing.
function lengthFits(n, rule) {
  var items = String(rule).split(",");
  for (var i = 0; i < items.length; i++) {
    var item = items[i];
    if (IsNumeric(item)) { if (n == CInt(item)) return true; continue; }
    var parts = item.split("-");
    if (parts.length < 2 || !IsNumeric(parts[0]) || !IsNumeric(parts[1])) continue;
    if (n >= CInt(parts[0]) && n <= CInt(parts[1])) return true;
  }
  return false;
}
function openWin(url) {
  var w = window.open(url, "newWinDis", "directories=no,scrollbars=yes,location=no,resizable=yes,left=120,top=135,menubar=no,width=520,height=330");
  w.creator = self;
  w.focus();
}
)JS";

// The loop over the defined fields is the same text for every form: all
// that varies is read from each field's hidden definition inputs.
const std::string_view kFieldChecksScript = R"JS(  var count = CInt(f.myzdsm.value) || 0;
  for (var i = 1; i <= count; i++) {
    var el = function (name) { return f.elements[name + i]; };
    // A definition the form wrote no row for has nothing to check.
    if (!el("myzdlx")) continue;
    var t = el("myzdlx").value, name = el("myxsmc").value, required = el("mybnwk").value == "1";
    var empty = "对不起,“" + name + "”不能为空！";
    if (t == "字符型" || t == "下载导航型") {
      var v = el("zd").value, rule = el("myzdcd").value;
      if (required && v == "") return refuse(empty, el("zd"), true);
      if (el("xdcd").value == "1" && rule != "" && !lengthFits(v.length, rule)) return refuse("对不起,“" + name + "”的有效长度为：" + rule, null);
      if (el("xdcd").value != "1" && v.length > CInt(rule)) { el("zd").focus(); return refuse("对不起,“" + name + "”的有效长度为：" + rule, null); }
    } else if (t == "备注型") {
      if (required && el("zd").value == "") return refuse(empty, el("zd"), true);
    } else if (t == "日期时间型") {
      if (el("mybhrq").value == "1") {
        var y = el("zdyear"), m = el("zdmonth"), d = el("zdday");
        if (required && (y.value == "" || m.value == "" || d.value == "")) return refuse("对不起,“年、月、日”不能为空！", y, true);
        if (y.value != "" && !IsNumeric(y.value)) return refuse("对不起,“年”必须为数字。", y, true);
        if (m.value != "" && !IsNumeric(m.value)) return refuse("对不起,“月”必须为数字。", m, true);
        if (m.value != "" && (CInt(m.value) < 1 || CInt(m.value) > 12)) return refuse("对不起,“月”的有效范围1-12。", m, true);
        if (d.value != "" && !IsNumeric(d.value)) return refuse("对不起,“日”必须为数字。", d, true);
        if (d.value != "" && (CInt(d.value) < 1 || CInt(d.value) > 31)) return refuse("对不起,“日”的有效范围1-31。", d, true);
      }
      if (el("mybhsj").value == "1") {
        var h = el("zdhour"), n = el("zdminute"), s = el("zdsecond");
        if (required && (h.value == "" || n.value == "" || s.value == "")) return refuse("对不起,“时、分、秒”不能为空！", h, true);
        if (h.value != "" && !IsNumeric(h.value)) return refuse("对不起,“小时”必须为数字。", h, true);
        if (h.value != "" && (CInt(h.value) < 0 || CInt(h.value) > 24)) return refuse("对不起,“小时”的有效范围0-24。", h, true);
        if (n.value != "" && !IsNumeric(n.value)) return refuse("对不起,“分”必须为数字。", n, true);
        if (n.value != "" && (CInt(n.value) < 0 || CInt(n.value) > 60)) return refuse("对不起,“分”的有效范围0-60。", n, true);
        if (s.value != "" && !IsNumeric(s.value)) return refuse("对不起,“秒”必须为数字。", s, true);
        if (s.value != "" && (CInt(s.value) < 0 || CInt(s.value) > 60)) return refuse("对不起,“秒”的有效范围0-60。", s, true);
      }
    } else if (t == "图片型") {
      if (f.addoreditinfo.value == "add" && required && el("zd").value == "") return refuse(empty, null);
    } else if (t == "数字型") {
      if (required && el("zd").value == "") return refuse(empty, el("zd"), true);
      if (vbTrim(el("zd").value) != "" && !IsNumeric(vbTrim(el("zd").value))) return refuse("对不起,“" + name + "”必须为数字。", el("zd"), true);
    } else if (t == "电子邮件型") {
      if (required && el("zd").value == "") return refuse(empty, el("zd"), true);
      if (vbTrim(el("zd").value) != "" && !IsValidEmail(vbTrim(el("zd").value))) { el("zd").focus(); return refuse("对不起,电子邮件不合法。", null); }
    } else if (t == "逻辑型") {
      var r = el("zd");
      if (required && !r[0].checked && !r[1].checked) return refuse("对不起,“" + name + "”必须选择其中一项！", null);
    } else if (t == "下拉列表型" || t == "省市网点型") {
      var single = el("yxdx").value == "0";
      if (single) {
        if (required && el("zdxlSx").value == "") return refuse(empty, null);
        el("xlxl").value = el("zdxlSx").value;
      } else {
        var list = el("zdxlMX"), chosen = [], any = false;
        for (var k = 0; k < list.options.length; k++)
          if (list.options[k].selected) { chosen.push(list.options[k].value); any = true; }
        if (required && !any) return refuse(empty, null);
        el("xlxl").value = chosen.join("&");
      }
    }
  }
  return true;
}
)JS";

namespace {

// The last n characters of the padded text, as Right("00" & x, 2) gives.
std::string padded(std::string_view zeros, const std::string& part) {
  // Puts the zeros in front and keeps as many characters from the right as there are zeros: "7"
  // becomes "007" and then "07", an empty part becomes "00", and "123" is cut to "23".
  return vb::right(std::string(zeros) + part, static_cast<long long>(zeros.size()));
}

}  // namespace

// Builds the stored text from the separate inputs: 2024, 5, 6 and 7, 8, 9 give "2024-05-06
// 07:08:09". The definition's switches decide which half is present.
std::string dateTimeValue(const UpLoadClass& up, const db::Row& d, const std::string& n) {
  auto in = [&](const std::string& name) { return up.Form(name + n).toText(); };
  std::string v;
  // The space after the day stays even when no time follows, because writeDateTimeCell counts it.
  // A date left blank is stored as "0000-00-00 ", not as an empty text.
  if (flag(d["bhrq"]))
    v += padded("0000", in("zdyear")) + "-" + padded("00", vb::trim(in("zdmonth"))) + "-" + padded("00", in("zdday")) +
         " ";
  if (flag(d["bhsj"]))
    v += padded("00", in("zdhour")) + ":" + padded("00", vb::trim(in("zdminute"))) + ":" + padded("00", in("zdsecond"));
  return v;
}

std::string linkValue(const Request& request, const std::string& posted) {
  // An address that already starts with "http" is kept as posted; any other is taken as relative
  // to the folder of the page that receives the post.
  if (posted.rfind("http", 0) == 0) return posted;
  const std::string page = request.serverVariable("URL");
  // Cutting after the last slash leaves the folder: for the page /records/save.asp the posted
  // files/a.zip becomes the server's name followed by /records/files/a.zip.
  return "http://" + request.serverVariable("SERVER_NAME") + page.substr(0, page.rfind('/') + 1) + posted;
}

// No value stands alike for no file, an empty one, one over the limit and one of another type, so
// a caller cannot tell these apart. The type is read from the bytes, not from the file's name or
// what the browser declared.
std::optional<Value> postedPicture(UpLoadClass& up, std::string_view field, std::size_t maxBytes) {
  const Value data = up.GetData(field);
  if (data.kind() != Value::Kind::Bytes || data.rawBytes().empty()) return std::nullopt;
  // A limit of 0 means none; fieldRefusal asks that way, while storeFieldValue passes its caller's
  // limit. A picture of exactly maxBytes is accepted.
  if (maxBytes > 0 && data.rawBytes().size() > maxBytes) return std::nullopt;
  const std::string_view type = pictureType(data.rawBytes());
  if (type != "image/jpeg" && type != "image/gif" && type != "image/png" && type != "image/bmp") return std::nullopt;
  return data;
}

namespace {

// The permitted lengths of a limited field, as lengthFits() of the client
// reads them: items split at ",", each a length or a range "a-b".
bool lengthFits(long long length, const std::string& rule) {
  // One fitting item is enough: "6,8-10" permits 6, 8, 9 and 10 but not 7.
  for (const std::string& item : vb::split(rule, ",")) {
    if (const auto exact = whole::read(item, whole::kKey)) {
      if (length == *exact) return true;
      continue;
    }
    const std::vector<std::string> bounds = vb::split(item, "-");
    // An item that cannot be read permits nothing but does not end the search, so a rule made only
    // of such items refuses every length.
    if (bounds.size() < 2) continue;
    const auto low = whole::read(bounds[0], whole::kKey), high = whole::read(bounds[1], whole::kKey);
    // Both ends belong to the range; one written backwards, as "10-8", fits no length.
    if (low && high && length >= *low && length <= *high) return true;
  }
  return false;
}

bool isNumber(const std::string& s) { return vb::isNumeric(Value(s)); }

// A part of a date or time: empty, or a number within the bounds.
std::optional<std::string> partRefusal(const std::string& v, const char* label, double low, double high) {
  // Whether a part may be empty is settled by the caller before this is asked.
  if (v.empty()) return std::nullopt;
  const std::string l(label);
  if (!isNumber(v)) return "对不起,“" + l + "”必须为数字。";
  const double x = Value(v).toDouble();
  // The bounds themselves are accepted. The message prints them as whole numbers, so they should
  // be given whole.
  if (x < low || x > high)
    return "对不起,“" + l + "”的有效范围" + std::to_string(static_cast<int>(low)) + "-" +
           std::to_string(static_cast<int>(high)) + "。";
  return std::nullopt;
}

// Checks the date before the time and answers with the first refusal. A required half needs all
// three of its parts.
std::optional<std::string> dateTimeRefusal(UpLoadClass& up, const db::Row& d, const std::string& n, bool required) {
  auto in = [&](const char* name) { return up.Form(name + n).toText(); };
  if (flag(d["bhrq"])) {
    const std::string y = in("zdyear"), m = in("zdmonth"), day = in("zdday");
    if (required && (y.empty() || m.empty() || day.empty())) return "对不起,“年、月、日”不能为空！";
    // The year has no range, so it is tested here and not through partRefusal.
    if (!y.empty() && !isNumber(y)) return "对不起,“年”必须为数字。";
    if (auto r = partRefusal(m, "月", 1, 12)) return r;
    if (auto r = partRefusal(day, "日", 1, 31)) return r;
  }
  if (flag(d["bhsj"])) {
    const std::string h = in("zdhour"), mi = in("zdminute"), sec = in("zdsecond");
    if (required && (h.empty() || mi.empty() || sec.empty())) return "对不起,“时、分、秒”不能为空！";
    // The bounds, 24 and 60 included, are those of the browser's script, so both sides accept the
    // same parts.
    if (auto r = partRefusal(h, "小时", 0, 24)) return r;
    if (auto r = partRefusal(mi, "分", 0, 60)) return r;
    if (auto r = partRefusal(sec, "秒", 0, 60)) return r;
  }
  return std::nullopt;
}

}  // namespace

// The server's counterpart of kFieldChecksScript, for posts that did not run it. It returns the
// message to show, or no value when the field may be stored, and n is the row number the form gave
// the field. A rule changed here has to change in the script as well.
std::optional<std::string> fieldRefusal(UpLoadClass& up, const db::Row& d, const std::string& n, bool adding) {
  const std::string type = d["zdlx"].toText();
  const std::string name = d["XSMC"].toText();
  const bool required = flag(d["bnwk"]);
  const std::string empty = "对不起,“" + name + "”不能为空！";
  const std::string v = up.Form("zd" + n).toText();
  if (type == "字符型" || type == "下载导航型") {
    const std::string rule = d["zdcd"].toText();
    if (required && v.empty()) return empty;
    const std::string tooLong = "对不起,“" + name + "”的有效长度为：" + rule;
    // The switch decides how zdcd is read: on, it is a list of lengths and ranges such as
    // "6,8-10"; off, it is one maximum such as "20". An empty rule sets no limit either way, and
    // neither does a maximum that is not a whole number.
    if (flag(d["xdcd"])) {
      if (!rule.empty() && !lengthFits(vb::len(v), rule)) return tooLong;
    } else if (const auto most = whole::read(rule, whole::kKey); most && vb::len(v) > *most) {
      return tooLong;
    }
  } else if (type == "备注型") {
    if (required && v.empty()) return empty;
  } else if (type == "日期时间型") {
    return dateTimeRefusal(up, d, n, required);
  } else if (type == "图片型") {
    // Asked only while adding, since an edit without a new file keeps the stored picture. The size
    // is not judged here, as 0 means no limit, but a file that is not one of the four picture
    // types counts as missing.
    if (adding && required && !postedPicture(up, "zd" + n, 0)) return empty;
  } else if (type == "数字型" || type == "电子邮件型") {
    if (required && v.empty()) return empty;
    const std::string t = vb::trim(v);
    // Nothing is left to test for format.
    if (t.empty()) return std::nullopt;
    if (type == "数字型" && !isNumber(t)) return "对不起,“" + name + "”必须为数字。";
    if (type == "电子邮件型" && !isEmailAddress(t)) return "对不起,电子邮件不合法。";
  } else if (type == "逻辑型") {
    // A browser posts nothing for a pair of radio buttons with neither checked, so the text is
    // empty then.
    if (required && v.empty()) return "对不起,“" + name + "”必须选择其中一项！";
  } else if (type == "下拉列表型" || type == "省市网点型") {
    // Reads the hidden copy of the choice, as storeFieldValue does, so that the value tested is
    // the value stored.
    if (required && up.Form("xlxl" + n).toText().empty()) return empty;
  }
  // Reached also by types without a branch above, such as "环视影像型", which are accepted without a
  // check.
  return std::nullopt;
}

// Sets one field's column in the record and leaves saving the record to the caller. The checks of
// fieldRefusal are not repeated here.
void storeFieldValue(db::Recordset& record, UpLoadClass& up, const Request& request, const db::Row& d,
                     const std::string& n, std::size_t maxPictureBytes) {
  const std::string zdmc = d["zdmc"].toText();
  bool found = false;
  // Starts at 1 because, as in hasColumn, the first column is the key, so a definition that names
  // the key is never written. The column is looked for before the type matters, so a missing one
  // throws even when nothing would be stored.
  for (int c = 1; c < record.fieldCount(); ++c) found = found || record.fieldName(c) == zdmc;
  if (!found) throw db::DbError(db::kNoSuchField, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  const std::string type = d["zdlx"].toText();
  auto in = [&](const std::string& name) { return up.Form(name + n).toText(); };
  if (type == "日期时间型") {
    record.set(zdmc, dateTimeValue(up, d, n));
  } else if (type == "下拉列表型" || type == "省市网点型") {
    record.set(zdmc, in("xlxl"));
  } else if (type == "下载导航型") {
    const std::string posted = in("zd");
    // An empty link leaves the column as it was; through linkValue it would become the address of
    // the page's folder.
    if (!posted.empty()) record.set(zdmc, linkValue(request, posted));
  } else if (type == "图片型") {
    // With no acceptable picture the column is not touched, which keeps the old picture when a
    // record is edited.
    if (const std::optional<Value> picture = postedPicture(up, "zd" + n, maxPictureBytes)) record.set(zdmc, *picture);
  } else {
    // The remaining types store the text as posted, so an input emptied during an edit also
    // empties the column.
    record.set(zdmc, in("zd"));
  }
}

}  // namespace lumora::runtime::output
