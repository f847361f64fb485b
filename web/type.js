// Shared client script of the system's pages. Pages load it in their head;
// functions are added here as pages come to call them.

// The page language's IsNumeric, CInt and IsDate as the server reads them,
// for the client checks that the forms run before they post.

// The text without the blanks (space, tab, line ends) around it.
function vbBlankTrim(s) {
  return String(s).replace(/^[ \t\r\n]+|[ \t\r\n]+$/g, "");
}

// A decimal number (sign, fraction, exponent) or "&H" and at most eight hex
// digits, blanks around it allowed; the empty text is no number.
function IsNumeric(v) {
  if (typeof v == "number") return isFinite(v);
  var s = vbBlankTrim(v == null ? "" : v);
  if (/^&[hH][0-9A-Fa-f]+$/.test(s)) return parseInt(s.substring(2), 16) <= 0xFFFFFFFF;
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(s)) return false;
  return isFinite(parseFloat(s));
}

// Round half to even, as CInt and CLng round.
function vbRound(x) {
  var lower = Math.floor(x), fraction = x - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return lower % 2 == 0 ? lower : lower + 1;
}

// CInt of a numeric text or number; NaN for anything else (where the page
// language stops with a type mismatch).
function CInt(v) {
  if (!IsNumeric(v)) return NaN;
  var s = vbBlankTrim(v);
  if (/^&[hH]/.test(s)) {
    var bits = parseInt(s.substring(2), 16);
    return bits <= 0xFFFF ? (bits > 0x7FFF ? bits - 0x10000 : bits) : bits;
  }
  return vbRound(parseFloat(s));
}

function vbDaysInMonth(y, m) {
  if (m == 2) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 29 : 28;
  return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}

// IsDate: "yyyy-M-d", "yyyy/M/d" or "yyyy年M月d日", optionally followed by a
// time "H:mm[:ss[.fff]]", or a time alone; blanks around it allowed.
function IsDate(v) {
  var s = String(v == null ? "" : v).replace(/^ +| +$/g, "");
  var time = "(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d{1,9})?)?";
  var m = new RegExp("^(\\d{4})(?:-(\\d{1,2})-(\\d{1,2})|/(\\d{1,2})/(\\d{1,2})|年(\\d{1,2})月(\\d{1,2})日)" +
                     "(?:(?:T| +)" + time + ")?$").exec(s);
  var t;
  if (m) {
    var month = +(m[2] || m[4] || m[6]), day = +(m[3] || m[5] || m[7]);
    if (month < 1 || month > 12 || day < 1 || day > vbDaysInMonth(+m[1], month)) return false;
    t = m.slice(8);
    if (t[0] === undefined || t[0] === "") return true;
  } else {
    var only = new RegExp("^" + time + "$").exec(s);
    if (!only) return false;
    t = only.slice(1);
  }
  return +t[0] <= 23 && +t[1] <= 59 && (t[2] === undefined || t[2] === "" || +t[2] <= 59);
}

// isDate: the date checks of the search dialogs; the same rule as IsDate.
function isDate(v) {
  return IsDate(v);
}

// The e-mail rule of the field and record forms: one "@", both parts
// non-empty of a-z, digits, "_", "-" and "." (any letter case), neither part
// starting or ending with ".", a "." after the "@" with a last label of two
// or three characters, and no "..".
function IsValidEmail(email) {
  var parts = String(email).split("@");
  if (parts.length != 2 || parts[0] == "" || parts[1] == "") return false;
  for (var i = 0; i < 2; i++) {
    if (!/^[a-z0-9_.\-]+$/.test(parts[i].toLowerCase())) return false;
    if (parts[i].charAt(0) == "." || parts[i].charAt(parts[i].length - 1) == ".") return false;
  }
  if (parts[1].indexOf(".") < 0) return false;
  var last = parts[1].substring(parts[1].lastIndexOf(".") + 1);
  if (last.length < 2 || last.length > 3) return false;
  return String(email).indexOf("..") < 0;
}

