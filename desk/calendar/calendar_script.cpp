// The perpetual calendar's client script. Everything but the remembered
// days is fixed text; the lunar table comes from lunar_table.cpp so the
// browser and the server convert from one table.
#include "desk/calendar/calendar_script.h"

#include "desk/calendar/lunar_table.h"
#include "runtime/text/html.h"

namespace lumora::desk::calendar {
namespace {

// Joins fixed script text with the lunar table and the remembered days into one client script. The
// festival pieces are not complete statements: each array is left open at the end of one piece and
// closed at the start of the next, which leaves a place for extra entries. In the browser,
// initialize or a changed list calls drawCld, which builds a calendar object for the month from
// Lunar, sTerm and the festival arrays and then fills the grid cells. mOvr reads the same object
// for the detail layer.
constexpr std::string_view kTables = R"JS(
var solarMonth=new Array(31,28,31,30,31,30,31,31,30,31,30,31);
var Gan=new Array("甲","乙","丙","丁","戊","己","庚","辛","壬","癸");
var Zhi=new Array("子","丑","寅","卯","辰","巳","午","未","申","酉","戌","亥");
var Animals=new Array("鼠","牛","虎","兔","龙","蛇","马","羊","猴","鸡","狗","猪");
var solarTerm=new Array("小寒","大寒","立春","雨水","惊蛰","春分","清明","谷雨","立夏","小满","芒种","夏至","小暑","大暑","立秋","处暑","白露","秋分","寒露","霜降","立冬","小雪","大雪","冬至");
var sTermInfo=new Array(0,21208,42467,63836,85337,107014,128867,150921,173149,195551,218072,240693,263343,285989,308563,331033,353350,375494,397447,419210,440795,462224,483532,504758);
var nStr1=new Array("日","一","二","三","四","五","六","七","八","九","十");
var nStr2=new Array("初","十","廿","卅","□");
)JS";

// The fixed solar rows. Rows 0312 and 1112 keep their dates with a neutral
// name in place of the two commemorative names.
constexpr std::string_view kSolarFestivals = R"JS(
var sFtv=new Array(
"0101*新年元旦",
"0202 世界湿地日","0207 国际声援南非日","0210 国际气象节","0214 情人节",
"0301 国际海豹日","0303 全国爱耳日","0308 国际妇女节","0312 植树节 纪念日","0314 国际警察日",
"0315 国际消费者权益日","0317 中国国医节 国际航海日","0321 世界森林日 消除种族歧视国际日","0321 世界儿歌日",
"0322 世界水日","0323 世界气象日","0324 世界防治结核病日","0325 全国中小学生安全教育日","0330 巴勒斯坦国土日",
"0401 愚人节 全国爱国卫生运动月(四月) 税收宣传月(四月)","0407 世界卫生日","0422 世界地球日","0423 世界图书和版权日","0424 亚非新闻工作者日",
"0501 国际劳动节","0504 中国五四青年节","0505 碘缺乏病防治日","0508 世界红十字日","0512 国际护士节","0515 国际家庭日",
"0517 世界电信日","0518 国际博物馆日","0520 全国学生营养日","0523 国际牛奶日","0531 世界无烟日",
"0601 国际儿童节","0605 世界环境日","0606 全国爱眼日","0617 防治荒漠化和干旱日","0623 国际奥林匹克日","0625 全国土地日","0626 国际反毒品日",
"0701 中国共产党建党日 世界建筑日","0702 国际体育记者日","0707 中国人民抗日战争纪念日","0711 世界人口日","0730 非洲妇女日",
"0801 中国建军节","0808 中国男子节(爸爸节)","0815 日本正式宣布无条件投降日",
"0908 国际扫盲日 国际新闻工作者日","0910 教师节","0914 世界清洁地球日","0916 国际臭氧层保护日","0918 九·一八事变纪念日","0920 国际爱牙日","0927 世界旅游日",
"1001*国庆节 世界音乐日 国际老人节","1001 国际音乐日","1002 国际和平与民主自由斗争日","1004 世界动物日","1008 全国高血压日","1008 世界视觉日",
"1009 世界邮政日 万国邮联日","1010 辛亥革命纪念日 世界精神卫生日","1013 世界保健日 国际教师节","1014 世界标准日","1015 国际盲人节(白手杖节)",
"1016 世界粮食日","1017 世界消除贫困日","1024 联合国日 世界发展信息日","1031 世界勤俭日",
"1107 十月社会主义革命纪念日","1108 中国记者日","1109 全国消防安全宣传教育日","1110 世界青年节","1111 国际科学与和平周(本日所属的一周)",
"1112 纪念日","1114 世界糖尿病日","1117 国际大学生节 世界学生节","1121 世界问候日 世界电视日","1129 国际声援巴勒斯坦人民国际日",
"1201 世界艾滋病日","1203 世界残疾人日","1205 国际经济和社会发展志愿人员日","1208 国际儿童电视日","1209 世界足球日","1210 世界人权日",
"1212 西安事变纪念日","1213 南京大屠杀(1937年)纪念日！紧记血泪史！","1221 国际篮球日","1224 平安夜","1225 圣诞节","1229 国际生物多样性日")JS";

// A wFtv entry is month, week number and weekday with Sunday as 0. "0520" is the second Sunday of
// May: in May 2024, which begins on weekday 3, the index is 7 + 0 - 3 + 7 = 11, the 12th. Week
// numbers from 5 up count from the end, so "0950" is September's last Sunday. In lFtv the entry
// "0100" means day 0 of the first lunar month, the day before New Year, which fits a twelfth month
// of 29 or of 30 days.
constexpr std::string_view kWeekdayFestivals = R"JS();
var wFtv=new Array(
"0110 黑人日","0150 世界麻风日","0520 国际母亲节","0530 全国助残日","0630 父亲节","0911 劳动节",
"0932 国际和平日","0940 国际聋人节 世界儿童日","0950 世界海事日","1011 国际住房日","1013 国际减轻自然灾害日(减灾日)","1144 感恩节");
var lFtv=new Array(
"0101*春节","0115 元宵节","0202 龙抬头节","0505 端午节","0707 七七中国情人节","0815 中秋节","0909 重阳节",
"1208 腊八节","1223 灶君(祭灶)节","0100*除夕")JS";

// The conversions and the month object. A day before the table's first day
// (31 January 1900) has no lunar date: Lunar marks it `outside`.
constexpr std::string_view kFunctions = R"JS();
function lYearDays(y) {
  var i, sum = 348;
  for (i = 0x8000; i > 0x8; i >>= 1) sum += (lunarInfo[y-1900] & i) ? 1 : 0;
  return sum + leapDays(y);
}
function leapDays(y) {
  if (leapMonth(y)) return ((lunarInfo[y-1899] & 0xf) == 0xf) ? 30 : 29;
  return 0;
}
function leapMonth(y) {
  var lm = lunarInfo[y-1900] & 0xf;
  return lm == 0xf ? 0 : lm;
}
function monthDays(y, m) {
  return (lunarInfo[y-1900] & (0x10000 >> m)) ? 30 : 29;
}
function Lunar(objDate) {
  var i, leap = 0, temp = 0;
  var offset = (Date.UTC(objDate.getFullYear(), objDate.getMonth(), objDate.getDate()) - Date.UTC(1900,0,31)) / 86400000;
  this.outside = offset < 0;
  if (this.outside) { this.year = 0; this.month = 0; this.day = 0; this.isLeap = false; return; }
  for (i = 1900; i < 2100 && offset > 0; i++) { temp = lYearDays(i); offset -= temp; }
  if (offset < 0) { offset += temp; i--; }
  this.year = i;
  leap = leapMonth(i);
  this.isLeap = false;
  for (i = 1; i < 13 && offset > 0; i++) {
    if (leap > 0 && i == (leap + 1) && this.isLeap == false) { --i; this.isLeap = true; temp = leapDays(this.year); }
    else { temp = monthDays(this.year, i); }
    if (this.isLeap == true && i == (leap + 1)) this.isLeap = false;
    offset -= temp;
  }
  if (offset == 0 && leap > 0 && i == leap + 1) {
    if (this.isLeap) { this.isLeap = false; }
    else { this.isLeap = true; --i; }
  }
  if (offset < 0) { offset += temp; --i; }
  this.month = i;
  this.day = offset + 1;
}
function solarDays(y, m) {
  if (m == 1) return (((y % 4 == 0) && (y % 100 != 0)) || (y % 400 == 0)) ? 29 : 28;
  return solarMonth[m];
}
function cyclical(num) {
  return Gan[num % 10] + Zhi[num % 12];
}
function calElement(sYear, sMonth, sDay, week, lYear, lMonth, lDay, isLeap, cYear, cMonth, cDay) {
  this.isToday = false;
  this.sYear = sYear;
  this.sMonth = sMonth;
  this.sDay = sDay;
  this.week = week;
  this.lYear = lYear;
  this.lMonth = lMonth;
  this.lDay = lDay;
  this.isLeap = isLeap;
  this.cYear = cYear;
  this.cMonth = cMonth;
  this.cDay = cDay;
  this.color = '';
  this.lunarFestival = '';
  this.solarFestival = '';
  this.solarTerms = '';
}
function sTerm(y, n) {
  var offDate = new Date((31556925974.7 * (y - 1900) + sTermInfo[n] * 60000) + Date.UTC(1900,0,6,2,5));
  return offDate.getUTCDate();
}
function calendar(y, m) {
  var sDObj, lDObj, lY, lM, lD = 1, lL, lX = 0, tmp1, tmp2;
  var cY, cM, cD;
  var lDPOS = new Array(3);
  var n = 0;
  var firstLM = 0;
  sDObj = new Date(y, m, 1, 0, 0, 0, 0);
  this.length = solarDays(y, m);
  this.firstWeek = sDObj.getDay();
  if (m < 2) cY = cyclical(y - 1900 + 36 - 1);
  else cY = cyclical(y - 1900 + 36);
  var term2 = sTerm(y, 2);
  var firstNode = sTerm(y, m * 2);
  cM = cyclical((y - 1900) * 12 + m + 12);
  var dayCyclical = Date.UTC(y, m, 1, 0, 0, 0, 0) / 86400000 + 25567 + 10;
  for (var i = 0; i < this.length; i++) {
    if (lD > lX) {
      sDObj = new Date(y, m, i + 1);
      lDObj = new Lunar(sDObj);
      if (lDObj.outside) {
        lY = 0; lM = 0; lD = 0; lL = false; lX = -1;
      } else {
        lY = lDObj.year;
        lM = lDObj.month;
        lD = lDObj.day;
        lL = lDObj.isLeap;
        lX = lL ? leapDays(lY) : monthDays(lY, lM);
        if (n == 0) firstLM = lM;
        lDPOS[n++] = i - lD + 1;
      }
    }
    if (m == 1 && (i + 1) == term2) cY = cyclical(y - 1900 + 36);
    if ((i + 1) == firstNode) cM = cyclical((y - 1900) * 12 + m + 13);
    cD = cyclical(dayCyclical + i);
    this[i] = new calElement(y, m + 1, i + 1, nStr1[(i + this.firstWeek) % 7], lY, lM, lD, lL, cY, cM, cD);
    this[i].outside = lY == 0;
    if (lY != 0) lD++;
  }
  tmp1 = sTerm(y, m * 2) - 1;
  tmp2 = sTerm(y, m * 2 + 1) - 1;
  this[tmp1].solarTerms = solarTerm[m * 2];
  this[tmp2].solarTerms = solarTerm[m * 2 + 1];
  if (m == 3) this[tmp1].color = 'red';
  var k, pos, e;
  for (k = 0; k < sFtv.length; k++) {
    e = /^(\d{2})(\d{2})([\s\*])(.+)$/.exec(sFtv[k]);
    if (e && Number(e[1]) == (m + 1)) {
      pos = Number(e[2]) - 1;
      if (pos >= 0 && pos < this.length) {
        this[pos].solarFestival += e[4] + ' ';
        if (e[3] == '*') this[pos].color = 'red';
      }
    }
  }
  for (k = 0; k < wFtv.length; k++) {
    e = /^(\d{2})(\d)(\d)([\s\*])(.+)$/.exec(wFtv[k]);
    if (e && Number(e[1]) == (m + 1)) {
      var N = Number(e[2]), W = Number(e[3]);
      if (N < 5) pos = 7 * (N - 1) + W - this.firstWeek + ((this.firstWeek > W) ? 7 : 0);
      else {
        var L = (this.firstWeek + this.length - 1) % 7;
        pos = this.length - 1 - L + W - 7 * (N - 5) - ((W > L) ? 7 : 0);
      }
      if (pos >= 0 && pos < this.length) this[pos].solarFestival += e[5] + ' ';
    }
  }
  for (k = 0; k < lFtv.length; k++) {
    e = /^(\d{2})(.{2})([\s\*])(.+)$/.exec(lFtv[k]);
    if (!e || n == 0) continue;
    var off = Number(e[1]) - firstLM;
    if (off == -11) off = 1;
    var day = Number(e[2]);
    if (isNaN(day) || off < 0 || off >= n) continue;
    pos = lDPOS[off] + day - 1;
    if (pos >= 0 && pos < this.length && !this[pos].isLeap && !this[pos].outside) {
      this[pos].lunarFestival += e[4] + ' ';
      if (e[3] == '*') this[pos].color = 'red';
    }
  }
  if (m == 2 || m == 3) {
    var estDay = new easter(y);
    if (m == estDay.m) this[estDay.d - 1].solarFestival = this[estDay.d - 1].solarFestival + ' 复活节 Easter Sunday';
  }
  if (m == 2) this[20].solarFestival = this[20].solarFestival + '';
  if ((this.firstWeek + 12) % 7 == 5) this[12].solarFestival += '黑色星期五';
  if (m == 8) this[13].solarFestival = this[13].solarFestival + '';
  if (y == tY && m == tM) this[tD - 1].isToday = true;
}
function easter(y) {
  var term2 = sTerm(y, 5);
  var dayTerm2 = new Date(Date.UTC(y, 2, term2, 0, 0, 0, 0));
  var lDayTerm2 = new Lunar(dayTerm2);
  var lMlen;
  if (lDayTerm2.day < 15) lMlen = 15 - lDayTerm2.day;
  else lMlen = (lDayTerm2.isLeap ? leapDays(y) : monthDays(y, lDayTerm2.month)) - lDayTerm2.day + 15;
  var l15 = new Date(dayTerm2.getTime() + 86400000 * lMlen);
  var dayEaster = new Date(l15.getTime() + 86400000 * (7 - l15.getUTCDay()));
  this.m = dayEaster.getUTCMonth();
  this.d = dayEaster.getUTCDate();
}
function cDay(d) {
  var s;
  switch (d) {
    case 10: s = '初十'; break;
    case 20: s = '二十'; break;
    case 30: s = '三十'; break;
    default:
      s = nStr2[Math.floor(d / 10)];
      s += nStr1[d % 10];
  }
  return s;
}
)JS";

