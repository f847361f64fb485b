// Drives headless Chromium through the borrowing pages on the sample data:
// the application form's check and save from the catalogue, the own list
// with rows that cannot be ticked, its popup whose panels open and close
// one by one, the withdrawal, and the lending form's panels.
// Usage: node borrowing_browser.mjs <base> <password> (the sample accounts
// have the password LUMORA_SAMPLE_PASSWORD)
import { answerDialogs, base, becomes, check, launchBrowser, loadsAgain, signInAs } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const browser = await launchBrowser();
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const boxes = answerDialogs(page);
  await signInAs(page, 'wangfang', samplePassword);

  // An application from the catalogue: the count is checked first.
  await page.goto(base + '/book/Book_List.asp');
  await Promise.all([page.waitForURL(/Book_Borrow\.asp/i), page.locator('a:has-text("借阅")').first().click()]);
  check((await page.locator('body').innerText()).includes('资料借阅申请'), 'the form opens for the material');
  check(await page.locator('#inforFoundation').isVisible(), 'the material panel starts open');
  await page.click('input[name=btnOK]');
  check(boxes.last() === '申请数量必须是数字。', 'a count that is no number is refused');
  check(await page.evaluate(() => document.activeElement.name) === 'SNumber', 'the focus goes to the count');
  await page.click('a:has-text("最小化")');
  check(await becomes(page.locator('#inforFoundation'), 'hidden'), '最小化 hides the material');
  await page.click('a:has-text("显示")');
  check(await becomes(page.locator('#inforFoundation')), '显示 shows it again');
  await page.fill('input[name=SNumber]', '2');
  await page.fill('textarea[name=SContent]', '浏览器申请');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/i), page.click('input[name=btnOK]')]);
  check((await page.locator('body').innerText()).includes('新建借阅申请信息成功'), 'the save answers in the box');
  // The box's own address names the list; only the path tells them apart.
  await Promise.all([page.waitForURL((u) => /\/Book_List\.asp$/i.test(u.pathname)),
    page.locator('input[value="确定"]').click()]);

  // The own list: only waiting applications can be ticked.
  await page.goto(base + '/book/Book_BorrowList.asp');
  const ticks = await page.evaluate(() => Array.from(document.querySelectorAll('input[type=checkbox][name^=check]'))
    .map((b) => ({ name: b.name, on: b.value === 'on', disabled: b.disabled })));
  const open = ticks.filter((b) => b.on && !b.disabled).map((b) => b.name);
  check(open.length === 2 && ticks.some((b) => b.disabled && !b.on), 'waiting rows tick, answered rows are disabled');
  const ticked = (name) => page.evaluate((n) => document.searchform.elements[n].checked, name);
  await page.click('input[name=clickall]');
  check(await ticked(open[0]) && await ticked(open[1]), 'select-all ticks the waiting rows');
  check(!(await page.evaluate(() => Array.from(document.querySelectorAll('input[disabled]')).some((b) => b.checked))),
    'no disabled row is ticked');
  await page.click('#' + open[0]);
  check(!(await ticked('clickall')), 'unticking a row unticks select-all');
  await page.click('#' + open[0]);
  check(!(await ticked('clickall')), 'select-all never ticks itself beside a disabled row');

  // The popup: every panel starts closed and opens on its own.
  const [popup] = await Promise.all([context.waitForEvent('page'),
    page.locator('img[alt=显示借阅信息]').last().click()]);
  await popup.waitForLoadState('load');
  check(/Book_BorrowInfor\.asp\?BOID=\d+$/i.test(popup.url()), 'the icon opens the record\'s popup');
  const shown = () => popup.evaluate(() => ['inforFoundation', 'applyUser', 'ApplyInfo', 'replyUser', 'replyInfo',
    'lendUser', 'lendInfo', 'returnUser', 'returnInfo'].filter((id) => document.getElementById(id).style.display !== 'none'));
  check((await shown()).length === 0, 'all nine panels start closed');
  await popup.locator('a:has-text("显示")').nth(2).click();
  check(JSON.stringify(await shown()) === '["ApplyInfo"]', '显示 opens that panel alone');
  await popup.locator('a:has-text("显示")').nth(0).click();
  await popup.locator('a:has-text("最小化")').nth(2).click();
  check(JSON.stringify(await shown()) === '["inforFoundation"]', '最小化 closes that panel alone');
  await popup.close();

  // The withdrawal of the waiting applications.
  await page.check('#' + open[0]);
  await page.check('#' + open[1]);
  boxes.dismissNext();
  await page.click('input[value="删除选中项"]');
  check(boxes.last() === '确实要删除选中项吗?', 'the withdrawal asks first');
  const keys = open.map((n) => n.replace('check', '')).join('*');
  check(await page.evaluate(() => document.searchform.dellist.value) === keys, 'the keys of the ticked rows');
  await loadsAgain(page, () => page.click('input[value="删除选中项"]'));
  check(/Book_BorrowList\.asp$/i.test(page.url()), 'the list comes back');
  const left = await page.evaluate(() => document.querySelectorAll('input[type=checkbox][name^=check]').length);
  check(left === ticks.length - 2, 'the waiting applications are withdrawn');

  // The lending form: its links lead to "#" and act on their own panel.
  const lina = await context.newPage();
  lina.setDefaultTimeout(15000);
  lina.on('pageerror', (e) => errors.push(e.message));
  await context.clearCookies();
  await signInAs(lina, 'lina', samplePassword);
  await lina.goto(base + '/book/Book_Lend.asp?BOID=3');
  await lina.locator('a:has-text("显示")').nth(3).click();
  check(await becomes(lina.locator('#replyUser')) && !(await lina.locator('#applyUser').isVisible()),
    'the lending form opens one panel');
  check(lina.url().endsWith('#'), 'its links lead to the top of the page');
  await lina.click('input[name=btnOK]');
  check(/JNumber/.test(await lina.evaluate(() => document.activeElement.name)), 'the lent count is asked for');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
