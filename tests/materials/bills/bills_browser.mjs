// Drives headless Chromium through a stock-in bill: entered through the
// form with the material picker, its amounts and total worked out in the
// browser, saved, printed without its buttons, found in the unchecked
// list, checked from the queue and shown in the display pop-up; then the
// client checks of both bill pages as tables, and a store room added with
// the keeper picker.
// Usage: node bills_browser.mjs <base> <password>
import { base, check, launchBrowser, clickToClose } from '../../e2e/browser.mjs';
import { pickMaterial, signedInPage } from '../materials_browser.mjs';

const browser = await launchBrowser();
try {
  const { page, errors, alerts, watch } = await signedInPage(browser);

  // Entry: two lines picked through the picker.
  await page.goto(base + '/material/MaterialInOrOutS3.asp?source=WZCRK&Target=in');
  const pick = (line, nth) => pickMaterial(page, watch, () => page.click(`input[name=btnNew${line}]`), nth);
  await pick(1, 0);
  await pick(2, 1);
  check(await page.inputValue('#CS_Number1') === '0101001' && await page.inputValue('#CS_Number2') === '0101002',
    'the picker fills the lines it was opened for');
  await page.fill('#Number1', '3');
  await page.fill('#Price1', '2.5');
  await page.dispatchEvent('#Price1', 'change');
  check(await page.inputValue('#TotalMoney1') === '7.50', 'quantity 3 at 2.5 gives 7.50');
  await page.fill('#Number2', '500');
  await page.fill('#Price2', '2.5');
  await page.dispatchEvent('#Price2', 'change');
  check(await page.inputValue('#TotalMoney2') === '1,250.00' && await page.inputValue('#OrderTotalMoney') === '1,257.50',
    'the line amounts and the bill total in the fixed amount form');
  await page.fill('#HandleMan', '李娜');
  alerts.length = 0;
  await Promise.all([page.waitForURL(/MessageBox\.asp/), page.click('#submit')]);
  check(alerts.length === 0, 'the filled bill passes the checks: ' + alerts.join(','));
  await Promise.all([page.waitForURL(/source=CRKFinish/), page.click('input[name=Submit2]')]);
  const number = new URL(page.url()).searchParams.get('OrderCode');
  check((await page.content()).includes('R' + number), 'the saved bill opens in finished mode: R' + number);

  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  const hidden = await page.evaluate(() => [getComputedStyle(document.getElementById('submit')).display,
    getComputedStyle(document.getElementById('btnp')).display]);
  check(hidden[0] === 'none' && hidden[1] === 'none', 'printing hides the buttons');
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  check(await page.isVisible('#btnp'), 'after printing the buttons show again');

  await page.goto(base + '/material/FinanceMaterialNotCheck.asp');
  check((await page.content()).includes('>R' + number + '<'), 'the new bill is in the unchecked list');
  const [display] = await Promise.all([page.waitForEvent('popup'), page.click('a:has-text("R' + number + '")')]);
  watch(display);
  await display.waitForLoadState();
  check(await display.inputValue('#OrderTotalMoney') === '1,257.50', 'the display pop-up shows the bill');
  await display.close();

  await page.goto(base + '/material/FinanceMaterialCheck.asp');
  await Promise.all([page.waitForURL(/source=lookthrough/), page.click(`a[href*="OrderCode=${number}&target=in"]`)]);
  check(await page.inputValue('#financeman') !== '', 'the check form presets the accountant');
  await Promise.all([page.waitForURL(/MessageBox\.asp\?source=WZHS/), page.click('#submit')]);
  await Promise.all([page.waitForURL(/FinanceMaterialCheck\.asp/), page.click('input[name=Submit2]')]);
  check(!(await page.content()).includes('>R' + number + '<'), 'the checked bill leaves the queue');

  // The bill form's checks, each case on a fresh form.
  const formCases = [
    ['NoQuantity', { CS_Number1: '0101001', Number1: '', Price1: '1', TotalMoney1: '1' }, '数量不能为空', 'Number1'],
    ['BlanksAreNoNumber', { CS_Number1: '0101001', Number1: '  ', Price1: '1', TotalMoney1: '1' }, '数量必须是数字', 'Number1'],
    ['PriceText', { CS_Number1: '0101001', Number1: '1', Price1: 'x', TotalMoney1: '1' }, '单价必须是数字', 'Price1'],
    ['NoAmount', { CS_Number1: '0101001', Number1: '1', Price1: '1', TotalMoney1: '' }, '金额不能为空', 'TotalMoney1'],
    ['LineWithoutMaterialSkipped', { CS_Number1: '', Number1: 'x', year: '' }, '年不能为空', 'year'],
    ['MonthZero', { month: '0' }, '月必须在1-12之间', 'month'],
    ['MonthThirteen', { month: '13' }, '月必须在1-12之间', 'month'],
    ['MonthHalfRoundsToEven', { month: '12.5' }, '', ''],
    ['MonthHalfBelowOne', { month: '0.5' }, '月必须在1-12之间', 'month'],
    ['MonthOneAndAHalf', { month: '1.5' }, '', ''],
    ['DayThirtyOne', { day: '31' }, '', ''],
    ['DayThirtyTwo', { day: '32' }, '日必须在1-31之间', 'day'],
    ['NoHandler', { HandleMan: ' ' }, '经手人不能为空', 'HandleMan'],
    ['FirstFailureWins', { month: '13', HandleMan: '' }, '月必须在1-12之间', 'month'],
  ];
  for (const [name, fields, message, focus] of formCases) {
    await page.goto(base + '/material/MaterialInOrOutS3.asp?source=WZCRK&Target=out');
    const got = await page.evaluate((fields) => {
      const f = document.form1;
      f.HandleMan.value = '经手人';
      for (const [k, v] of Object.entries(fields)) f.elements[k].value = v;
      let said = '';
      window.alert = (m) => { said = m; };
      const ok = IsNotOktype();
      return [ok, said, document.activeElement ? document.activeElement.name : ''];
    }, fields);
    check(message === '' ? got[0] === true : got[1] === message && got[2] === focus && got[0] === false,
      'bill form check ' + name + ': ' + JSON.stringify(got));
  }
  const cleared = await page.evaluate(() => {
    const f = document.form1;
    for (const e of f.elements) if (/2$/.test(e.name) && e.type != 'button') e.value = 'v';
    deleteRecord('2');
    const out = {};
    for (const e of f.elements) if (/2$/.test(e.name) && e.type != 'button') out[e.name] = e.value;
    return out;
  });
  check(['CS_Number2', 'materialName2', 'standard2', 'size2', 'JLUnit2', 'JGUnit2', 'Number2', 'Price2', 'TotalMoney2']
          .every((n) => cleared[n] === '') && cleared.CostPrice2 === 'v' && cleared.OutReason2 === 'v',
    'the bill form clears its line but the cost and the reason: ' + JSON.stringify(cleared));

  // The display page's checks in its entry mode: the work-order number first.
  await page.goto(base + '/material/MaterialOrderDis.asp?OrderCode=0&target=out&source=WZCRK');
  const form = '派工单号形式不正确\n\n正确形式为 P***-**\n\n其中*为 0-9中的字符\n\n例如 P999-999';
  const wrong = '派工单号不正确\n\n正确形式为 P***-**\n\n其中*为 0-9中的字符\n\n例如 P999-999';
  const dispatchCases = [['P12-34', ''], ['p7-0', ''], ['P1-2-3', ''], ['P12-AB', wrong], ['PAB-12', wrong], ['P-12', wrong],
    ['P12-', wrong], ['12-34', form], ['Q12-34', form], ['P1234', form], [' P12-34', form], ['   ', '派工单号不能为空']];
  for (const [value, message] of dispatchCases) {
    const said = await page.evaluate((value) => {
      const f = document.form1;
      f.DispatchBill.value = value;
      f.year.value = '2024'; f.month.value = '3'; f.day.value = '7';
      f.HandleMan.value = '经手人'; f.MaterialMan.value = '保管员';
      let said = '';
      window.alert = (m) => { said = m; };
      IsNotOktype();
      return said;
    }, value);
    check(said === message, 'work-order number ' + JSON.stringify(value) + ': ' + JSON.stringify(said));
  }
  const kept = await page.evaluate(() => {
    const f = document.form1;
    for (const e of f.elements) if (/2$/.test(e.name) && e.type != 'button') e.value = 'v';
    deleteRecord('2');
    return [f.Number2.value, f.CS_Number2.value, f.TotalMoney2.value];
  });
  check(kept[0] === 'v' && kept[1] === '' && kept[2] === '', 'the display clears its line but keeps the quantity');

  // A store room with the keeper picker.
  await page.goto(base + '/material/MaterialStoreRoom.asp');
  const [add] = await Promise.all([page.waitForEvent('popup'), page.click('#BtnClear')]);
  watch(add);
  await add.waitForLoadState();
  await add.fill('#StoreRoom', '浏览器库房');
  const [picker] = await Promise.all([add.waitForEvent('popup'), add.click('#button2')]);
  watch(picker);
  await picker.waitForSelector('#SourceUser option');
  await picker.selectOption('#SourceUser', { label: '陈静' });
  await clickToClose(picker, picker, 'input[value="确定"]');
  check(await add.inputValue('#staff') === 'chenjing' && await add.inputValue('#staffDis') === '陈静',
    'the picker fills the keeper');
  alerts.length = 0;
  // The answer closes the pop-up and reloads the register.
  const reloaded = page.waitForEvent('load');
  await clickToClose(add, add, '#submit1');
  await reloaded;
  check(alerts.includes('添加库房成功'), 'the room is saved');
  check((await page.content()).includes('浏览器库房'), 'the register shows the new room');

  // What the keeper picker hands back, as a table: the account before the
  // first "#", the name up to the next; a cancel leaves both.
  await page.goto(base + '/material/MaterialStoreRoomAdd.asp');
  const keeperCases = [['Staff', 'clerk#张三', 'clerk', '张三'], ['NoKeeper', '0#不选择用户', '0', '不选择用户'],
    ['MoreParts', 'a#b#c', 'a', 'b'], ['Cancel', undefined, 'kept', '留下']];
  for (const [name, value, staff, shown] of keeperCases) {
    const got = await page.evaluate((value) => {
      const f = document.form1;
      f.staff.value = 'kept';
      f.staffDis.value = '留下';
      window.pickerOpen = (url, options, callback) => callback(value);
      openWin('../PeopleSelect.asp');
      return [f.staff.value, f.staffDis.value];
    }, value);
    check(got[0] === staff && got[1] === shown, 'keeper picker ' + name + ': ' + got.join('|'));
  }
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
