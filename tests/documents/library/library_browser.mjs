// Drives headless Chromium through the document library on the sample
// data: the folder view, the form's folder picker (an in-page dialog), its
// checks, an attachment row, the save back to the folder, the display
// pop-up with the attachment, and a search through the condition dialog.
// Usage: node library_browser.mjs <base url> <sa password>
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

  await page.goto(base + '/OA_DocumentList.asp?CatNumber=0');
  check((await page.locator('body').innerText()).includes('公司制度'), 'the root lists the top-level folders');
  await page.click('text=公司制度');
  await page.waitForURL(/CatNumber=1$/i);
  check((await page.locator('body').innerText()).includes('员工考勤管理办法'), 'the folder lists its documents');

  // Publish: the form opens on the folder; the picker chooses another.
  await page.click('input[value="发布"]');
  await page.waitForURL(/OA_DocumentInfor\.asp\?AddOrEdit=add/);
  check(await page.inputValue('input[name=CatNumberDis]') === '公司制度', 'the form starts in the folder');
  await page.click('input[value="选择类别"]');
  const picker = await frameOf(page, /OA_DocTree\.asp/);
  await picker.click('input[name=btnOK]');
  check(alerts.pop() === '请选择文档类别。', 'the picker wants a folder first');
  await picker.locator('input[name=tree][value="5"]').click();
  await picker.click('input[name=btnOK]');
  await page.waitForFunction(() => document.form1.CatNumber.value === '5');
  check(await page.inputValue('input[name=CatNumberDis]') === '会议纪要', 'the picked folder comes back');

  await page.click('input[name=btnOK]');
  check(alerts.pop() === '请填写文档编号！', 'the number is asked for');
  await page.fill('input[name=DocNumber]', 'E2E-1');
  await page.fill('input[name=DocSubject]', '浏览器<测试>');
  const editor = page.frames().find((f) => f.name() === 'message');
  await editor.waitForLoadState('load');
  await page.click('input[name=btnOK]');
  check(alerts.pop() === '请填写文件内容！', 'an empty body is refused');
  await editor.locator('body').click();
  await editor.locator('body').pressSequentially('会议记录正文');
  await page.click('input[name=Addatt]');
  await page.click('input[name=btnOK]');
  check(alerts.pop() === '请选择附件！', 'an empty attachment row is refused');
  await page.setInputFiles('input[name=Attach1]', { name: 'minutes.txt', mimeType: 'text/plain', buffer: Buffer.from('附件内容') });
  await page.click('input[name=btnOK]');
  check(alerts.pop() === '请填写附件标题', 'an attachment needs its title');
  await page.fill('input[name=AttachTitle1]', '纪要附件');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  check((await page.locator('body').innerText()).includes('文档发布成功！'), 'the save answers in the message box');
  await page.locator('input[value="确定"]').click();
  await page.waitForURL(/OA_DocumentList\.asp\?CatNumber=5$/i);
  check((await page.locator('body').innerText()).includes('浏览器<测试>'), 'the new document is listed as typed');

  // The display opens in its own window with the attachment.
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('text=浏览器<测试>')]);
  await popup.waitForLoadState('load');
  const shown = await popup.locator('body').innerText();
  check(shown.includes('会议记录正文') && shown.includes('纪要附件'), 'the display shows body and attachment');
  const onclick = await popup.locator('text=纪要附件').getAttribute('onclick');
  const address = /openWin\('([^']+)'\)/.exec(onclick)[1];
  const fetched = await popup.evaluate(async (u) => {
    const r = await fetch(u);
    return { text: await r.text(), disposition: r.headers.get('Content-Disposition') || '' };
  }, address);
  check(fetched.text === '附件内容' && fetched.disposition.startsWith('attachment'), 'the attachment is handed out as a download');
  await popup.close();

  // Search from the folder view through the condition dialog.
  await page.goto(base + '/OA_DocumentList.asp?CatNumber=1');
  await page.click('input[value="查询"]');
  const dialog = await frameOf(page, /OA_DoSearchcondition\.asp/);
  await dialog.fill('input[name=startDate]', '2026-2-30');
  await dialog.click('input[value="确定"]');
  check(alerts.pop() === '请输入正确的的起始时间', 'a wrong start date is refused');
  await dialog.fill('input[name=startDate]', '');
  await dialog.fill('input[name=endDate]', '');
  await dialog.fill('input[name=docName]', '测试');
  await Promise.all([page.waitForURL(/OA_DocSearch\.asp/), dialog.click('input[value="确定"]')]);
  const result = await page.locator('body').innerText();
  check(result.includes('浏览器<测试>') && !result.includes('员工考勤管理办法'), 'the search finds the document below the folder');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
