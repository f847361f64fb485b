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

// Whether the text is an acceptable account name: letters a-z and A-Z,
// digits and the underscore only.
function IsAccount(str) {
  return Str1CharAllInStr2(str, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") != 0;
}
