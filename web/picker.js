// The site's one picker: opens a page as a dialog and hands the value the
// page picked to a callback. Both sides load this file.
//
// The page that asks:
//   pickerOpen("Msg.asp?title=...&msg=...&type=1", {width: 300, height: 150},
//              function (value) { if (value == 1) ... });
// options: width, height (the page's size in pixels), title (the caption
// until the page's own title is known), args (what the page reads with
// pickerArguments()), window: true for a window of its own instead of a
// dialog inside the page.
//
// The picked page sets window.returnValue as it goes and calls
// pickerClose() (or pickerClose(value)) to end. Closing the dialog by its
// own box hands back the last window.returnValue the page set.

(function () {
  var open = [];  // the dialogs this page opened, newest last

  function recordOf(win) {
    for (var i = 0; i < open.length; i++) {
      if (open[i].win === win) return open[i];
    }
    return null;
  }

  function readValue(record) {
    try {
      if (record.win && record.win.returnValue !== undefined) return record.win.returnValue;
    } catch (e) {
      // a page of another site: nothing to read
    }
    return record.lastValue;
  }

  function finish(record, value) {
    if (record.done) return;
    record.done = true;
    open.splice(open.indexOf(record), 1);
    if (record.timer) window.clearInterval(record.timer);
    if (record.overlay && record.overlay.parentNode) {
      record.overlay.parentNode.removeChild(record.overlay);
    }
    if (record.popup && !record.popup.closed) record.popup.close();
    if (record.callback) record.callback(value);
  }

  function openInPage(url, options, record) {
    var doc = document;
    var overlay = doc.createElement("div");
    overlay.style.cssText =
        "position:fixed;left:0;top:0;right:0;bottom:0;z-index:10000;" +
        "background:rgba(0,0,0,0.25);display:flex;align-items:center;justify-content:center";
    var box = doc.createElement("div");
    box.style.cssText = "background:#F5F5F5;border:1px solid #336699;box-shadow:0 2px 8px #666";
    var bar = doc.createElement("div");
    bar.style.cssText =
        "background:#336699;color:#ffffff;font-size:12px;height:20px;line-height:20px;" +
        "padding:0 4px;display:flex;justify-content:space-between;cursor:default";
    var caption = doc.createElement("span");
    caption.textContent = options.title || "";
    var closer = doc.createElement("span");
    closer.textContent = "\u00d7";
    closer.title = "关闭";
    closer.style.cursor = "pointer";
    closer.onclick = function () { finish(record, readValue(record)); };
    bar.appendChild(caption);
    bar.appendChild(closer);
    var frame = doc.createElement("iframe");
    frame.style.cssText = "display:block;border:0;width:" + (options.width || 400) +
        "px;height:" + (options.height || 300) + "px";
    frame.onload = function () {
      try {
        if (frame.contentDocument && frame.contentDocument.title) {
          caption.textContent = frame.contentDocument.title;
        }
      } catch (e) {
        // another site's page keeps the given caption
      }
    };
    box.appendChild(bar);
    box.appendChild(frame);
    overlay.appendChild(box);
    doc.body.appendChild(overlay);
    frame.src = url;
    record.overlay = overlay;
    record.win = frame.contentWindow;
  }

  function openWindow(url, options, record) {
    var w = options.width || 400, h = options.height || 300;
    var left = Math.max(0, Math.round((screen.availWidth - w) / 2));
    var top = Math.max(0, Math.round((screen.availHeight - h) / 2));
    var popup = window.open(url, "", "width=" + w + ",height=" + h + ",left=" + left +
                            ",top=" + top + ",scrollbars=yes,resizable=yes");
    if (!popup) return false;
    record.popup = popup;
    record.win = popup;
    // A window closed by its own box: the last value its pages set.
    record.timer = window.setInterval(function () {
      if (popup.closed) finish(record, record.lastValue);
    }, 300);
    return true;
  }

  window.pickerOpen = function (url, options, callback) {
    options = options || {};
    var record = {callback: callback, args: options.args, lastValue: undefined, done: false};
    open.push(record);
    // A blocked pop-up falls back to the dialog inside the page.
    if (!(options.window && openWindow(url, options, record))) openInPage(url, options, record);
    return record;
  };

  // Called by the picked page (through pickerHost_ below).
  window.pickerHost_ = {
    owns: function (win) { return !!recordOf(win); },
    end: function (win, value) {
      var record = recordOf(win);
      if (record) finish(record, value);
      return !!record;
    },
    remember: function (win, value) {
      var record = recordOf(win);
      if (record && value !== undefined) record.lastValue = value;
    },
    args: function (win) {
      var record = recordOf(win);
      return record ? record.args : undefined;
    }
  };

  // ---- the picked page's side ----

  // The window that opened this page as a picker, if one did.
  function host() {
    var candidates = [];
    if (window.parent && window.parent !== window) candidates.push(window.parent);
    if (window.opener) candidates.push(window.opener);
    for (var i = 0; i < candidates.length; i++) {
      try {
        var h = candidates[i].pickerHost_;
        if (h && h.owns(window)) return h;
      } catch (e) {
        // another site's window
      }
    }
    return null;
  }

  window.pickerClose = function (value) {
    var h = host();
    var v = arguments.length ? value : window.returnValue;
    if (!(h && h.end(window, v))) window.close();
  };

  window.pickerArguments = function () {
    var h = host();
    return h ? h.args(window) : undefined;
  };

  // The value so far survives a page change inside the dialog and a window
  // closed by its own box.
  window.addEventListener("pagehide", function () {
    var h = host();
    if (h) h.remember(window, window.returnValue);
  });
})();
