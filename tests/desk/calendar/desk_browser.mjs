// Drives headless Chromium through the perpetual calendar and the notepad:
// the month grid drawn with lunar dates and festivals, the navigation, a
// remembered day added in the calendar's dialog and shown (as text) after
// a reload; a note made through the note editor dialog and shown in its
// window; the tab pages' switch and the card list's search bar.
// Usage: node desk_browser.mjs <base> <password>
import { base, password, check, launchBrowser, frameOf, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', async (d) => { await d.accept(); });
  await signInAsSa(page);

  await page.setViewportSize({ width: 1366, height: 768 });
  await page.goto(base + '/OA_Calendar.asp');
  await page.waitForFunction(() => document.getElementById('SD0') && typeof cld === 'object');
  // A browser that draws the calendar gets no warning above it.
  const warned = await page.evaluate(() => ({
    heading: document.querySelector('h1') !== null,
    text: document.body.innerText.includes('你的浏览器无法执行此程序') || document.body.innerText.includes('IE4'),
  }));
  check(!warned.heading && !warned.text, 'the calendar shows no browser warning');
  if (process.env.LUMORA_E2E_SHOTS) await page.screenshot({ path: process.env.LUMORA_E2E_SHOTS + '/calendar.png' });
  // October 2000: the 1st is a Sunday, red for the national day, lunar 9th month.
  await page.selectOption('#SY', '2000');
  await page.selectOption('#SM', '10');
  const oct = await page.evaluate(() => ({
    header: document.getElementById('GZ').textContent,
    day: document.getElementById('SD0').textContent,
    color: document.getElementById('SD0').style.color,
    label: document.getElementById('LD0').textContent,
    lunar: document.getElementById('LD2').textContent,
  }));
  check(oct.header === '建国51年 农历 庚辰年 【龙年】', 'the year header names era, pillar and animal (' + oct.header + ')');
  check(oct.day === '1' && oct.color === 'red', 'the 1st stands in cell 0 in red');
  check(oct.label === '国庆节 ...', 'the festival label is cut (' + oct.label + ')');
  check(oct.lunar === '初六', 'the lunar date of 3 October 2000 (' + oct.lunar + ')');
  await page.evaluate(() => pushBtm('MD'));
  check(await page.evaluate(() => document.getElementById('SM').selectedIndex) === 10, 'month + moves to November');
  await page.selectOption('#SY', '1900');
  await page.selectOption('#SM', '1');
  const jan1900 = await page.evaluate(() => [document.getElementById('LD2').textContent, document.getElementById('LD31').textContent]);
  check(jan1900[0] === '' && jan1900[1] !== '', 'days before the table show no lunar date (' + jan1900 + ')');
  await page.hover('#GD2');
  check((await page.textContent('#detail')).includes('1900年1月31日以前没有农历日期'), 'the detail says so');

  // A remembered day through the dialog: the editor in its frame.
  await page.click('input[value=纪念日]');
  const editor = await frameOf(page, /OA_RemberDay\.asp/);
  await editor.fill('#FeastNameA', '<b>周年</b>');
  await editor.selectOption('#monthA', '10');
  await editor.selectOption('#dayA', '3');
  await Promise.all([editor.waitForNavigation(), editor.click('input[value=加]')]);
  check((await editor.content()).includes('&lt;b&gt;周年&lt;/b&gt;'), 'the editor lists the new day as text');
  await editor.click('input[value="关 闭"]');
  await page.reload();
  await page.waitForFunction(() => typeof cld === 'object');
  await page.selectOption('#SY', '2000');
  await page.selectOption('#SM', '10');
  const cell = await page.evaluate(() => ({ text: document.getElementById('LD2').textContent,
                                            bold: document.querySelector('#LD2 b') !== null }));
  check(cell.text.startsWith('<b>') && !cell.bold, 'the remembered day shows its name as typed (' + cell.text + ')');

  // A note through the note editor dialog.
  await page.goto(base + '/OA_NotePad.asp');
  await page.click('#tblnewButton');
  const note = await frameOf(page, /OA_NotePadInfo\.asp/);
  await note.fill('#FileName', '会议&记录表');
  await note.fill('#Content', '第一行\n<i>第二行</i>');
  await Promise.all([page.waitForNavigation(), note.click('input[value=保存]')]);
  await page.waitForFunction(() => document.querySelector('div[id^=xMsg]') !== null);
  const title = await page.evaluate(() => document.querySelector('div[id^=xMsg] span').textContent);
  check(title === '会议&记录...', 'the note window shows the short title (' + title + ')');
  const shown = await frameOf(page, /OA_NoteMsgShow\.asp/);
  check((await shown.textContent('body')).includes('<i>第二行</i>'), 'the note text is shown as text');
  // The tab pages share one tab script: a click marks its tab and shows its body alone.
  const tabPages = [['/CalendarBottom.asp', '将来事件'], ['/OA_Zip.asp', '邮编列表'], ['/SA_MySysConfig.asp', '个人信息'],
                    ['/left.asp', '个人工具']];
  for (const [address, second] of tabPages) {
    await page.goto(base + address);
    await page.click('#secTable td >> text=' + second);
    const tabs = await page.evaluate(() => ({
      classes: [...document.getElementById('secTable').rows[0].cells].map((c) => c.className).join(),
      shown: [...document.getElementById('mainTable').tBodies].map((b) => b.style.display !== 'none').join(),
    }));
    check(tabs.classes.startsWith('sec1,sec2') && tabs.shown.startsWith('false,true'),
      address + ' shows its second tab (' + JSON.stringify(tabs) + ')');
  }
  // The left pane's tools tab loads its frame on the first visit only.
  const tools = await page.evaluate(() => document.getElementById('OnLineList').getAttribute('src'));
  check(tools === 'Toolsmain.asp', 'the tools pane is loaded when its tab is first shown (' + tools + ')');

  // The card list's search bar: the class list stands in for the keyword.
  await page.goto(base + '/AddressListList.asp');
  const shownBoxes = () => page.evaluate(() => [document.searchform.keyword.style.display,
                                                 document.searchform.CardClass.style.display].join());
  check(await shownBoxes() === ',none', 'the keyword box shows first (' + await shownBoxes() + ')');
  await page.selectOption('select[name=kind]', 'CardClass');
  check(await shownBoxes() === 'none,inline', 'the search by class shows the class list');
  await page.selectOption('select[name=kind]', 'Name');
  check(await shownBoxes() === 'inline,none', 'the search by name shows the keyword box again');
  await page.fill('input[name=keyword]', '张;三');
  await Promise.all([page.waitForNavigation(), page.click('#txtsearchfor')]);
  const carried = await page.evaluate(() => document.searchform.searchcondation.value);
  check(carried === 'Name:%E5%BC%A0%3B%E4%B8%89', 'the search is carried as its term (' + carried + ')');
  check((await page.content()).includes('没有记录'), 'a search without cards says so');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
