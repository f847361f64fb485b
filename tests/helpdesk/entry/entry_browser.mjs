// Drives headless Chromium through the help-desk request entry: the request
// form's checks in their order, the customer picker writing into the form,
// the attachment blocks, a picture through the editor's upload dialog, one
// post for one click, a ticked stored file gone after the edit; and the
// mass mail's picker appending to the recipients.
// Usage: node entry_browser.mjs <base> <password>
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { base, check, frameOf, launchBrowser, signInAsSa, clickToClose } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await signInAsSa(page);
  const dir = mkdtempSync(join(tmpdir(), 'helpdesk-'));
  writeFileSync(join(dir, 'one.txt'), 'one');
  writeFileSync(join(dir, 'three.txt'), 'three');
  writeFileSync(join(dir, 'dot.gif'), Buffer.from('R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=', 'base64'));

  await page.goto(base + '/HelpDesk/QA_Manage.asp');
  const frame = page.frame('message');
  await frame.waitForLoadState('load');
  await page.waitForFunction(() => frames.message.document.designMode === 'on');
  // The checks in their order: customer, type, number, subject, content.
  const tryPost = async () => { await page.click('input[name=btnOK]'); return alerts.pop(); };
  check(await tryPost() === '请选择客户编号！', 'the customer is asked for first');

  // The customer picker writes the chosen account into the form.
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('img[alt=选择客户]')]);
  await popup.waitForLoadState('load');
  const list = await frameOf(popup, /Usr_searchcust\.asp/);
  await Promise.all([list.waitForNavigation(), list.click('#submit1')]);
  await list.check('input[name=RADIO1]');
  await clickToClose(popup, list, 'input[value=" 选择 "]');
  const customer = await page.inputValue('input[name=UserName]');
  check(/^kehu0[12]$/.test(customer), 'the picker wrote the customer into the form (' + customer + ')');
  check(await tryPost() === '请选择请求类型！', 'then the type');
  await page.selectOption('select[name=ReqTypeID]', { label: '|--打印机' });
  await page.evaluate(() => { document.form1.QANumber.value = ''; });
  check(await tryPost() === '请填写请求编号！', 'then the number');
  await page.evaluate(() => { document.form1.QANumber.value = 'e2e-request-1'; });
  check(await tryPost() === '请填写请求主题！', 'then the subject');
  await page.fill('input[name=ODSubject]', '打印机卡纸');
  await page.evaluate(() => { frames.message.document.body.innerHTML = ''; });
  check(await tryPost() === '请填写请求内容！', 'then the content');
  await frame.click('body');
  await page.keyboard.type('三楼打印机卡纸');

  // Three blocks, the second removed: 1 and 3 are left.
  for (let i = 0; i < 3; i++) await page.click('input[name=Addatt]');
  await page.click('#div_2 input[value=删除本条]');
  const blocks = await page.evaluate(() => Array.from(document.querySelectorAll('input[type=file]')).map((e) => e.name));
  check(blocks.join() === 'Attach1,Attach3', 'blocks 1 and 3 are left (' + blocks + ')');
  check(await tryPost() === '请选择附件！', 'a block without a file is refused');
  await page.setInputFiles('input[name=Attach1]', join(dir, 'one.txt'));
  await page.setInputFiles('input[name=Attach3]', join(dir, 'three.txt'));
  check(await tryPost() === '请填写附件标题', 'then its title');
  await page.fill('#AttachTitle1', '第一份');
  await page.fill('#AttachTitle3', '第三份');

  // A picture through the toolbar's dialog, inserted into the content.
  await frame.evaluate(() => document.getSelection().collapseToEnd());
  const [dialog] = await Promise.all([page.waitForEvent('popup'), page.click('img[title=上传图片]')]);
  await dialog.waitForLoadState('load');
  await dialog.setInputFiles('input[name=file1]', join(dir, 'dot.gif'));
  await clickToClose(dialog, dialog, 'input[name=Submit]');
  check(await frame.evaluate(() => !!document.querySelector('img')), 'the picture is in the content');

  // One click sends once.
  const posts = [];
  page.on('request', (r) => { if (r.method() === 'POST' && /QA_ManageDo\.asp/.test(r.url())) posts.push(r.url()); });
  await Promise.all([page.waitForURL(/QA_ManageDoNext\.asp/), page.dblclick('input[name=btnOK]')]);
  check(posts.length === 1, 'one post for the clicks (' + posts.length + ')');
  check((await page.locator('body').innerText()).includes('请求撰写成功'), 'the saved box shows');

  // The edit: a ticked stored file is gone afterwards.
  await page.goto(base + '/HelpDesk/QA_ManageList.asp');
  await page.click('tr:has-text("e2e-request-1") a[href*="AddOrEdit=edit"]');
  await page.waitForURL(/QA_Manage\.asp\?AddOrEdit=edit/);
  await page.frame('message').waitForLoadState('load');
  check(await page.locator('input[name^=DelAttach]').count() === 2, 'the edit lists both files');
  await page.check('input[name=DelAttach1]');
  await Promise.all([page.waitForURL(/QA_ManageDoNext\.asp/), page.click('input[name=btnOK]')]);
  await page.goto(base + '/HelpDesk/QA_ManageList.asp');
  await page.click('tr:has-text("e2e-request-1") a[href*="AddOrEdit=edit"]');
  await page.waitForURL(/QA_Manage\.asp\?AddOrEdit=edit/);
  const left = await page.locator('span[onclick*="openWin"]').allInnerTexts();
  check(left.join() === '第三份', 'the ticked file is gone (' + left + ')');

  // The mass mail's picker appends with "*".
  await page.goto(base + '/HelpDesk/QA_EmailSend.asp');
  await page.evaluate(() => { document.form1.EmailTo.value = 'first@example.com'; });
  const [mailPicker] = await Promise.all([page.waitForEvent('popup'), page.click('input[value=增加]')]);
  await mailPicker.waitForLoadState('load');
  const mailList = await frameOf(mailPicker, /Usr_searchcust\.asp/);
  await Promise.all([mailList.waitForNavigation(), mailList.click('#submit1')]);
  await mailList.check('input[name=CHKS1]');
  await clickToClose(mailPicker, mailList, 'input[value=" 选择 "]');
  const to = await page.inputValue('textarea[name=EmailTo]');
  check(/^first@example\.com\*[^*]+@[^*]+$/.test(to), 'the chosen address is appended after a star (' + to + ')');
  check(await page.locator('img[title=上传图片]').count() === 0, 'the mass mail offers no picture upload');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
