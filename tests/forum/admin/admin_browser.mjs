// Drives headless Chromium through the forum's administration on the
// sample data: the board tree folds and unfolds, the moderator picker sets
// a moderator, and the flat editor's buttons save and delete a board.
// Usage: node admin_browser.mjs <base> <password>
import { base, becomes, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const dialogs = [];
  page.on('dialog', async (d) => { dialogs.push(d.message()); await d.accept(); });
  await signInAsSa(page);

  // The tree: a category's boards show and hide by its folder.
  await page.goto(base + '/forum/Type_Forum.asp');
  const boards = page.locator('tr[id^=Status]').first();
  check(await boards.isHidden(), 'the boards start folded');
  await page.locator('img[title="展开/隐藏子类别"]').first().click();
  check(await becomes(boards), 'the folder shows the boards');
  check((await boards.innerText()).includes('公告讨论'), 'the category\'s boards are listed');
  await page.locator('img[title="展开/隐藏子类别"]').first().click();
  check(await becomes(boards, 'hidden'), 'a second click folds them again');

  // The moderator picker names a moderator for a board that has none.
  await page.goto(base + '/forum/Set_BanZhu.asp');
  const row = page.locator('tr', { hasText: '员工生活' }).last();
  check((await row.innerText()).includes('暂缺'), 'the board starts without a moderator');
  await row.locator('input[value=修改]').click();
  const picker = await frameOf(page, /PeopleSelect\.asp/i);
  await picker.locator('select[name=SourceUser] option', { hasText: '王芳' }).waitFor({ state: 'attached' });
  await picker.selectOption('select[name=SourceUser]', { label: '王芳' });
  await Promise.all([page.waitForEvent('load'), picker.click('input[value=确定]')]);
  check(await becomes(page.locator('tr', { hasText: '员工生活' }).last().locator('text=wangfang')),
    'the picked account is the moderator');

  // The flat editor: an empty name is refused, then a board is saved and deleted.
  await page.goto(base + '/forum/Type_Forum1.asp');
  await page.click('input[name=cmd_Save]');
  check(dialogs[dialogs.length - 1] === '论坛类别名称不能为空！', 'an empty name is refused');
  await page.fill('input[name=txt_fdForumName]', '浏览器新版');
  await page.fill('input[name=txt_fdforumdescribe]', '从平面编辑器保存');
  await Promise.all([page.waitForEvent('load'), page.click('input[name=cmd_Save]')]);
  const saved = page.locator('tr', { has: page.locator('a', { hasText: '浏览器新版' }) }).last();
  check(await becomes(saved), 'the saved board is listed');
  check(await page.inputValue('input[name=txt_fdForumName]') === '', 'the form comes back empty');
  await saved.locator('input[name=chk_Del]').check();
  await Promise.all([page.waitForEvent('load'), page.click('input[name=cmd_Del]')]);
  check(dialogs[dialogs.length - 1] === '请确认是否要删除这些记录?', 'the delete asks first');
  check(await becomes(page.locator('a', { hasText: '浏览器新版' }), 'hidden'), 'the ticked board is gone');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
