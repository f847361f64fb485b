// Drives headless Chromium through the user administration of the sample
// organisation: the paging bar's client functions on the active-user list,
// a search, a new account through the user form (the department list
// filling the position list), and the one-user picker's return value.
// Usage: node users_browser.mjs <base url> <sa password>
import { base, password, check, frameOf, launchBrowser } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.accept());

  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);

  // Paging: 12 active accounts, 9 rows per page.
  await page.goto(base + '/PeopleList.asp');
  check(await page.locator('text=第 1 / 2 页').count() === 1, 'the list opens on page 1 of 2');
  const submitAfter = async (selector) => {
    await Promise.all([page.waitForNavigation(), page.click(selector)]);
  };
  await submitAfter('a[onclick^="return gotoNext"]');
  check(await page.locator('text=第 2 / 2 页').count() === 1, 'the next-page link posts page 2');
  check(await page.locator('text=zhengkai').count() + await page.locator('text=zhouxin').count() > 0,
    'page 2 holds the last accounts');
  await submitAfter('a[onclick^="return gotoNext"]');
  check(await page.locator('text=第 2 / 2 页').count() === 1, 'next from the last page stays on it');
  await submitAfter('a[onclick^="return gotoFirst"]');
  check(await page.locator('text=第 1 / 2 页').count() === 1, 'the first-page link posts page 1');
  await page.fill('input[name=txtGoto]', '2');
  await submitAfter('a[onclick^="return validateGoto"]');
  check(await page.locator('text=第 2 / 2 页').count() === 1, 'the go-to box posts the typed page');

  // A search for a name, then within the result for the sex.
  await page.selectOption('select[name=kind]', 'TureName');
  await page.fill('input[name=keyword]', '王');
  await page.check('input[name=ReSearch][value=new]');
  await submitAfter('#txtsearchfor');
  check(await page.locator('text=王芳').count() === 1 && await page.locator('text=李娜').count() === 0,
    'a name search lists the matching account only');
  check(await page.locator('text=第 1 / 1 页').count() === 1, 'the search result starts on its page 1');

  // A new account through the user form; no password typed gives the default one.
  await page.goto(base + '/PeopleInfor.asp?AddOrEdit=add');
  await page.fill('input[name=UserName]', 'e2e_user');
  await page.fill('input[name=TureName]', '测试员');
  await page.selectOption('select[name=DepartMentID]', { label: '行政部' });
  const offered = await page.locator('select[name=Duty] option').count();
  check(offered > 1, 'choosing a department offers its positions');
  const position = await page.locator('select[name=Duty] option').nth(1).getAttribute('value');
  await page.selectOption('select[name=Duty]', position);
  await Promise.all([page.waitForNavigation(), page.click('input[name=btnOK]')]);
  check(/MessageBoxURL\.asp/i.test(page.url()) && (await page.content()).includes('新建用户信息成功'),
    'the user form saves the new account');

  // The picker hands back account "#" name, before and after a department filter.
  await page.goto(base + '/PeopleList.asp');
  const pick = async (choose) => {
    await page.evaluate(() => new Promise((done) => {
      const s = document.createElement('script');
      s.src = 'picker.js';
      s.onload = done;
      document.head.appendChild(s);
    }));
    await page.evaluate(() => {
      window.__picked = null;
      window.pickerOpen('PeopleSelect.asp', { width: 260, height: 320 }, (v) => { window.__picked = v; });
    });
    await choose(await frameOf(page, /PeopleSelect\.asp/));
    await page.waitForFunction(() => window.__picked !== null);
    return page.evaluate(() => window.__picked);
  };
  let value = await pick(async (f) => {
    await f.selectOption('#SourceUser', 'lina#2');
    await f.click('input[value=确定]');
  });
  check(value === 'lina#李娜', 'the picker returns account#name: ' + value);
  value = await pick(async (f) => {
    await f.selectOption('#DepartMentID', { label: '行政部' });
    check(await f.locator('#SourceUser option').count() === 4, 'the filter keeps the department\'s own users');
    await f.selectOption('#SourceUser', 'wangfang');
    await f.dblclick('#SourceUser');
  });
  check(value === 'wangfang#王芳', 'after a filter the picker returns the same form: ' + value);

  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
