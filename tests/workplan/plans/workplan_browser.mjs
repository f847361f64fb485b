// Drives headless Chromium through a plan's life: the plan form refuses an
// empty content and an attachment row without a file, keeps the numbers of
// its attachment rows, and saves with a file; the progress list opens the
// plan's detail row, and the stop pop-up saves, reloads the list and closes.
// Usage: node workplan_browser.mjs <base> <password>
import { base, password, becomes, check, launchBrowser, clickToClose, menuOf } from '../../e2e/browser.mjs';
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.dismiss(); });

  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);
  await menuOf(page);  // the menu marks sa as a plan maintainer

  await page.goto(base + '/workplan/CatLog.asp?AddOrEdit=add&ParentID=0');
  check(await page.getByText('新建计划子计划').count() === 1, 'the form for a new top plan opens');
  await page.fill('input[name=Name]', '年度 "计划"');
  await page.fill('input[name=NumberTime]', '60.5');
  await page.click('input[name=btnOK]');
  check(alerts.pop() === '计划内容不能为空！', 'an empty content is refused in the browser');

  await page.frame('message').evaluate(() => { document.body.innerHTML = '<p>内容</p>'; });
  await page.evaluate(() => { document.form1.UserList.value = 'sa'; });
  for (let i = 0; i < 3; i++) await page.click('input[name=Addatt]');
  await page.locator('#div_2 input[value=删除本条]').click();
  const names = await page.evaluate(() =>
    [...document.querySelectorAll('#bottomFJ input[type=file]')].map((e) => e.name));
  check(names.join() === 'Attach1,Attach3', 'removed rows leave their numbers unused (' + names.join() + ')');
  const dir = mkdtempSync(join(tmpdir(), 'plan-'));
  writeFileSync(join(dir, 'brief.txt'), 'plan attachment');
  await page.setInputFiles('input[name=Attach1]', join(dir, 'brief.txt'));
  await page.fill('input[name=AttachTitle1]', '说明');
  await page.click('input[name=btnOK]');
  check(alerts.pop() === '请选择附件！', 'an attachment row without a file is refused');
  await page.locator('#div_3 input[value=删除本条]').click();
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  check((await page.content()).includes('新建计划成功'), 'the plan is saved');

  await page.goto(base + '/workplan/OA_ProjectList.asp?CatNumber=0');
  const row = page.locator('a', { hasText: '年度 "计划"' });
  check(await row.count() === 1, 'the progress list shows the new plan');
  const key = (await row.getAttribute('href')).split('=')[1];
  const detail = page.locator('#Status' + key);
  check(!(await detail.isVisible()), 'the detail row starts hidden');
  await page.click('#img' + key);
  check(await becomes(detail), 'the folder picture opens the detail row');
  check(await detail.getByText('说明').count() === 1, 'the detail row lists the attachment');

  const [popup] = await Promise.all([page.waitForEvent('popup'), detail.getByText('【中止计划】').click()]);
  // The frameset's load is that of its frames as well.
  await popup.waitForLoadState('load');
  const frame = popup.frame('mainFrame');
  const reloaded = page.waitForEvent('load');
  await clickToClose(popup, frame, 'input[name=btnOK]');
  await reloaded;
  await page.click('#img' + key);
  check(await page.locator('#Status' + key).getByText('【取消中止】').count() === 1,
    'the stop pop-up saves, reloads the list and closes');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
