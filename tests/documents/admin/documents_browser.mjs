// Drives headless Chromium through the official-document administration:
// the tabs of the frame switch without reloading, the work stage form
// checks its fields before it posts, a saved stage comes back in the list
// through the message box, and a text template is written in the editor,
// listed, and deleted by its check box. Usage: node documents_browser.mjs <base url> <sa password>
import { base, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => {
    alerts.push(d.message());
    await d.accept();
  });

  await signInAsSa(page);

  // sa holds every tab; the first is shown, a click shows another.
  await page.goto(base + '/OD_FrmMain.asp');
  const cells = page.locator('#secTable td');
  check(await cells.count() === 4, 'four tabs for sa');
  const shown = () => page.evaluate(() =>
    Array.from(document.getElementById('mainTable').tBodies).map((b) => b.style.display));
  check((await shown()).join() === 'block,none,none,none', 'the numbering tab is shown first');
  const stages = await frameOf(page, /\/OD_WorkStagList\.asp$/);
  await cells.nth(1).click();
  check((await shown()).join() === 'none,block,none,none', 'a click shows the work stage tab');
  check(await cells.nth(1).getAttribute('class') === 'sec2' && await cells.nth(0).getAttribute('class') === 'sec1',
    'the clicked tab looks selected');
  check(page.frames().includes(stages), 'switching tabs reloads no frame');

  // The form's checks run before anything is posted.
  await stages.click('input[name=BtnClear]');
  await stages.waitForURL(/OD_WorkStag\.asp\?AddOrEdit=add$/);
  await stages.click('input[name=btnOK]');
  check(alerts.pop() === '请填写工作点名称', 'an empty name is refused in the browser');
  await stages.fill('input[name=StagName]', '拟稿<核>');
  await stages.fill('input[name=OrderNumber]', '-1');
  await stages.click('input[name=btnOK]');
  check(alerts.pop() === '请输入合法工作点序号，工作点序号不能为负数。', 'a negative order number is refused');
  await stages.fill('input[name=OrderNumber]', '3');
  await stages.click('input[name=btnOK]');
  await stages.waitForURL(/MessageBoxURL\.asp/);
  check((await stages.locator('body').innerText()).includes('新建工作点成功'), 'the save answers in the message box');
  await stages.locator('input[value="确定"]').click();
  await stages.waitForURL(/\/OD_WorkStaglist\.asp$/i);
  await stages.waitForLoadState('load');
  check((await stages.locator('body').innerText()).includes('拟稿<核>'), 'the list shows the new stage as typed');
  // A text template written in the editor.
  await cells.nth(3).click();
  const texts = await frameOf(page, /\/OD_GongWenModelList\.asp$/);
  check(await texts.locator('input[name=clickall]').count() === 1, 'the text template tab shows its list');
  await texts.click('input[name=Clear]');
  check(alerts.pop() === '没有选择删除项', 'deleting with nothing checked is refused');
  await texts.click('input[name=btnSearch]');
  await texts.waitForURL(/OD_GongWenModel\.asp\?AddOrEdit=add$/);
  await texts.click('input[name=btnOK]');
  check(alerts.pop() === '请填写公文模板名称', 'an empty title is refused in the browser');
  await texts.fill('input[name=Title]', '会议通知');
  const editor = texts.childFrames().find((f) => f.name() === 'message');
  await editor.waitForLoadState('load');
  await texts.click('input[name=btnOK]');
  check(alerts.pop() === '请填写公文模板内容', 'an empty body is refused in the browser');
  await editor.locator('body').click();
  await editor.locator('body').pressSequentially('请各部门参加');
  await texts.click('input[name=btnOK]');
  await texts.waitForURL(/OD_GongWenModelList\.asp$/);
  await texts.waitForLoadState('load');
  check((await texts.locator('body').innerText()).includes('会议通知'), 'the saved template is listed');

  // Select all, then delete the checked templates after the question.
  await texts.check('input[name=clickall]');
  check(await texts.locator('input[type=checkbox][name^=check]:checked').count() === 1, 'select-all checks the rows');
  await Promise.all([texts.waitForNavigation({ url: /OD_GongWenModelList\.asp$/ }), texts.click('input[name=Clear]')]);
  check(alerts.pop() === '确实要删除选中记录吗？', 'the delete asks first');
  check(!(await texts.locator('body').innerText()).includes('会议通知'), 'the checked template is deleted');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