// The month drawing, the navigation and the detail layer. Festival names
// (remembered days are users' own texts) enter the page as text only.
constexpr std::string_view kDisplay = R"JS(
var cld;
var outsideText = '1900年1月31日以前没有农历日期';
function htmlText(s) {
  return String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}
function setLabel(el, text, color) {
  while (el.firstChild) el.removeChild(el.firstChild);
  var f = document.createElement('font');
  f.color = color;
  f.appendChild(document.createTextNode(text));
  el.appendChild(f);
}
function drawCld(SY, SM) {
  var i, sD, s, size;
  cld = new calendar(SY, SM);
  if (SY > 1874 && SY < 1909) yDisplay = '光绪' + (((SY - 1874) == 1) ? '元' : SY - 1874);
  if (SY > 1908 && SY < 1912) yDisplay = '宣统' + (((SY - 1908) == 1) ? '元' : SY - 1908);
  if (SY > 1911 && SY < 1950) yDisplay = '民国' + (((SY - 1911) == 1) ? '元' : SY - 1911);
  if (SY > 1949) yDisplay = '建国' + (((SY - 1949) == 1) ? '元' : SY - 1949);
  document.getElementById('GZ').innerHTML = '<font size="2">' + yDisplay + '年 农历 ' + cyclical(SY - 1900 + 36) + '年 【' + Animals[(SY - 4) % 12] + '年】</font>';
  for (i = 0; i < 42; i++) {
    var sObj = document.getElementById('SD' + i);
    var lObj = document.getElementById('LD' + i);
    sObj.className = '';
    sD = i - cld.firstWeek;
    if (sD > -1 && sD < cld.length) {
      var day = cld[sD];
      sObj.innerHTML = sD + 1;
      if (day.isToday) sObj.className = 'todyaColor';
      sObj.style.color = day.color;
      if (day.outside) lObj.innerHTML = '';
      else if (day.lDay == 1) lObj.innerHTML = '<b>' + (day.isLeap ? '闰' : '') + day.lMonth + '月' + ((day.isLeap ? leapDays(day.lYear) : monthDays(day.lYear, day.lMonth)) == 29 ? '小' : '大') + '</b>';
      else lObj.innerHTML = cDay(day.lDay);
      var label = '', color = '';
      s = day.lunarFestival;
      if (s.length > 0) {
        if (s.length > 6) s = s.substr(0, 4) + '...';
        label = s; color = 'red';
      } else {
        s = day.solarFestival;
        if (s.length > 0) {
          size = (s.charCodeAt(0) > 0 && s.charCodeAt(0) < 128) ? 8 : 4;
          if (s.length > size + 2) s = s.substr(0, size) + '...';
          label = s; color = (day.solarFestival == '黑色星期五') ? 'black' : 'blue';
        } else {
          s = day.solarTerms;
          if (s.length > 0) { label = s; color = 'limegreen'; }
        }
      }
      if (day.solarTerms == '清明') { label = '清明节'; color = 'red'; }
      if (day.solarTerms == '芒种') { label = '芒种'; color = 'red'; }
      if (day.solarTerms == '夏至') { label = '夏至'; color = 'red'; }
      if (day.solarTerms == '冬至') { label = '冬至'; color = 'red'; }
      if (label != '') setLabel(lObj, label, color);
    } else {
      sObj.innerHTML = '';
      lObj.innerHTML = '';
    }
  }
}
function changeCld() {
  var y, m;
  y = CLD.SY.selectedIndex + 1900;
  m = CLD.SM.selectedIndex;
  drawCld(y, m);
}
function pushBtm(K) {
  switch (K) {
    case 'YU':
      if (CLD.SY.selectedIndex > 0) CLD.SY.selectedIndex--;
      break;
    case 'YD':
      if (CLD.SY.selectedIndex < 200) CLD.SY.selectedIndex++;
      break;
    case 'MU':
      if (CLD.SM.selectedIndex > 0) {
        CLD.SM.selectedIndex--;
      } else {
        CLD.SM.selectedIndex = 11;
        if (CLD.SY.selectedIndex > 0) CLD.SY.selectedIndex--;
      }
      break;
    case 'MD':
      if (CLD.SM.selectedIndex < 11) {
        CLD.SM.selectedIndex++;
      } else {
        CLD.SM.selectedIndex = 0;
        if (CLD.SY.selectedIndex < 200) CLD.SY.selectedIndex++;
      }
      break;
    default:
      CLD.SY.selectedIndex = tY - 1900;
      CLD.SM.selectedIndex = tM;
  }
  changeCld();
}
var Today = new Date();
var tY = Today.getFullYear();
var tM = Today.getMonth();
var tD = Today.getDate();
var yDisplay = '';
var width = "130";
var offsetx = 2;
var offsety = 8;
var x = 0;
var y = 0;
var snow = 0;
var dStyle;
function mOvr(v) {
  var s, festival;
  var sObj = document.getElementById('SD' + v);
  var d = sObj.innerHTML - 1;
  if (sObj.innerHTML != '') {
    sObj.style.cursor = 'help';
    var day = cld[d];
    if (day.solarTerms == '' && day.solarFestival == '' && day.lunarFestival == '')
      festival = '';
    else
      festival = '<TABLE WIDTH=100% BORDER=0 CELLPADDING=2 CELLSPACING=0 BGCOLOR="#CCFFCC"><TR><TD>' +
        '<FONT COLOR="#000000" STYLE="font-size:9pt;">' + htmlText(day.solarTerms + ' ' + day.solarFestival + ' ' + day.lunarFestival) + '</FONT></TD>' +
        '</TR></TABLE>';
    var lunarLine = day.outside ? outsideText : '农历' + (day.isLeap ? '闰 ' : ' ') + day.lMonth + ' 月 ' + day.lDay + ' 日';
    s = '<TABLE class="ISSUETBL" bordercolor="black" WIDTH="130" BORDER=0 CELLPADDING="2" CELLSPACING="0" BGCOLOR="#336699" style="filter:Alpha(opacity=90);opacity:0.9"><TR><TD>' +
      '<TABLE WIDTH=100% BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD ALIGN="right" nowrap><FONT COLOR="#ffffff" STYLE="font-size:9pt;">' +
      day.sYear + ' 年 ' + day.sMonth + ' 月 ' + day.sDay + ' 日 星期' + day.week + '<br>' +
      '<font color="violet">' + lunarLine + '</font><br>' +
      '<font color="yellow">' + day.cYear + '年 ' + day.cMonth + '月 ' + day.cDay + '日</font>' +
      '</FONT></TD></TR></TABLE>' + festival + '</TD></TR></TABLE>';
    document.getElementById('detail').innerHTML = s;
    if (snow == 0) {
      dStyle.left = (x + offsetx - (width / 2)) + 'px';
      dStyle.top = (y + offsety) + 'px';
      dStyle.visibility = 'visible';
      snow = 1;
    }
  }
}
function mOut() {
  snow = 0;
  dStyle.visibility = 'hidden';
}
function mEvn(e) {
  e = e || window.event;
  x = e.pageX !== undefined ? e.pageX : e.clientX + document.documentElement.scrollLeft;
  y = e.pageY !== undefined ? e.pageY : e.clientY + document.documentElement.scrollTop;
  if (snow) {
    dStyle.left = (x + offsetx - (width / 2)) + 'px';
    dStyle.top = (y + offsety) + 'px';
  }
}
document.onmousemove = mEvn;
function initialize() {
  dStyle = document.getElementById('detail').style;
  CLD.SY.selectedIndex = tY - 1900;
  CLD.SM.selectedIndex = tM;
  drawCld(tY, tM);
}
)JS";

}  // namespace

