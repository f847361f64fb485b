// Drives headless Chromium through a day's log and a report search: the
// daily form adds items from its template, keeps the numbers of removed
// ones unused, refuses an empty text and a file without its description,
// asks before it saves; the own list then opens the day's items. A report
// written on a plan is found through the condition dialog of the progress
// list and shown by the results page.
// Usage: node worklog_browser.mjs <base> <password>
import { base, password, check, launchBrowser, frameOf, menuOf } from '../../e2e/browser.mjs';
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const dialogs = [];
  page.on('dialog', async (d) => {
    dialogs.push(d.message());
    if (d.type() === 'confirm') await d.accept(); else await d.dismiss();
  });

  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);
  await menuOf(page);  // the menu marks sa as a plan maintainer

  const now = new Date();
  const today = now.getFullYear() + '-' + (now.getMonth() + 1) + '-' + now.getDate();
  await page.goto(base + '/workplan/OA_WorkLog.asp?LogDay=' + today);
  for (let i = 0; i < 3; i++) await page.click('input[name=AddWorkLog]');
  await page.locator('#WorkLog2 input[name=DelMe]').click();
  await page.click('input[name=AddWorkLog]');
  const numbers = await page.evaluate(() =>
    [...document.querySelectorAll('textarea')].map((e) => e.name).filter((n) => n !== 'Content0'));
  check(numbers.join() === 'Content1,Content3,Content4', 'a removed item leaves its number unused (' + numbers.join() + ')');
  await page.click('input[name=SaveWorkLog]');
  check(dialogs.pop() === '请填写日志内容！', 'an item without text is refused');
  for (const n of [1, 3, 4]) await page.fill('textarea[name=Content' + n + ']', '第' + n + '项 <b>');
  const dir = mkdtempSync(join(tmpdir(), 'log-'));
  writeFileSync(join(dir, 'notes.txt'), 'log attachment');
  await page.setInputFiles('input[name=AFile3]', join(dir, 'notes.txt'));
  await page.click('input[name=SaveWorkLog]');
  check(dialogs.pop() === '请填写附件说明！', 'a file without its description is refused');
  await page.fill('input[name=FileDis3]', '附件说明');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=SaveWorkLog]')]);
  check(dialogs.pop() === '是否保存修改？', 'the save asks first');
  check((await page.content()).includes('工作日志保存成功！'), 'the day is saved');

  await page.goto(base + '/workplan/OA_WorkLogList.asp');
  check(await page.getByText('共有3条日志项').count() === 1, 'the own list counts the day\'s items');
  const detail = page.locator('#Status6');
  check(!(await detail.isVisible()), 'the items start hidden');
  await page.click('#img6');
  await detail.waitFor({ state: 'visible' });
  check(await detail.getByText('附件说明').count() === 1, 'the item shows its attachment');
  check(await detail.getByText('第1项 <b>').count() === 1, 'the text is shown as text');

  await page.goto(base + '/workplan/CatLog.asp?AddOrEdit=add&ParentID=0');
  await page.fill('input[name=Name]', '报告的计划');
  await page.fill('input[name=NumberTime]', '10');
  await page.frame('message').evaluate(() => { document.body.innerHTML = '<p>计划</p>'; });
  await page.evaluate(() => { document.form1.UserList.value = 'sa'; });
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  await page.goto(base + '/workplan/OA_ProjectList.asp?CatNumber=0');
  const plan = (await page.locator('a', { hasText: '报告的计划' }).getAttribute('href')).split('=')[1];
  await page.goto(base + '/workplan/OA_ProjectInfor.asp?AddOrEdit=add&CatNumber=' + plan + '&CatNumberDis=x');
  await page.fill('input[name=ProSubject]', '浏览器写的报告');
  await page.fill('input[name=ProDate]', today);
  await page.fill('input[name=NumberTime]', '2');
  await page.frame('message').evaluate(() => { document.body.innerHTML = '<p>报告正文</p>'; });
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  check((await page.content()).includes('工作报告保存成功！'), 'the report is saved');

  await page.goto(base + '/workplan/OA_ProjectList.asp?CatNumber=' + plan);
  await page.click('input[value=查询]');
  const dialog = await frameOf(page, /OA_DoSearchcondition\.asp/);
  await dialog.fill('input[name=ProName]', '浏览器');
  await Promise.all([page.waitForURL(/OA_ProSearch\.asp/), dialog.click('input[value=确定]')]);
  check(await page.getByText('浏览器写的报告').count() === 1, 'the condition dialog\'s search finds the report');
  check(await page.getByText('第 1 / 1 页').count() === 1, 'the results page counts one page');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
