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
// All of a picker can always be reached. A dialog is drawn over the page
// that asks when it fits there; else over the page whose dialog (or frame)
// that page is shown in, the first up the line where it fits; else it gets
// a window of its own at its size. Only when that window is blocked is it
// drawn where it does not fit, in a box that scrolls.
// pickerOpen gives back a handle: `win` is the window the picked page is
// shown in, `popup` that window when it is one of its own.
//
// The picked page sets window.returnValue as it goes and calls
// pickerClose() (or pickerClose(value)) to end. Closing the dialog by its
// own box hands back the last window.returnValue the page set. A picker
// ends, handing nothing back, when the page that opened it goes, and so do
// the pickers its own page opened.

(function () {
  var open = [];  // the dialogs and windows this page shows, newest last
  // Pages may take window.open over; a picker's window is the browser's own.
  var openWindowOf = window.open;
  var kBar = 20, kBorder = 1;  // the dialog's title bar and border around the page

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

  // Ends the record, and first every record its page opened; those hand
  // nothing back, since the page that asked has gone.
  function finish(record, value, silent) {
    if (record.done) return;
    record.done = true;
    endOpenedBy(record.win);
    open.splice(open.indexOf(record), 1);
    if (record.timer) window.clearInterval(record.timer);
    if (record.overlay && record.overlay.parentNode) {
      record.overlay.parentNode.removeChild(record.overlay);
    }
    if (record.popup && !record.popup.closed) record.popup.close();
    if (record.callback && !silent) record.callback(value);
  }

  function endOpenedBy(win) {
    var theirs = open.filter(function (r) { return r.opener === win; });
    for (var i = theirs.length - 1; i >= 0; i--) finish(theirs[i], undefined, true);
  }

  // The part of the window's page that a fixed box covers (scroll bars
  // left out).
  function viewOf(win) {
    var root = win.document.scrollingElement || win.document.documentElement;
    return {width: root ? root.clientWidth : win.innerWidth, height: root ? root.clientHeight : win.innerHeight};
  }

  function dialogFits(win, options) {
    var view = viewOf(win);
    return width(options) + 2 * kBorder <= view.width && height(options) + kBar + 2 * kBorder <= view.height;
  }

  function width(options) { return options.width || 400; }
  function height(options) { return options.height || 300; }

  // The picker of the page this window is shown in (its parent's, when
  // the parent shows pickers), or null.
  function parentPicker(win) {
    try {
      if (win.parent && win.parent !== win && win.parent.pickerHost_ && win.parent.document.body &&
          win.parent.document.body.tagName == "BODY") {
        return win.parent;
      }
    } catch (e) {
      // a frame of another site's page
    }
    return null;
  }

  function openInPage(url, options, record) {
    var doc = document;
    // The overlay scrolls what does not fit; the box's auto margins centre
    // it while it fits and keep its top left in reach when it does not.
    var overlay = doc.createElement("div");
    overlay.style.cssText =
        "position:fixed;left:0;top:0;right:0;bottom:0;z-index:10000;overflow:auto;" +
        "background:rgba(0,0,0,0.25);display:flex";
    var box = doc.createElement("div");
    box.style.cssText = "margin:auto;flex:none;background:#F5F5F5;border:" + kBorder +
        "px solid #336699;box-shadow:0 2px 8px #666";
    var bar = doc.createElement("div");
    bar.style.cssText =
        "background:#336699;color:#ffffff;font-size:12px;height:" + kBar + "px;line-height:" + kBar + "px;" +
        "padding:0 4px;display:flex;justify-content:space-between;cursor:default";
    var caption = doc.createElement("span");
    caption.textContent = options.title || "";
    var closer = doc.createElement("span");
    closer.textContent = "\u00d7";
    closer.title = "关闭";
    closer.setAttribute("role", "button");
    closer.style.cursor = "pointer";
    closer.onclick = function () { finish(record, readValue(record)); };
    bar.appendChild(caption);
    bar.appendChild(closer);
    var frame = doc.createElement("iframe");
    frame.style.cssText = "display:block;border:0;width:" + width(options) +
        "px;height:" + height(options) + "px";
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
    var w = width(options), h = height(options);
    var left = Math.max(0, Math.round((screen.availWidth - w) / 2));
    var top = Math.max(0, Math.round((screen.availHeight - h) / 2));
    var popup = openWindowOf.call(window, url, "", "width=" + w + ",height=" + h + ",left=" + left +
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

  // Shows the picker here: a window of its own when `inWindow`, else a
  // dialog over this page; `opener` is the window that asked.
  function show(url, options, callback, opener, inWindow) {
    var record = {callback: callback, args: options.args, lastValue: undefined, done: false, opener: opener};
    open.push(record);
    // A blocked pop-up falls back to the dialog inside the page.
    if (!(inWindow && openWindow(url, options, record))) openInPage(url, options, record);
    return record;
  }

  window.pickerOpen = function (url, options, callback) {
    options = options || {};
    if (options.window) return show(url, options, callback, window, true);
    // The first page up the line that holds the dialog whole draws it.
    var at = window;
    while (at && !dialogFits(at, options)) at = parentPicker(at);
    if (!at) return show(url, options, callback, window, true);
    if (at === window) return show(url, options, callback, window, false);
    // The address is read from this page, wherever the dialog is drawn.
    return at.pickerHost_.show(new URL(url, document.baseURI).href, options, callback, window, false);
  };

  // Called by the picked page (through pickerHost_ below), and by a page
  // shown inside this one for a dialog too large for itself.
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
    },
    show: show,
    endOpenedBy: endOpenedBy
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
  // closed by its own box. The pickers this page shows end with it, and so
  // do those it opened over the pages it is shown in.
  window.addEventListener("pagehide", function () {
    var h = host();
    if (h) h.remember(window, window.returnValue);
    var shown = open.slice();
    for (var i = shown.length - 1; i >= 0; i--) finish(shown[i], undefined, true);
    for (var up = parentPicker(window); up; up = parentPicker(up)) {
      try {
        up.pickerHost_.endOpenedBy(window);
      } catch (e) {
        // a page that has gone itself
      }
    }
  });
})();
