// The floating tip of the reader's article links: an element whose
// onmouseover names showPopupText shows its alt (or title) text beside the
// pointer while the pointer is over it. One listener serves the whole page.
(function () {
  var tip = null;

  function tipped(el) {
    for (; el && el.nodeType === 1; el = el.parentNode) {
      var handler = el.getAttribute("onmouseover");
      if (handler && handler.indexOf("showPopupText") >= 0) return el;
    }
    return null;
  }

  function place(e) {
    if (!tip) return;
    var page = document.scrollingElement || document.documentElement;
    tip.style.left = (e.clientX + page.scrollLeft + 12) + "px";
    tip.style.top = (e.clientY + page.scrollTop + 16) + "px";
  }

  function hide() {
    if (tip && tip.parentNode) tip.parentNode.removeChild(tip);
    tip = null;
  }

  document.addEventListener("mouseover", function (e) {
    var el = tipped(e.target);
    if (!el) return;
    var text = el.getAttribute("alt") || el.getAttribute("title") || "";
    if (text === "") return;
    hide();
    tip = document.createElement("div");
    tip.id = "popupText";
    tip.textContent = text;
    tip.style.cssText = "position:absolute;z-index:1000;background:#ffffe1;color:#000000;" +
        "border:1px solid #000000;padding:2px 4px;font-size:12px;white-space:nowrap";
    document.body.appendChild(tip);
    place(e);
  });
  document.addEventListener("mousemove", function (e) {
    if (tip) place(e);
  });
  document.addEventListener("mouseout", function (e) {
    var el = tipped(e.target);
    if (el && (!e.relatedTarget || !el.contains(e.relatedTarget))) hide();
  });

  // The links name it in their onmouseover; the listener above does the work.
  window.showPopupText = function () {};
})();
