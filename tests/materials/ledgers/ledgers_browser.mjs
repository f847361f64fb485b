// Drives headless Chromium through the ledger and statistics forms: the
// date check of each form as a table (message, focus and selection of the
// first failing box), the stock-goods ledger form filled through the
// material picker and posted, the ledger's bill link and its print without
// the print link; then the other forms posted to their reports and the
// stock alert's pager.
// Usage: node ledgers_browser.mjs <base> <password>
import { base, becomes, check, launchBrowser } from '../../e2e/browser.mjs';
import { pickMaterial, signedInPage } from '../materials_browser.mjs';

// Each case sets some boxes (the rest hold 2024-3-7 in both dates and a
// material) and names the message and the box that must have the focus.
const yearMessage = '对不起 ！请输入正确的年！';
const monthMessage = '对不起 ！请输入正确的月！';
const dayMessage = '对不起 ！请输入正确的日！';
const materialMessage = '对不起 ！物资编号不能为空！';
const ledgerCases = [
  ['Year2024', { year1: '2024' }, '', ''],
  ['YearWithBlanks', { year1: ' 2024 ' }, '', ''],
  ['Year1899', { year1: '1899' }, yearMessage, 'year1'],
  ['Year2101', { year1: '2101' }, yearMessage, 'year1'],
  ['YearEmpty', { year1: '' }, yearMessage, 'year1'],
  ['YearText', { year1: 'abc' }, yearMessage, 'year1'],
  ['MonthOne', { month1: '1' }, '', ''],
  ['MonthOneBlank', { month1: '1 ' }, monthMessage, 'month1'],
  ['MonthZeroOne', { month1: '01' }, monthMessage, 'month1'],
  ['MonthZeroTwo', { month1: '02' }, '', ''],
  ['MonthTwoBlank', { month1: '2 ' }, '', ''],
  ['MonthTwelve', { month1: '12' }, '', ''],
  ['MonthThirteen', { month1: '13' }, monthMessage, 'month1'],
  ['MonthZero', { month1: '0' }, monthMessage, 'month1'],
  ['DayOne', { day1: '1' }, '', ''],
  ['DayOneBlank', { day1: '1 ' }, dayMessage, 'day1'],
  ['DayZeroTwo', { day1: '02' }, '', ''],
  ['Feb29Of2024', { month1: '2', day1: '29' }, '', ''],
  ['Feb30Of2024', { month1: '2', day1: '30' }, dayMessage, 'day1'],
  ['Feb29Of2023', { year1: '2023', month1: '2', day1: '29' }, dayMessage, 'day1'],
  ['Feb29Of1900', { year1: '1900', month1: '2', day1: '29' }, '', ''],
  ['Feb29Of2100', { year1: '2100', month1: '2', day1: '29' }, '', ''],
  ['April30', { month1: '4', day1: '30' }, '', ''],
  ['April31', { month1: '4', day1: '31' }, dayMessage, 'day1'],
  ['October31', { month1: '10', day1: '31' }, '', ''],
  ['EndYear', { year2: '1899' }, yearMessage, 'year2'],
  ['EndMonth', { month2: '01' }, monthMessage, 'month2'],
  ['EndFeb29Of2023', { year2: '2023', month2: '2', day2: '29' }, dayMessage, 'day2'],
  ['EndDayAgainstEndMonth', { month1: '2', day1: '28', month2: '1', day2: '31' }, '', ''],
  ['FirstFailureWins', { year1: 'x', day2: '40' }, yearMessage, 'year1'],
  ['StartAfterEnd', { year1: '2025', year2: '2024' }, '', ''],
  ['PresetFifthOfJanuary', { year1: '2025', month1: '1', day1: '5', year2: '2025', month2: '1', day2: '5' }, '', ''],
  ['PresetThirtyFirstOfOctober', { year1: '2024', month1: '10', day1: '31', year2: '2024', month2: '10', day2: '31' }, '', ''],
  ['NoMaterial', { CS_Number1: '' }, materialMessage, null],
];

