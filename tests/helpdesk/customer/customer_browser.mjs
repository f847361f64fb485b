// Drives headless Chromium through a customer's request: the form's checks
// in their order, the sending layer and the save with a file, the list,
// both tabs of the display frame, and, once a handler has passed it on,
// the history's minimise and show.
// Usage: node customer_browser.mjs <base> <password>
import { base, becomes, check, frameOf, launchBrowser, signInAs } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });

  await page.goto(base + '/customerhome/systemfile/login.asp');
  await page.fill('input[name=username]', 'kehu01');
  await page.fill('input[name=password]', samplePassword);
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('#image1')]);

  await page.goto(base + '/HelpDesk/HomeQA_Manage.asp');
  check(await page.isVisible('text=新建服务请求'), 'the form opens for a new request');
  const number = await page.inputValue('input[name=QANumber]');
  check(/^kehu01-\d{14}$/.test(number), 'the number is his account and the time (' + number + ')');
  const tryPost = async () => { await page.click('input[name=btnOK]'); return alerts.pop(); };
  check(await tryPost() === '请选择请求类型！', 'the type first');
  await page.selectOption('#ReqTypeID', { label: '|--打印机' });
  check(await tryPost() === '请填写请求主题！', 'then the subject');
  await page.fill('input[name=ODSubject]', '客户的打印机请求');
  await page.waitForFunction(() => frames.message && frames.message.document.designMode === 'on');
  await page.evaluate(() => { frames.message.document.body.innerHTML = ''; });
  check(await tryPost() === '请填写请求内容！', 'then the content');
  await page.evaluate(() => { frames.message.document.body.innerHTML = '<p>打印机卡纸</p>'; });
  await page.click('input[name=Addatt]');
  check(await tryPost() === '请选择附件！', 'then a file for each block');
  await page.setInputFiles('input[name=Attach1]', { name: 'log.txt', mimeType: 'text/plain', buffer: Buffer.from('log') });
  check(await tryPost() === '请填写附件标题', 'then its title');
  await page.fill('#AttachTitle1', '日志');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  check(await page.isVisible('text=请求提交成功，请等待处理！'), 'the request is stored and its flow started');

  await page.goto(base + '/HelpDesk/HomeQA_ManageList.asp');
  const row = page.locator('tr', { hasText: number }).last();
  check(await row.isVisible(), 'the list shows the request');
  check((await row.innerText()).includes('受理'), 'at its first work point');
  await Promise.all([page.waitForURL(/HomeQA_DisplayOnly\.asp/), row.locator('img[alt=查看]').click()]);
  const history = await frameOf(page, /HomeQA_FeedDis\.asp/);
  check(await history.isVisible('text=没有请求处理记录'), 'nothing is passed on yet');
  check(await history.locator('input[name=B1]').count() === 0, 'the framed history has no close button');
  const panes = page.locator('#mainTable > tbody');
  await page.locator('#secTable td', { hasText: '请求原稿' }).click();
  check(await becomes(panes.nth(1)), 'the second tab shows the request as entered');
  check(await becomes(panes.nth(0), 'hidden'), 'and hides the history');
  const original = await frameOf(page, /QA_ManageDis\.asp/);
  check(await original.isVisible('text=客户的打印机请求'), 'with its subject');
  check(await original.isVisible('text=日志'), 'and its file');
  await page.locator('#secTable td', { hasText: '请求处理过程' }).click();
  check(await becomes(panes.nth(0)), 'the first tab shows the history again');

  // The handler of the first work point passes it on.
  const handler = await (await browser.newContext()).newPage();
  handler.setDefaultTimeout(15000);
  handler.on('pageerror', (e) => errors.push(e.message));
  handler.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await signInAs(handler, 'xuli', samplePassword);
  await handler.goto(base + '/HelpDesk/QA_AcceptList.asp');
  const waiting = handler.locator('tr', { hasText: number }).last();
  await Promise.all([handler.waitForURL(/QA_FeedBackMain\.asp/), waiting.locator('img[alt=请求处理]').click()]);
  const form = await frameOf(handler, /QA_FeedBack\.asp/);
  await form.waitForFunction(() => frames.message && frames.message.document.designMode === 'on');
  await form.evaluate(() => { frames.message.document.body.innerHTML = '<p>已更换硒鼓</p>'; });
  await form.fill('input[name=ODSubject]', '已处理');
  await form.click('input[name=btnNext]');
  await frameOf(handler, /MessageBoxPURL\.asp/);

  // The customer's history folds the record and shows it again.
  await page.reload();
  const passed = await frameOf(page, /HomeQA_FeedDis\.asp/);
  const body = passed.locator('#trReqHistory11');
  check(await becomes(body), 'the passed-on record is shown');
  check(await passed.locator('a[href*=PeopleInforDis]').count() === 0, 'the handler is named without a link');
  await passed.locator('a', { hasText: '最小化' }).first().click();
  check(await becomes(body, 'hidden'), '最小化 hides its body');
  await passed.locator('a', { hasText: '显示' }).first().click();
  check(await becomes(body), '显示 shows it again');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
