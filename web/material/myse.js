// The class lists of the material forms: the second-class list follows the
// chosen first class, and a chosen second class sets its first class. The
// full list of second classes stays in the hidden select reqlevel2total,
// each key beginning with the key of its first class.

// Narrows reqlevel2 to the second classes of the chosen first class, after
// an empty option.
function fillreqcontent(form) {
  var first = form.reqlevel1.value;
  var target = form.reqlevel2, all = form.reqlevel2total;
  while (target.options.length > 0) target.remove(0);
  target.options[0] = new Option("", "");
  for (var i = 0; i < all.options.length; i++) {
    var option = all.options[i];
    if (option.value != "" && first != "" && option.value.substring(0, first.length) == first)
      target.options[target.options.length] = new Option(option.text, option.value);
  }
  target.selectedIndex = 0;
  return true;
}

// Sets reqlevel1 to the first class of the chosen second class.
function fillreqtype(form) {
  var second = form.reqlevel2.value;
  if (second == "") return true;
  var first = form.reqlevel1;
  for (var i = 0; i < first.options.length; i++) {
    if (first.options[i].value != "" && second.substring(0, first.options[i].value.length) == first.options[i].value) {
      first.selectedIndex = i;
      break;
    }
  }
  return true;
}

// Amounts of the bill forms, exact: a text read by the grammar the server
// reads (digits in "," groups of three or none, a point and places, a
// sign), as four-place units in a BigInt; null for anything else. They are
// multiplied and summed in units and shown as "1,234.50" (two places, half
// away from zero), the form the server writes too, whatever the browser's
// regional settings.
function amountUnits(text) {
  var s = String(text == null ? "" : text).replace(/^\s+|\s+$/g, "");
  var m = /^([+-]?)(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d*))?$/.exec(s);
  if (!m || (m[2] === "" && (m[3] === undefined || m[3] === ""))) return null;
  var places = (m[3] || "") + "00000";
  var units = BigInt((m[2] || "0").replace(/,/g, "")) * 10000n + BigInt(places.substring(0, 4));
  if (places.charAt(4) >= "5") units += 1n;
  return m[1] == "-" ? -units : units;
}
function roundUnits(n, d) {
  var neg = n < 0n, a = neg ? -n : n, q = a / d;
  if ((a % d) * 2n >= d) q += 1n;
  return neg ? -q : q;
}
function timesUnits(a, b) { return roundUnits(a * b, 10000n); }
function formatAmount(units) {
  var cents = roundUnits(units, 100n), neg = cents < 0n, a = neg ? -cents : cents;
  var whole = (a / 100n).toString(), places = (a % 100n).toString();
  if (places.length < 2) places = "0" + places;
  whole = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  return (neg ? "-" : "") + whole + "." + places;
}

// Hides the elements of the ids while the page prints (ids that name no
// element are skipped) and shows them again afterwards.
function hideWhilePrinting(ids) {
  function show(value) {
    for (var i = 0; i < ids.length; i++) {
      var e = document.getElementById(ids[i]);
      if (e) e.style.display = value;
    }
  }
  window.addEventListener("beforeprint", function () { show("none"); });
  window.addEventListener("afterprint", function () { show(""); });
}
