// The rich-text editor's client script. The toolbar written by the editor
// include calls these functions; they act on the editing frame "message"
// of this window (a composer or the full-screen window), whose document is
// in design mode. Every folder that holds composers serves this one file.

(function () {
  "use strict";

  function frameWindow() {
    return window.frames.message || null;
  }
  function frameDocument() {
    var w = frameWindow();
    return w ? w.document : null;
  }

  // The frame's document is replaced when textbox.asp arrives, which ends
  // the design mode set on the blank one; set it again on every load.
  function designOn() {
    var d = frameDocument();
    if (d && d.designMode.toLowerCase() !== "on") d.designMode = "on";
  }
  var frameElement = document.getElementById("message");
  if (frameElement) frameElement.addEventListener("load", designOn);
  designOn();

  // The selection inside the frame, kept while the focus is elsewhere (a
  // select of the toolbar, a prompt, the picture dialog).
  var savedRange = null;
  function saveRange() {
    var d = frameDocument();
    if (!d || !d.getSelection) return;
    var s = d.getSelection();
    if (s.rangeCount > 0) savedRange = s.getRangeAt(0).cloneRange();
  }
  function restoreRange() {
    var w = frameWindow(), d = frameDocument();
    if (!w || !d) return;
    w.focus();
    if (savedRange && d.getSelection) {
      var s = d.getSelection();
      if (s.rangeCount === 0 || !d.body.contains(s.getRangeAt(0).startContainer)) {
        s.removeAllRanges();
        s.addRange(savedRange);
      }
    }
  }
  function watchFrame() {
    var d = frameDocument();
    if (!d || d._editWatched) return;
    d._editWatched = true;
    d.addEventListener("keyup", saveRange);
    d.addEventListener("mouseup", saveRange);
    d.addEventListener("input", saveRange);
  }
  if (frameElement) frameElement.addEventListener("load", watchFrame);
  watchFrame();

  // The commands' standard names, by their lower-cased toolbar spelling.
  var commands = {
    selectall: "selectAll", cut: "cut", copy: "copy", paste: "paste", "delete": "delete",
    undo: "undo", redo: "redo", bold: "bold", italic: "italic", underline: "underline",
    justifyleft: "justifyLeft", justifycenter: "justifyCenter", justifyright: "justifyRight",
    insertunorderedlist: "insertUnorderedList", insertorderedlist: "insertOrderedList",
    outdent: "outdent", indent: "indent", inserthorizontalrule: "insertHorizontalRule",
    superscript: "superscript", subscript: "subscript", removeformat: "removeFormat",
    createlink: "createLink", unlink: "unlink", fontname: "fontName", forecolor: "foreColor",
    backcolor: "backColor", fontsize: "fontSize", insertimage: "insertImage"
  };

  function exec(name, value) {
    var d = frameDocument();
    if (!d) return false;
    restoreRange();
    try {
      return d.execCommand(name, false, value === undefined ? null : value);
    } catch (e) {
      return false;
    } finally {
      saveRange();
    }
  }

  function insertHTML(markup) {
    if (!exec("insertHTML", markup)) {
      var d = frameDocument();
      if (d) d.body.insertAdjacentHTML("beforeend", markup);
    }
  }

  function attr(text) {
    return String(text).replace(/&/g, "&amp;").replace(/"/g, "&quot;")
      .replace(/</g, "&lt;").replace(/>/g, "&gt;");
  }

  function ask(message, start) {
    var answer = window.prompt(message, start || "");
    if (answer === null) return null;
    answer = answer.replace(/^\s+|\s+$/g, "");
    return answer === "" ? null : answer;
  }

  // Only web addresses and addresses of this site go into the markup.
  function address(message, start) {
    var a = ask(message, start);
    if (a === null) return null;
    if (/^[a-z][a-z0-9+.\-]*:/i.test(a) && !/^(https?|ftp|mms|rtsp):/i.test(a)) {
      window.alert("地址无效");
      return null;
    }
    return a;
  }

  window.FormatText = function (command, value) {
    var key = String(command).toLowerCase();
    var name = commands[key];
    if (!name) return;
    if (name === "createLink") {
      var url = address("请输入超级链接地址：", "http://");
      if (url !== null) exec("createLink", url);
      return;
    }
    if ((name === "foreColor" || name === "backColor") && !/^#[0-9a-f]{6}$/i.test(value || "")) return;
    if (name === "fontSize" && !/^[1-7]$/.test(value || "")) return;
    if (name === "fontName" && !value) return;
    if (name === "paste" && !exec("paste") && navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then(function (t) { exec("insertText", t); }, function () {});
      return;
    }
    if (name === "paste") return;
    exec(name, value);
  };

  // The source view: the frame shows its HTML as text to edit, and back.
  window.setMode = function (checked) {
    var d = frameDocument();
    if (!d) return;
    if (checked) {
      var html = d.body.innerHTML;
      d.body.textContent = html;
      d.body.style.fontFamily = "Courier New, monospace";
      d.body.style.whiteSpace = "pre-wrap";
    } else {
      var source = d.body.textContent;
      d.body.style.fontFamily = "";
      d.body.style.whiteSpace = "";
      d.body.innerHTML = source;
    }
    savedRange = null;
  };

  window.FullScreen = function (url) {
    var w = window.open(url, "_blank",
      "toolbar=0,location=0,status=0,menubar=0,scrollbars=0,resizable=1");
    if (w) w.creator = window;
    return w;
  };

  // The host pages keep an openWin(url) of their own for their pickers;
  // the toolbar's call with a window name and features opens the picture
  // dialog, every other call goes to the host's function.
  var hostOpenWin = typeof window.openWin === "function" ? window.openWin : null;
  window.openWin = function (url, name, features) {
    if (arguments.length >= 3 || !hostOpenWin) {
      saveRange();
      return window.open(url, name || "_blank", features || "");
    }
    return hostOpenWin.apply(this, arguments);
  };

  // The picture receiver calls this in the window that opened its dialog.
  window.EditorInsertPicture = function (src) {
    if (!exec("insertImage", src)) insertHTML('<img src="' + attr(src) + '">');
  };

  window.hr = function () {
    insertHTML('<hr size="2" color="#336699" noshade>');
  };

  window.FIELDSET = function () {
    var title = ask("请输入栏目框的标题：", "");
    if (title === null) return;
    insertHTML('<fieldset><legend>' + attr(title) + '</legend><br></fieldset>');
  };

  window.iframe = function () {
    var url = address("请输入网页地址：", "http://");
    if (url === null) return;
    insertHTML('<iframe src="' + attr(url) + '" width="500" height="300" frameborder="0"></iframe>');
  };

  window.fortable = function () {
    var rows = parseInt(ask("请输入表格的行数：", "3"), 10);
    var cols = parseInt(ask("请输入表格的列数：", "3"), 10);
    if (!(rows > 0 && cols > 0)) return;
    rows = Math.min(rows, 100);
    cols = Math.min(cols, 30);
    var markup = '<table border="1" cellspacing="0" cellpadding="2" width="100%">';
    for (var r = 0; r < rows; r++) {
      markup += "<tr>";
      for (var c = 0; c < cols; c++) markup += "<td>&nbsp;</td>";
      markup += "</tr>";
    }
    insertHTML(markup + "</table>");
  };

  function media(message, type) {
    var url = address(message, "http://");
    if (url === null) return;
    insertHTML('<embed src="' + attr(url) + '" type="' + type +
      '" width="400" height="300" autostart="true" loop="false">');
  }
  window.swf = function () { media("请输入FLASH文件地址：", "application/x-shockwave-flash"); };
  window.wmv = function () { media("请输入视频文件地址（avi、wmv、asf）：", "video/x-ms-wmv"); };
  window.rm = function () { media("请输入RealPlay文件地址（rm、ra、ram）：", "audio/x-pn-realaudio-plugin"); };

  window.pic = function () {
    var url = address("请输入图片地址（gif、jpg、png、bmp）：", "http://");
    if (url === null) return;
    window.EditorInsertPicture(url);
  };
})();
