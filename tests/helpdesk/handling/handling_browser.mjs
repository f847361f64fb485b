// Drives headless Chromium through a request's flow: a template applied
// and the flow started from the flow page, the picker filling the
// work-point form (a cancelled pick leaving it), the handler finding the
// request in his waiting list and passing it on from the processing form
// with one post, the history's folding links, and the query's condition
// dialog handing its terms back to the list.
// Usage: node handling_browser.mjs <base> <password>
import { base, becomes, check, frameOf, launchBrowser, signInAs, signInAsSa } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;

const number = 'wuqiang20260105090000';
const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  // The request's author keeps its flow.
  await signInAs(page, 'wuqiang', samplePassword);

  // The template, applied by a post that answers with a redirect.
  await page.goto(base + '/HelpDesk/QA_ManageSequenceDis.asp?QANumber=' + number);
  await page.click('#button2');
  check(alerts.pop() === '请选择模板！', 'a template is asked for');
  await page.selectOption('#FileModel', { label: '标准流程' });
  await Promise.all([page.waitForURL(/FileModel=\d+/), page.click('#button2')]);
  check(await page.locator('#Table41').count() === 1 && await page.locator('#Table42').count() === 1,
    'both points of the template are drawn');
  check((await page.locator('#FileModel option:checked').innerText()) === '标准流程', 'the template stays chosen');

  // The work-point form takes its handlers from the picker.
  await Promise.all([page.waitForURL(/QA_ManageSequence\.asp/), page.locator('#Table52 a').click()]);
  await page.click('#Button1');
  let picker = await frameOf(page, /QA_select\.asp/);
  await picker.selectOption('#SourceUser', { index: 0 });
  await picker.click('#bSone');
  await picker.click('#btnSave');
  await page.waitForFunction(() => document.form1.EmailTo.value !== '');
  const picked = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(picked[0] !== '' && picked[1] !== '', 'the picker fills both fields (' + picked + ')');
  await page.click('#Button1');
  picker = await frameOf(page, /QA_select\.asp/);
  await picker.click('input[value=取消]');
  await page.waitForFunction(() => !document.querySelector('iframe[src*="QA_select"]'));
  const kept = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(kept.join() === picked.join(), 'a cancelled pick leaves the fields (' + kept + ')');

  // The start: a post, then the own list.
  await page.goto(base + '/HelpDesk/QA_ManageSequenceDis.asp?QANumber=' + number);
  await Promise.all([page.waitForURL(/QA_ManageList\.asp/), page.click('#btnstart')]);
  check(alerts.pop() === '确定已经完成请求流程定制，并且要进入请求流程吗？', 'the start asks first');
  await page.goto(base + '/HelpDesk/QA_ManageSequenceDis.asp?QANumber=' + number);
  check(await page.locator('#btnstart').count() === 0, 'a started flow offers no start');
  check(await page.locator('table[bgcolor=Moccasin]').count() === 1, 'the first point is the current one');

  // The handler of the first point finds it and passes it on.
  const handler = await (await browser.newContext()).newPage();
  handler.setDefaultTimeout(15000);
  handler.on('pageerror', (e) => errors.push(e.message));
  handler.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await signInAs(handler, 'xuli', samplePassword);
  await handler.goto(base + '/HelpDesk/QA_AcceptList.asp');
  const row = handler.locator('tr', { hasText: number }).last();
  check(await row.count() === 1, 'the request waits for its handler');
  await Promise.all([handler.waitForURL(/QA_FeedBackMain\.asp/), row.locator('img[alt=请求处理]').click()]);
  const form = await frameOf(handler, /QA_FeedBack\.asp/);
  await form.waitForFunction(() => frames.message && frames.message.document.designMode === 'on');
  await form.evaluate(() => { frames.message.document.body.innerHTML = ''; });
  await form.click('input[name=btnNext]');
  check(alerts.pop() === '请填写请求内容！', 'an empty text is refused');
  await form.evaluate(() => { frames.message.document.body.innerHTML = '<p>已换网线</p>'; });
  await form.fill('input[name=ODSubject]', '已处理');
  let posts = 0;
  handler.on('request', (r) => { if (r.method() === 'POST' && /QA_FeedBackDo\.asp/.test(r.url())) posts++; });
  await form.dblclick('input[name=btnNext]');
  const box = await frameOf(handler, /MessageBoxPURL\.asp/);
  check((await box.locator('body').innerText()).includes('请求处理成功！'), 'the save answers in the frame');
  check(posts === 1, 'one click sends once (' + posts + ')');
  await Promise.all([handler.waitForURL(/QA_AcceptList\.asp/), box.locator('input[value="确定"]').click()]);
  check(true, 'the box sends the processing frame to the waiting list');

  // The history folds a record's body and shows it again.
  await handler.goto(base + '/HelpDesk/QA_FeedDis.asp?QANumber=' + number);
  const body = handler.locator('#trReqHistory11');
  check(await body.isVisible(), 'the passed-on record is shown');
  await handler.locator('a', { hasText: '最小化' }).first().click();
  check(await becomes(body, 'hidden'), '最小化 hides its body');
  await handler.locator('a', { hasText: '显示' }).first().click();
  check(await becomes(body), '显示 shows it again');

  // The query's dialog: a bad date is refused, its terms narrow the list.
  await signInAsSa(page);
  await page.goto(base + '/HelpDesk/QA_Document.asp');
  await page.click('#btnSearch');
  let dialog = await frameOf(page, /QA_DoSearchcondition\.asp/);
  await dialog.fill('input[name=startDate]', '2026-13-01');
  await dialog.click('#button');
  check(alerts.pop() === '请输入正确的的起始时间', 'a start that is no date is refused');
  await dialog.fill('input[name=startDate]', '2026-1-5');
  await dialog.fill('input[name=docName]', '打印机');
  await Promise.all([page.waitForNavigation(), dialog.click('#button')]);
  check(await page.locator('td', { hasText: number }).count() > 0, 'the dialog\'s terms find the request');
  await page.click('#btnSearch');
  dialog = await frameOf(page, /QA_DoSearchcondition\.asp/);
  await dialog.fill('input[name=docName]', '没有这样的主题');
  await dialog.click('#button9');
  await page.waitForFunction(() => !document.querySelector('iframe[src*="QA_DoSearchcondition"]'));
  check(await page.locator('td', { hasText: number }).count() > 0, 'a closed dialog changes nothing');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