// 1 when the text is a number, 0 when it is not (the settings forms'
// checks count 0 as "not a number").
function isNumber(text) {
  return IsNumeric(text) ? 1 : 0;
}

// The two-list choosers: AddItem copies the selected entries of one list to
// the end of another (text and value kept; a value already there is not
// added twice), DeleteItem removes the selected entries of a list; so an
// entry taken out again can be chosen anew. A page
// that writes functions of these names itself keeps its own.
if (typeof window.AddItem !== "function") {
  window.AddItem = function (fromId, toId) {
    var from = document.getElementById(fromId) || document.getElementsByName(fromId)[0];
    var to = document.getElementById(toId) || document.getElementsByName(toId)[0];
    if (!from || !to) return;
    for (var i = 0; i < from.options.length; i++) {
      var o = from.options[i];
      if (!o.selected) continue;
      var known = false;
      for (var k = 0; k < to.options.length; k++) if (to.options[k].value == o.value) known = true;
      if (!known) to.options[to.options.length] = new Option(o.text, o.value);
      o.selected = false;
    }
  };
}
if (typeof window.DeleteItem !== "function") {
  window.DeleteItem = function (listId) {
    var list = document.getElementById(listId) || document.getElementsByName(listId)[0];
    if (!list) return;
    for (var i = list.options.length - 1; i >= 0; i--) if (list.options[i].selected) list.remove(i);
  };
}

// Symbol fonts: a few pages write a bullet or an arrow as a letter in
// Wingdings, "Wingdings 2" or Webdings, which current systems lack, so the
// bare letter showed ("8" before a plan's name reads as a count). Each such
// letter is shown as the symbol it stands for, here and in what a page
// writes into itself later (the monitor's lines in the bottom bar).
(function () {
  var symbols = {
    "wingdings": { "v": "\u2756" },
    "wingdings 2": { "8": "\u25B8" },
    "webdings": { "6": "\u25BC" }
  };
  function showSymbols(root) {
    if (!root || !root.querySelectorAll) return;
    var fonts = root.querySelectorAll("font[face]");
    for (var i = 0; i < fonts.length; i++) {
      var font = fonts[i];
      var map = symbols[String(font.getAttribute("face")).toLowerCase()];
      if (!map || font.children.length > 0) continue;
      var text = font.textContent, shown = "";
      for (var k = 0; k < text.length; k++) shown += map[text.charAt(k)] || text.charAt(k);
      if (shown != text) font.textContent = shown;
    }
  }
  function start() {
    showSymbols(document);
    if (window.MutationObserver && document.body)
      new MutationObserver(function () { showSymbols(document.body); })
          .observe(document.body, { childList: true, subtree: true });
  }
  if (document.readyState == "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();

// The portal's registration: its save answers a stored registration with a
// box that has no button, where a new customer would stop. This script
// posts the registration itself; when it is stored, the same text shows in
// the box whose button opens the portal's sign-in, and any other answer (a
// refusal, an error) shows as the post would have shown it.
(function () {
  var signIn = "customerhome/systemfile/login.asp";
  document.addEventListener("submit", function (event) {
    var form = event.target;
    if (event.defaultPrevented || !/\/HomeNewCustomerDO\.asp$/i.test(form.action || "") ||
        !form.addoreditinfo || form.addoreditinfo.value != "add" || !window.fetch || !window.FormData)
      return;
    event.preventDefault();
    fetch(form.action, { method: "POST", body: new FormData(form), credentials: "same-origin" }).then(function (r) {
      if (!r.redirected) {
        form.submit();
      } else if (/\/MessageBoxNone\.asp$/i.test(new URL(r.url).pathname)) {
        location.href = "MessageBoxURL.asp?msg=" + encodeURIComponent(new URL(r.url).searchParams.get("msg") || "") +
            "&url=" + encodeURIComponent(signIn);
      } else {
        location.href = r.url;
      }
    }, function () { form.submit(); });
  });
})();
