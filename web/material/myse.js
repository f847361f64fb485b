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
