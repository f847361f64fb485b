// Client checks of the system's forms.

// 0 when str1 holds a character that str2 lacks, otherwise 1 (an empty
// str1 passes).
function Str1CharAllInStr2(str1, str2) {
  str1 = String(str1);
  str2 = String(str2);
  for (var i = 0; i < str1.length; i++) {
    if (str2.indexOf(str1.charAt(i)) == -1) return 0;
  }
  return 1;
}

// Whether str1 holds at least one character of str2 (false for an empty str1).
function Str1HasCharOfStr2(str1, str2) {
  str1 = String(str1);
  str2 = String(str2);
  for (var i = 0; i < str1.length; i++) {
    if (str2.indexOf(str1.charAt(i)) != -1) return true;
  }
  return false;
}

// Whether the text is an acceptable account name: letters a-z and A-Z,
// digits and the underscore only.
function IsAccount(str) {
  return Str1CharAllInStr2(str, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") != 0;
}

// The paging bar of the list pages: each posts the list's form with the
// page to show in "start" and returns false, so the link itself never
// navigates.
function postPage(form, page) {
  form.start.value = page;
  form.submit();
  return false;
}
function gotoFirst(form) { return postPage(form, 1); }
function gotoPrev(form) {
  var p = parseInt(form.prevPg.value, 10);
  return postPage(form, isNaN(p) || p < 1 ? 1 : p);
}
function gotoNext(form) {
  var p = parseInt(form.nextPg.value, 10), last = parseInt(form.lastPg.value, 10);
  if (!isNaN(last) && last > 0 && p > last) p = last;
  return postPage(form, isNaN(p) || p < 1 ? 1 : p);
}
function gotoLast(form) {
  var p = parseInt(form.lastPg.value, 10);
  return postPage(form, isNaN(p) || p < 1 ? 1 : p);
}
// The page typed into txtGoto; a text that is no page number asks again.
function validateGoto(form) {
  var text = String(form.txtGoto.value).replace(/^\s+|\s+$/g, "");
  if (!/^[0-9]+$/.test(text) || parseInt(text, 10) < 1) {
    alert("请输入正确的页码！");
    form.txtGoto.focus();
    return false;
  }
  return postPage(form, parseInt(text, 10));
}
// A search starts on the first page of its result.
function validateQuickSearch(form) {
  return postPage(form, 1);
}

// A telephone or mobile number: digits, with "-", "+", blanks and
// brackets between them.
function IsPhoneNumber(str) {
  return /^[0-9+()\- ]*[0-9][0-9+()\- ]*$/.test(String(str));
}

// The account forms: the position list offers the positions of the chosen
// department, taken from the hidden list Dutytotal, whose option values are
// position items ("12*3*": position 12 of department 3).
function fillDuty(form) {
  var dept = form.DepartMentID.value, duty = form.Duty, all = form.Dutytotal;
  while (duty.options.length > 0) duty.remove(0);
  duty.add(new Option("----选择职务----", ""));
  for (var i = 0; i < all.options.length; i++) {
    var parts = all.options[i].value.split("*");
    if (parts.length > 1 && parts[1] == dept && dept != "")
      duty.add(new Option(all.options[i].text, all.options[i].value));
  }
  return true;
}
// A chosen position keeps the department list on that position's department.
function filldepart(form) {
  var duty = form.Duty;
  for (var i = 0; i < duty.options.length; i++) {
    if (!duty.options[i].selected || duty.options[i].value == "") continue;
    var parts = duty.options[i].value.split("*");
    if (parts.length > 1) form.DepartMentID.value = parts[1];
    break;
  }
  return true;
}

// The refine line of a result list: the list posted again, from its first
// page, with the refine inputs as they stand.
function validateQuickSearchPCZC(form) {
  return postPage(form, 1);
}
