// Drives headless Chromium through the knowledge base: the condition
// dialog refusing a bad date, handing its terms back and closing without
// a change; paging a dialog's result with "结果中查" ticked; then the entry
// form's checks in their order, three file rows with the second removed,
// and the save with its two files shown in the entry view.
// Usage: node knowledge_browser.mjs <base> <password>
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { base, check, frameOf, launchBrowser, loadsAgain, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await signInAsSa(page);

  const subjects = async () =>
    page.evaluate(() => Array.from(document.querySelectorAll('input[name^=check]'))
      .map((box) => box.closest('tr').cells[2].textContent.trim()));
  const footer = async () => (await page.locator('font[color=black]').last().innerText()).replace(/\s+/g, ' ').trim();

  await page.goto(base + '/HelpDesk/QA_Knowledge.asp');
  check((await subjects()).length === 9, 'the list shows nine entries a page');
  check(await footer() === '第 1 / 2 页', 'of two pages (' + await footer() + ')');

  // The dialog: a bad start date is refused, its terms come back to the list.
  await page.click('#btnSearch');
  let dialog = await frameOf(page, /QA_KBCondition\.asp/);
  await dialog.fill('input[name=startDate]', '2026-13-01');
  await dialog.click('#button');
  check(alerts.pop() === '请输入正确的的起始时间', 'a start that is no date is refused');
  await dialog.fill('input[name=startDate]', '');
  await dialog.fill('input[name=endDate]', 'soon');
  await dialog.click('#button');
  check(alerts.pop() === '请输入正确的结束时间', 'an end that is no date is refused');
  await dialog.fill('input[name=endDate]', '');
  await dialog.fill('input[name=docName]', '打印');
  await loadsAgain(page, () => dialog.click('#button'));
  const found = await subjects();
  check(found.length === 9 && found.every((s) => s.includes('打印')), 'the dialog\'s term narrows the list');
  check(await footer() === '第 1 / 2 页', 'its result has two pages (' + await footer() + ')');

  // The next page within the result keeps the dialog's term.
  await page.check('input[name=ReSearch][value=result]');
  await loadsAgain(page, () => page.click('img[title=到下页]'));
  const second = await subjects();
  check(second.length === 2 && second.every((s) => s.includes('打印')), 'page 2 of the result (' + second + ')');
  check(await footer() === '第 2 / 2 页', 'is the last page (' + await footer() + ')');
  check(await page.isChecked('input[name=ReSearch][value=result]'), '"结果中查" stays ticked');

  // A dialog closed without 确定 changes nothing.
  await page.click('#btnSearch');
  dialog = await frameOf(page, /QA_KBCondition\.asp/);
  await dialog.fill('input[name=docName]', '没有这样的主题');
  await dialog.click('#button9');
  await page.waitForFunction(() => !document.querySelector('iframe[src*="QA_KBCondition"]'));
  check((await subjects()).length === 2, 'a closed dialog changes nothing');

  // The entry form's checks in their order.
  const dir = mkdtempSync(join(tmpdir(), 'knowledge-'));
  writeFileSync(join(dir, 'one.txt'), 'one');
  writeFileSync(join(dir, 'three.txt'), 'three');
  await page.goto(base + '/HelpDesk/QA_DocumentInfor.asp?AddOrEdit=add');
  await page.frame('message').waitForLoadState('load');
  await page.waitForFunction(() => frames.message.document.designMode === 'on');
  const tryPost = async () => { await page.click('input[name=btnOK]'); return alerts.pop(); };
  check(await tryPost() === '请选择请求类型！', 'the type is asked for first');
  await page.selectOption('select[name=ReqTypeID]', { label: '|--打印机' });
  const number = await page.inputValue('input[name=DocNumber]');
  check(/^sa\d{14}$/.test(number), 'the number proposed is the account and the time (' + number + ')');
  await page.evaluate(() => { document.form1.DocNumber.value = ''; });
  check(await tryPost() === '请填写文档编号！', 'then the number');
  await page.evaluate((n) => { document.form1.DocNumber.value = n; }, number);
  check(await tryPost() === '请填写主题！', 'then the subject');
  await page.fill('input[name=DocSubject]', '打印机频繁卡纸');
  await page.evaluate(() => { frames.message.document.body.innerHTML = ''; });
  check(await tryPost() === '请填写解决方案！', 'then the solution');
  await page.frame('message').click('body');
  await page.keyboard.type('清洁进纸辊');

  // Three file rows, the second removed: 1 and 3 are left and posted.
  for (let i = 0; i < 3; i++) await page.click('input[name=Addatt]');
  await page.click('#div_2 input[value=删除本条]');
  const rows = await page.evaluate(() => Array.from(document.querySelectorAll('input[type=file]')).map((e) => e.name));
  check(rows.join() === 'Attach1,Attach3', 'rows 1 and 3 are left (' + rows + ')');
  check(await tryPost() === '请选择附件！', 'a row without a file is refused');
  await page.setInputFiles('input[name=Attach1]', join(dir, 'one.txt'));
  await page.setInputFiles('input[name=Attach3]', join(dir, 'three.txt'));
  check(await tryPost() === '请填写附件标题', 'then its title');
  await page.fill('#AttachTitle1', '第一份');
  await page.fill('#AttachTitle3', '第三份');
  await loadsAgain(page, () => page.click('input[name=btnOK]'));
  check((await page.locator('body').innerText()).includes('记录成功加入知识库！'), 'the saved box shows');

  // The view shows the entry with both files in their order.
  await page.goto(base + '/HelpDesk/QA_Knowledge.asp');
  await loadsAgain(page, async () => {
    await page.selectOption('select[name=kind]', 'QANumber');
    await page.fill('input[name=keyword]', number);
    await page.click('#txtsearchfor');
  });
  const [view] = await Promise.all([page.waitForEvent('popup'), page.click('a:has-text("' + number + '")')]);
  await view.waitForLoadState('load');
  const text = await view.locator('body').innerText();
  check(text.includes('打印机频繁卡纸') && text.includes('清洁进纸辊'), 'the view shows subject and solution');
  check(/附件1：第一份[\s\S]*附件2：第三份/.test(text), 'and both files in their order');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
