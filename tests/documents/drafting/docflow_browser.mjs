// Drives headless Chromium from the drafting of an official document to its
// started flow: the document is drafted and saved, its flow page offers the
// first work point, the work-point form checks its fields, takes a handler
// from the handler picker (an in-page dialog) and saves the point, a second
// point is added and deleted over the three delete pages, and the flow
// starts at the first. Usage: node docflow_browser.mjs <base url> <sa password>
// (the sample data, whose general manager holds the handler right).
import { base, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

// The flow page. The message box's own address names it in its query, so
// only the path tells the two apart.
const flowPage = (u) => /\/OD_ManageSequenceDis\.asp$/.test(u.pathname);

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

  // A work stage for the point to stand for.
  await page.goto(base + '/OD_WorkStag.asp?AddOrEdit=add');
  await page.fill('input[name=StagName]', '部门审核');
  await page.fill('input[name=OrderNumber]', '1');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/i);

  // Drafting: number, subject and body, then the box that leads to the flow.
  await page.goto(base + '/OD_Manage.asp');
  const number = page.locator('input[name=ODNumber]');
  if ((await number.getAttribute('readonly')) === null) await number.fill('E2E-1 号');
  const typed = await number.inputValue();
  await page.fill('input[name=ODSubject]', '年度工作通知');
  const editor = page.frame({ name: 'message' });
  await editor.waitForLoadState('load');
  await editor.locator('body').click();
  await editor.locator('body').pressSequentially('请各部门按时提交。');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/OD_ManageDoNext\.asp/);
  await Promise.all([page.waitForURL(flowPage), page.click('input[value="定制公文流程"]')]);
  check((await page.locator('body').innerText()).includes('【公文编号：' + typed + '】流程'), 'the flow page of the new document');

  // The first work point through the form.
  await page.click('a:has-text("插入工作点")');
  await page.waitForURL(/OD_ManageSequence\.asp\?CurrentNumber=0&AddOrEdit=add/);
  await page.click('input[name=btnOK]');
  check(alerts.pop() === '请选择办理人员！', 'a point without handlers is refused in the browser');
  await page.click('input[name=sendto]');
  const picker = await frameOf(page, /OD_select\.asp/);
  await picker.click('#btnSave');
  check(alerts.pop() === '请选择用户！', 'the picker wants a choice before it saves');
  await picker.selectOption('#DepartMentID', { index: 0 });
  await picker.selectOption('#SourceUser', { label: '张伟' });
  await picker.click('#bSone');
  check(await picker.locator('#TargetUser option').count() === 1, 'the handler moves to the chosen list');
  await picker.click('#btnSave');
  await page.waitForFunction(() => document.forms.form1.EmailTo.value !== '');
  check(await page.inputValue('input[name=EmailTo]') === 'zhangwei', 'the picker hands back the account');
  check(await page.inputValue('input[name=EmailToDis]') === '张伟', 'and the name');
  await page.selectOption('select[name=WorkStag]', { label: '部门审核' });
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/i);
  check((await page.locator('body').innerText()).includes('新建工作点成功'), 'the point is saved');
  await Promise.all([page.waitForURL(flowPage), page.locator('input[value="确定"]').click()]);
  const flow = await page.locator('body').innerText();
  check(flow.includes('工作点：部门审核') && flow.includes('张伟'), 'the flow page draws the point with its handler');

  // A second point behind the first, then deleted over the three pages:
  // the number, with its blank and Chinese character, survives the way back.
  await page.locator('a:has-text("插入工作点")').last().click();
  await page.waitForURL(/OD_ManageSequence\.asp\?CurrentNumber=1&AddOrEdit=add/);
  await page.evaluate(() => { document.forms.form1.EmailTo.value = 'zhangwei'; });
  await page.selectOption('select[name=WorkStag]', { label: '部门审核' });  // the sample has stages of its own
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/i);
  await Promise.all([page.waitForURL(flowPage), page.locator('input[value="确定"]').click()]);
  check(await page.locator('img[alt="删除"]').count() === 2, 'the flow has two points');
  await page.locator('img[alt="删除"]').last().click();
  await page.waitForURL(/OD_ManageSequenceDelAlert\.asp/);
  check((await page.locator('body').innerText()).includes('您确信要删除工作点：部门审核吗？'), 'the delete asks first');
  await page.click('input[value="删除"]');
  await page.waitForURL(/MessageBoxURL\.asp/i);
  check((await page.locator('body').innerText()).includes('删除工作点成功'), 'the point is deleted');
  await Promise.all([page.waitForURL(flowPage), page.locator('input[value="确定"]').click()]);
  check((await page.locator('body').innerText()).includes('【公文编号：' + typed + '】流程'), 'the box leads back to the same flow');
  check(await page.locator('img[alt="删除"]').count() === 1, 'one point is left');

  // Starting the flow asks first and returns to the author's list, where
  // the document now stands at its point.
  await page.click('#btnstart');
  await page.waitForURL(/OD_ManageList\.asp$/);
  check(alerts.pop() === '确定已经完成公文流程定制，并且要进入公文流程吗？', 'the start asks first');
  const row = page.locator('tr', { hasText: typed }).last();
  check((await row.innerText()).includes('部门审核'), 'the started document stands at its first point');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