// Runs verify_form of the open form for each case; the alert is caught.
async function runChecks(page, form, defaults, cases) {
  return page.evaluate(({ form, defaults, cases }) => cases.map(([name, fields]) => {
    const f = document.forms[form];
    for (const [k, v] of Object.entries({ ...defaults, ...fields })) f.elements[k].value = v;
    if (document.activeElement) document.activeElement.blur();
    let said = '';
    window.alert = (m) => { said = m; };
    const ok = f.onsubmit();
    const a = document.activeElement;
    const focus = a && a !== document.body ? a.name : null;
    const selected = a && a.select ? a.selectionStart === 0 && a.selectionEnd === a.value.length : true;
    return { name, ok, said, focus, selected };
  }), { form, defaults, cases });
}

function checkResults(label, results, cases) {
  results.forEach((r, i) => {
    const [, , message, focus] = cases[i];
    const good = message === ''
      ? r.ok === true && r.said === ''
      : r.ok === false && r.said === message && r.focus === focus && r.selected;
    check(good, `${label} ${r.name}: ${JSON.stringify(r)}`);
  });
}

const twoDates = { year1: '2024', month1: '3', day1: '7', year2: '2024', month2: '3', day2: '7' };

const browser = await launchBrowser();
try {
  const { page, errors, alerts, watch } = await signedInPage(browser);

  await page.goto(base + '/material/FinanceMaterialAccount1.asp');
  checkResults('ledger form', await runChecks(page, 'form1', { ...twoDates, CS_Number1: '0101001' }, ledgerCases),
    ledgerCases);

  // The same check on the forms without a material step.
  const noMaterialCases = [
    ['NoMaterialPasses', {}, '', ''],
    ['EndDay', { month2: '4', day2: '31' }, dayMessage, 'day2'],
    ['StartMonth', { month1: '01' }, monthMessage, 'month1'],
  ];
  for (const [address, form] of [['KuFang.asp', 'form1'], ['MaterialAccount.asp', 'powersearch'],
    ['MaterialCost.asp', 'powersearch']]) {
    await page.goto(base + '/material/' + address);
    checkResults(address, await runChecks(page, form, { ...twoDates, ...(form === 'form1' ? { CS_Number1: '' } : {}) },
      noMaterialCases), noMaterialCases);
  }
  const cutoffCases = [
    ['Passes', {}, '', ''],
    ['YearBeforeDay', { year: '1899', day: '32' }, yearMessage, 'year'],
    ['MonthZeroOne', { month: '01' }, monthMessage, 'month'],
    ['Feb29Of2023', { year: '2023', month: '2', day: '29' }, dayMessage, 'day'],
    ['Feb29Of2024', { year: '2024', month: '2', day: '29' }, '', ''],
  ];
  await page.goto(base + '/material/MaterialStock.asp');
  checkResults('stock form', await runChecks(page, 'powersearch', { year: '2024', month: '3', day: '7' }, cutoffCases),
    cutoffCases);

  // The ledger form through the picker, over the last forty days: the
  // sample's checked stock-in R1 of a week ago.
  const today = new Date();
  const from = new Date(today.getTime() - 40 * 864e5);
  const fill = async (p, prefix, d) => {
    await p.fill(`input[name=year${prefix}]`, String(d.getFullYear()));
    await p.fill(`input[name=month${prefix}]`, String(d.getMonth() + 1));
    await p.fill(`input[name=day${prefix}]`, String(d.getDate()));
  };
  await page.goto(base + '/material/FinanceMaterialAccount1.asp');
  check(await page.inputValue('input[name=year1]') === String(today.getFullYear()) &&
    await page.inputValue('input[name=month2]') === String(today.getMonth() + 1),
    'the form opens on today');
  const [refusal] = await Promise.all([page.waitForEvent('dialog'), page.click('input[name=Submit]')]);
  check(refusal.message() === materialMessage && /FinanceMaterialAccount1\.asp$/.test(page.url()),
    'posting without a material is refused: ' + refusal.message());
  await pickMaterial(page, watch, () => page.click('input[name=btnNew]'));
  check(await page.inputValue('#CS_Number1') === '0101001' && await page.inputValue('#materialName1') === '复印纸' &&
    await page.inputValue('#standard1') === 'A4', 'the picker fills the material');
  await fill(page, '1', from);
  alerts.length = 0;
  await Promise.all([page.waitForURL(/FinanceMaterialAccount3\.asp/), page.click('input[name=Submit]')]);
  check(alerts.length === 0, 'the filled form is posted: ' + alerts.join(','));
  const ledger = await page.content();
  check(ledger.includes('库 存 商 品 台 帐') && ledger.includes('编号：0101001'), 'the ledger of the material');
  const r1 = page.locator('tr', { has: page.locator('a:has-text("R1")') });
  check((await r1.innerText()).includes('总库房'), 'the ledger lists R1 in its room');
  check((await page.locator('tr', { hasText: '期初' }).innerText()).includes('-'), 'the opening row of a first receipt');
  const [bill] = await Promise.all([page.waitForEvent('popup'), page.click('a:has-text("R1")')]);
  watch(bill);
  await bill.waitForLoadState();
  check(/MaterialOrderDis\.asp\?OrderCode=1&target=in&source=display$/.test(bill.url()) &&
    (await bill.content()).includes('入 库 单'), 'the bill number opens the bill: ' + bill.url());
  await bill.close();
  check(/FinanceMaterialAccount3\.asp$/.test(page.url()), 'the ledger stays in place');
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  check(await becomes(page.locator('#C'), 'hidden'), 'printing hides the print link');
  check(await page.isVisible('text=期初'), 'the sheet itself prints');
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  check(await becomes(page.locator('#C')), 'after printing the link shows again');

  // The store-room flow of all rooms and materials, the stock-out
  // statistics and the stock per room, each posted from its form.
  await page.goto(base + '/material/KuFang.asp');
  await fill(page, '1', from);
  await Promise.all([page.waitForURL(/KuFangTJ\.asp/), page.click('input[name=Submit3]')]);
  const flow = await page.content();
  check(flow.includes('全部库房') && flow.includes('R1'), 'the store-room flow of all rooms');
  await page.goto(base + '/material/MaterialCost.asp');
  await fill(page, '1', from);
  await page.check('input[name=StockType][value=out]');
  await Promise.all([page.waitForURL(/MaterialCostTJ\.asp/), page.click('input[name=Submit]')]);
  check((await page.content()).includes('物 资 出 库 情 况 统 计 表'), 'the stock-out statistics');
  await page.goto(base + '/material/MaterialStock.asp');
  await Promise.all([page.waitForURL(/MaterialStockTJ\.asp/), page.click('input[name=Submit]')]);
  const stock = page.locator('#CustomerInfo tr', { hasText: '复印纸' });
  check((await stock.innerText()).includes('50'), 'the stock per room on today');

  // The alert's pager posts its form back; its "contact/" links never load.
  await page.goto(base + '/material/MaterialAlert.asp');
  check((await page.content()).includes('第 1 / 1 页'), 'the alert list opens on page 1');
  await Promise.all([page.waitForNavigation(), page.click('img[title="到下页"]')]);
  check(/MaterialAlert\.asp$/.test(page.url()) && (await page.content()).includes('第 1 / 1 页'),
    'the next-page link posts the list back: ' + page.url());
  await page.fill('input[name=txtGoto]', '5');
  await Promise.all([page.waitForNavigation(), page.click('img[src$="b_goto.gif"]')]);
  check(/MaterialAlert\.asp$/.test(page.url()) && (await page.content()).includes('第 1 / 1 页'),
    'a page beyond the end shows the last page');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
