// Drives headless Chromium through the vehicle register: the form's check
// rule by rule, a vehicle saved with its photo, the condition dialog's
// round trip into form1, tick-and-delete, and the dictionary tabs switching
// without a request to either frame.
// Usage: node register_browser.mjs <base> <password>
import { base, check, frameOf, launchBrowser, loadsAgain, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => {
    alerts.push(d.message());
    await d.accept();
  });
  await signInAsSa(page);

  // Without vehicle types the form stops at the type list.
  await page.goto(base + '/car/car_Infor.asp?AddOrEdit=add');
  await page.fill('input[name=CodeNumber]', '京E·00001');
  await page.fill('input[name=CarName]', '测试车');
  alerts.length = 0;
  check(await page.evaluate(() => check()) === false && alerts.pop() === '请选择车辆类型', 'an empty type list stops at the type');

  // The dictionaries through the vehicle folder's editor.
  for (const [type, name] of [['1', '轿车'], ['1', '客车'], ['2', '可用']]) {
    await page.goto(base + '/car/OA_Dictionary.asp?CurrentType=' + type);
    await page.fill('input[name=TypeNameA]', name);
    await page.fill('input[name=OrderNumberA]', '1');
    // The editor posts to its own address.
    await loadsAgain(page, () => page.click('input[value="增加"]'));
  }
  await page.goto(base + '/car/OA_Dictionary.asp?CurrentType=1');
  await page.fill('input[name=TypeNameA]', '货车');
  await page.fill('input[name=OrderNumberA]', '-3');
  alerts.length = 0;
  await page.click('input[value="增加"]');
  check(alerts.pop() === '请输入合法序号，序号不能为负数。', 'the editor refuses a negative order number');

  // The form's check, one rule at a time: only the first failing rule speaks.
  await page.goto(base + '/car/car_Infor.asp?AddOrEdit=add');
  const good = { CodeNumber: '京E·00001', CarName: '测试车', Weight: '', AllowWeight: '', FrontMen: '', FZDate: '',
                 RzDate: '', UseDate: '', AllowMen: '' };
  const cases = [
    ['a plate of blanks', { CodeNumber: '   ' }, '请填写车牌号码'],
    ['a name of blanks', { CarName: '  ' }, '请填写车辆名称'],
    ['a mass with its unit', { Weight: '12 kg' }, '总质量必须是数字'],
    ['a fractional mass', { Weight: '12.5' }, null],
    ['a mass of blanks', { Weight: '   ' }, null],
    ['a rated load that is no number', { AllowWeight: 'x' }, '核定载质量必须是数字'],
    ['front persons that are no number', { FrontMen: '两' }, '前排载人必须是数字'],
    ['an issue date of blanks', { FZDate: '   ' }, '请输入正确的的发证日期，格式为：YYYY-MM-DD'],
    ['an impossible issue date', { FZDate: '2024-02-30' }, '请输入正确的的发证日期，格式为：YYYY-MM-DD'],
    ['a good issue date', { FZDate: '2024-3-5' }, null],
    ['a registration date that is none', { RzDate: 'x' }, '请输入正确的登记日期，格式为：YYYY-MM-DD'],
    ['a start of use that is none', { UseDate: '2024-13-01' }, '请输入正确的开始使用日期，格式为：YYYY-MM-DD'],
    ['passengers that are no number', { AllowMen: 'x' }, '核定载客必须是数字'],
    ['several faults', { CarName: '', Weight: 'x', AllowMen: 'x' }, '请填写车辆名称'],
  ];
  for (const [what, changes, message] of cases) {
    await page.evaluate((v) => { for (const k in v) document.form1[k].value = v[k]; }, { ...good, ...changes });
    alerts.length = 0;
    const passed = await page.evaluate(() => check());
    if (message === null) check(passed === true && alerts.length === 0, what + ' passes');
    else check(passed === false && alerts.length === 1 && alerts[0] === message, what + ': ' + message);
  }

  // A vehicle saved with its photo; the list shows it and the form its photo.
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEklEQVR4nGP4z8DwHwyBNAMDAEEHCPjAawU8AAAAAElFTkSuQmCC', 'base64');
  await page.evaluate((v) => { for (const k in v) document.form1[k].value = v[k]; }, good);
  await page.setInputFiles('input[name=CarPicture]', { name: 'car.png', mimeType: 'image/png', buffer: png });
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  check((await page.locator('body').innerText()).includes('新建车辆信息成功'), 'the save answers in the message box');
  // The box's own address names the list; only the path tells them apart.
  await Promise.all([page.waitForURL((u) => /\/car\/Car_List\.asp$/i.test(u.pathname)),
    page.locator('input[value="确定"]').click()]);
  check((await page.locator('body').innerText()).includes('京E·00001'), 'the list shows the new vehicle');

  // The same plate again: the notice, and back to the form.
  await page.goto(base + '/car/car_Infor.asp?AddOrEdit=add');
  await page.evaluate((v) => { for (const k in v) document.form1[k].value = v[k]; }, { ...good, CodeNumber: '京e·00001' });
  await loadsAgain(page, () => page.click('input[name=btnOK]'));
  check((await page.locator('body').innerText()).includes('库中存在相同车牌号码的车辆记录，请返回修改。'), 'a registered plate gets the notice');
  await page.click('input[value="返回"]');
  await page.waitForURL(/car_Infor\.asp/);
  check(true, 'the notice steps back to the form');

  for (const [plate, name] of [['沪F·10001', '班车一'], ['沪F·10002', '班车二']]) {
    await page.goto(base + '/car/car_Infor.asp?AddOrEdit=add');
    await page.evaluate((v) => { for (const k in v) document.form1[k].value = v[k]; }, { ...good, CodeNumber: plate, CarName: name });
    await page.click('input[name=btnOK]');
    await page.waitForURL(/MessageBoxURL\.asp/);
  }

  // The condition dialog hands its condition to form1, which searches.
  await page.goto(base + '/car/Car_List.asp');
  await page.click('input[name=btnSearch]');
  let dialog = await frameOf(page, /car_SearchCondition\.asp/);
  await dialog.fill('input[name=CodeNumber]', '沪F');
  await dialog.click('input[name=button9]');
  await page.waitForFunction(() => !document.querySelector('iframe'));
  check(!page.frames().some((f) => /car_SearchCondition/.test(f.url())) && (await page.locator('body').innerText()).includes('京E·00001'),
        'closing the dialog searches nothing');
  await page.click('input[name=btnSearch]');
  dialog = await frameOf(page, /car_SearchCondition\.asp/);
  await dialog.fill('input[name=CodeNumber]', '沪F');
  await dialog.fill('input[name=CarName]', '班车二');
  // The dialog leaves the page before its search reloads the list.
  await loadsAgain(page, () => dialog.click('input[name=button]'));
  const found = await page.locator('body').innerText();
  check(found.includes('沪F·10002') && !found.includes('沪F·10001') && !found.includes('京E·00001'), 'the dialog search lists its match alone');

  // Tick and delete.
  await page.goto(base + '/car/Car_List.asp');
  alerts.length = 0;
  await page.click('input[value="删除选中项"]');
  check(alerts.pop() === '没有选择删除项', 'nothing ticked, nothing deleted');
  const row = page.locator('tr', { hasText: '沪F·10001' });
  await row.locator('input[type=checkbox]').check();
  await loadsAgain(page, () => page.click('input[value="删除选中项"]'));
  check(/Car_list\.asp$/i.test(page.url()), 'the list comes back');
  check(alerts.pop() === '确实要删除选中项吗？', 'the delete asks first');
  const left = await page.locator('body').innerText();
  check(!left.includes('沪F·10001') && left.includes('沪F·10002'), 'the ticked vehicle is deleted');
  await page.click('input[name=clickall]');
  check(await page.evaluate(() => [...document.searchform.elements].filter((e) => e.value == 'on').every((e) => e.checked)),
        'the select-all box ticks every row');

  // The tabs switch without a request to either frame, at full width.
  const requests = [];
  page.on('request', (r) => { if (/OA_Dictionary\.asp/i.test(r.url())) requests.push(r.url()); });
  await page.goto(base + '/car/Car_DMain.asp');
  const types = await frameOf(page, /CurrentType=1/);
  await frameOf(page, /CurrentType=2/);
  await types.locator('a[title="修改"]').first().click();
  await types.waitForSelector('input[value="改"]');
  const before = requests.length;
  await page.click('text=车辆状态');
  const shown = await page.evaluate(() => {
    const bodies = document.getElementById('mainTable').tBodies;
    return { first: bodies[0].style.display, second: bodies[1].style.display,
             width: document.querySelectorAll('iframe')[1].getBoundingClientRect().width, page: window.innerWidth,
             cls: document.getElementById('secTable').rows[0].cells[1].className };
  });
  check(shown.first === 'none' && shown.second === '' && shown.cls === 'sec2', 'the state tab shows its frame');
  check(shown.width > shown.page * 0.9, 'the shown frame keeps the full width');
  await page.click('text=车辆类型');
  check(requests.length === before, 'switching tabs requests neither frame');
  check(await types.locator('input[value="改"]').count() === 1, 'the opened entry stays open in the hidden tab');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
