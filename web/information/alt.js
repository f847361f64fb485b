// Floating tip of the article links: a link that carries the article's full
// title in its alt attribute (which browsers do not show on a link) shows it
// beside the pointer. The pages write onmouseover="showPopupText" as a bare
// name, which calls nothing; the tip is therefore driven from the document's
// own mouse events, as the function's name suggests.
(function () {
  var tip = null;

  function altOf(node) {
    for (var n = node; n && n.getAttribute; n = n.parentNode) {
      if (n.tagName !== "IMG" && n.tagName !== "AREA" && n.getAttribute("alt")) return n.getAttribute("alt");
      if (n.tagName === "A") return "";
    }
    return "";
  }

  function place(e) {
    var x = e.clientX + 12, y = e.clientY + 16;
    var width = document.documentElement.clientWidth || document.body.clientWidth;
    if (x + tip.offsetWidth > width) x = Math.max(0, width - tip.offsetWidth - 2);
    tip.style.left = (x + window.pageXOffset) + "px";
    tip.style.top = (y + window.pageYOffset) + "px";
  }

  window.showPopupText = function (e) {
    e = e || window.event;
    if (!e || !document.body) return;
    var text = altOf(e.target || e.srcElement);
    if (!text) {
      if (tip) tip.style.display = "none";
      return;
    }
    if (!tip) {
      tip = document.createElement("div");
      tip.style.cssText = "position:absolute;z-index:1000;padding:2px 5px;border:1px solid #336699;" +
          "background:#ffffe1;color:#000;font-size:9pt;max-width:360px;pointer-events:none";
      document.body.appendChild(tip);
    }
    tip.textContent = text;
    tip.style.display = "block";
    place(e);
  };

  document.addEventListener("mouseover", window.showPopupText);
  document.addEventListener("mousemove", function (e) {
    if (tip && tip.style.display === "block") place(e);
  });
  document.addEventListener("mouseout", function () {
    if (tip) tip.style.display = "none";
  });
})();