// Gives, for example, ",'0703 Name'". The comma comes first because the fixed arrays end without
// one, so entries can be appended one after another and an empty list adds nothing. The script's
// patterns want two digits for the month, two characters for the day, a space or star and at least
// one character of name; an entry that does not fit is skipped.
std::string festivalEntry(std::string_view monthDay, std::string_view name) {
  // The space marks an ordinary day, where a star would colour the date red. js::str runs over the
  // joined text because a quote or line break in a name would otherwise end the literal and break
  // the whole script.
  return ",'" + js::str(std::string(monthDay) + " " + std::string(name)) + "'";
}

// Both arguments are runs of festivalEntry results, or empty. The returned text has no script
// tags; the caller writes them around it. The append order below is part of the syntax, as several
// pieces start by closing what the one before left open.
std::string calendarScript(std::string_view solarEntries, std::string_view lunarEntries) {
  // With conWeekend at 2 the grid colours the Saturdays of all rows green. lunarInfo is indexed by
  // year minus 1900. Bits 0x8000 down to 0x10 mark months 1 to 12 as having 30 days, so a year is
  // 348 (12 * 29) plus the set bits plus any leap month: seven long months and a leap month of 29
  // days make 384. The lowest four bits name the leap month, with 0 or 0xf for none, and 0xf in
  // the following year's item makes this year's leap month 30 days long.
  std::string s = "var conWeekend=2;\nvar lunarInfo=new Array(\n" + lunarInfoScriptItems() + ");\n";
  // solarTerm and sTermInfo are parallel, two terms to a month at indexes 2m and 2m + 1. sTermInfo
  // holds minutes after 6 January 1900, 02:05 UTC: term 2 has 42467, or 29 days 11:47, which gives
  // 4 February. Gan and Zhi are read by remainder: 1984 gives 1984 - 1900 + 36 = 120, hence index
  // 0 in both. cDay treats 10, 20 and 30 apart because nStr1 begins with the Sunday character, not
  // a zero.
  s += kTables;
  // Ends inside sFtv without a closing bracket. Two entries for one date are both kept, since
  // their names are added to the same day's text.
  s += kSolarFestivals;
  // Must stand here, while sFtv is open; the next piece begins with the bracket that closes it.
  s += solarEntries;
  s += kWeekdayFestivals;
  // These join lFtv. For each lunar month met in the solar month, the script keeps the index of
  // its first day, which is negative if it began earlier. When the 1st is lunar day 20 of month
  // 12, that index is -19, and "1223" lands at -19 + 22 = 3, the 4th. A month difference of -11 is
  // taken as 1, the step from month 12 to month 1.
  s += lunarEntries;
  // Lunar counts days from 31 January 1900 in UTC, so clock changes cannot shift the count, then
  // takes off whole years and months and steps back when it goes too far; that first day gives
  // offset 0 and lunar 1/1. calendar calls it again when the running lunar day passes the month's
  // length, and for each day before the table's start. The cyclical year changes at the term with
  // index 2 in February, not on 1 January, and the cyclical month at the first term of each month.
  s += kFunctions;
  // Cell i shows day i - firstWeek + 1, so a month that begins on weekday 3 starts in SD3. A cell
  // has room for one label: a lunar festival goes before a solar one and that before a term, while
  // four named terms replace whatever was chosen. initialize must run before the mouse handlers
  // show or hide the layer, because it sets dStyle. calendar uses tY, tM and tD from this piece,
  // which works because it is first called after the page has loaded.
  s += kDisplay;
  return s;
}

}  // namespace lumora::desk::calendar
