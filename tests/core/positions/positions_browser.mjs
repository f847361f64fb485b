// Drives headless Chromium through the position pages: the rights editor's
// header boxes and submit check, the position copy tree, the settings
// form's checks and the module boxes of the site customisation.
// Usage: node positions_browser.mjs <base> <password>
import { base, password, check, launchBrowser, menuOf, raises } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.dismiss());

  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);

  // Two departments, the second below the first.
  for (const [name, parent] of [['总部', '0'], ['分部', null]]) {
    let address = base + '/Department.asp?AddOrEdit=add&ParentID=0';
    if (parent === null) {
      await page.goto(base + '/DepartMentlist.asp');
      const href = await page.locator('a[href^="Department.asp?AddOrEdit=add&ParentID="]').nth(1).getAttribute('href');
      address = base + '/' + href;
    }
    await page.goto(address);
    await page.fill('input[name=DepartName]', name);
    await page.fill('input[name=OrderNumber]', '1');
    await page.click('input[name=btnOK]');
    await page.waitForURL(/MessageBoxURL\.asp/);
  }
  await page.goto(base + '/DepartMentlist.asp');
  const addPosition = await page.locator('a[href^="ZQ_DutyPower.asp?AddOrEdit=add&DepartmentID="]').first().getAttribute('href');

  // The rights editor: a header box ticks and clears its family.
  await page.goto(base + '/' + addPosition);
  await page.click('input[name=MENUCHECKIFM]');
  const ifm = ['CHKIFM01', 'CHKIFM02', 'CHKIFM03'];
  const states = async (names) => Promise.all(names.map((n) => page.isChecked('input[name=' + n + ']')));
  check((await states(ifm)).every((s) => s), 'a header box ticks every box of its family');
  check(!(await page.isChecked('input[name=CHKASS01]')), 'other families stay as they were');
  await page.click('input[name=MENUCHECKIFM]');
  check((await states(ifm)).every((s) => !s), 'clicking it again clears them');
  const unnamed = await raises(page, () => page.click('input[name=btnOK]'));
  check(unnamed === '请填写职位名称', 'a position needs a name');
  await page.fill('input[name=DutyName]', '文员');
  await page.check('input[name=CHKIFM02]');
  await page.check('input[name=CHKFOU01]');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  check((await page.content()).includes('新建部门职能成功'), 'the new position is saved');
  await page.goto(base + '/DepartMentlist.asp');
  const edit = await page.locator('a[href^="ZQ_DutyPower.asp?AddOrEdit=edit&ZQID="]').first().getAttribute('href');
  await page.goto(base + '/' + edit);
  const ticked = await page.evaluate(() =>
    [...document.form1.elements].filter((e) => e.type === 'checkbox' && e.checked).map((e) => e.name));
  check(ticked.join(',') === 'CHKFOU01,CHKIFM02', 'the editor ticks what was stored (' + ticked.join(',') + ')');

  // The copy window: a department's box ticks its whole branch.
  const key = new URL(base + '/' + edit).searchParams.get('ZQID');
  await page.goto(base + '/ZQ_DepartDutyCopy.asp?ZQID=' + key);
  const boxes = page.locator('div.ftTree input[type=checkbox][id^="H"]');
  check(await boxes.count() === 1, 'the tree shows the first level with its box');
  await boxes.first().check();
  const branch = await page.evaluate(() =>
    [...document.ff.elements].filter((e) => e.id.indexOf('H') >= 0).map((e) => e.checked));
  check(branch.length === 2 && branch.every((s) => s), 'ticking a department ticks the departments below it');
  await page.fill('input[name=Dutyname]', '文员二');
  await page.click('input[value=" 确 定 "]');
  await page.waitForSelector('text=职位复制成功！');
  check(true, 'the copy ends in its success box');

  // The folder access window: "全选" of one right, then the save.
  await page.goto(base + '/main.asp');
  await menuOf(page);  // the menus mark sa as a folder administrator
  await page.goto(base + '/CatLog.asp?AddOrEdit=add&ParentID=0');
  await page.fill('input[name=CatName]', '合同');
  await page.fill('input[name=OrderNumber]', '1');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  await page.goto(base + '/CatlogList.asp');
  const folder = (await page.locator('img.Outline').first().getAttribute('id')).slice(3, -1);
  await page.goto(base + '/RoleList.asp?type=DOC&ZQID=' + folder);
  await page.click('input[value="全选"] >> nth=1');
  const rights = await page.evaluate(() =>
    [...document.form1.elements].filter((e) => e.type === 'checkbox' && e.checked).map((e) => e.name.slice(0, 6)));
  check(rights.length === 2 && rights.every((r) => r === 'CHKDOP'), 'one right\'s "全选" ticks only its boxes');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxCLose\.asp/);
  check((await page.content()).includes('目录访问权限设置成功'), 'the folder access save ends in its box');
  await page.goto(base + '/RoleList.asp?type=DOC&ZQID=' + folder);
  const kept = await page.evaluate(() =>
    [...document.form1.elements].filter((e) => e.type === 'checkbox' && e.checked).length);
  check(kept === 2, 'the saved rights are ticked again');

  // The settings window switches its tabs.
  await page.goto(base + '/SA_MySysConfig.asp');
  await page.click('text=个人信息');
  const shown = await page.evaluate(() =>
    [...document.getElementById('mainTable').tBodies].map((b) => b.style.display !== 'none'));
  check(shown[0] === false && shown[1] === true, 'the second tab shows the own-record form');

  // The settings form corrects the refresh time and refuses rows below 1.
  await page.goto(base + '/SA_SysPersonal.asp');
  await page.fill('input[name=RefreshTime]', '19');
  const refresh = await raises(page, () => page.click('input[type=submit][name=btnOK]'));
  check(refresh === '系统刷新频率最小值是20', 'a refresh time below 20 is refused');
  check(await page.inputValue('input[name=RefreshTime]') === '20', 'and set to 20');
  await page.fill('input[name=MaxRowPerPage]', '0');
  const rows = await raises(page, () => page.click('input[type=submit][name=btnOK]'));
  check(rows === '系统每页显示行数最小值是1', 'rows per page below 1 are refused');
  await page.click('td.but');
  await page.click('#Zhong img >> nth=36');
  check(await page.inputValue('input[name=faceimg]') === '37', 'picking a face sets the hidden field');

  // The customisation form's select-all box and its module list.
  await page.goto(base + '/SA_UsrInit.asp');
  await page.click('input[name=MENUCHECKSSS]');
  await page.click('input[name=MENUCHECKSSS]');
  const modules = await page.evaluate(() =>
    [...document.form1.elements].filter((e) => e.name.startsWith('CHKSSS') && e.checked).length);
  check(modules === 0, 'the select-all box clears every module');
  await page.check('input[name=CHKSSS03]');
  await page.click('input[type=submit][name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  await page.goto(base + '/SA_UsrInit.asp');
  check(await page.inputValue('input[name=SSS]') === '*CHKSSS03*', 'the form posts the ticked modules');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
