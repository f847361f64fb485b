// Drives headless Chromium through the external-mail composer: recipients
// from sa's own business cards through the recipient picker (class filter,
// the same address once, Cc cancelled), a signature appended to the body,
// attachment rows numbered without reuse, the client check's messages in
// order, and the contact address picker's value.
// Usage: node extsend_browser.mjs <base> <password>
import { base, password, becomes, check, launchBrowser, frameOf, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const errors = [];
  const alerts = [];
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.dismiss(); });
  await signInAsSa(page);

  // Two card classes and three cards, two of them with one address.
  for (const [name, order] of [['客户', '1'], ['同事', '2']]) {
    await page.goto(base + '/OA_CardClassEdit.asp');
    await page.fill('#ClassNameA', name);
    await page.fill('#OrderNumberA', order);
    await Promise.all([page.waitForNavigation(), page.click('input[value=增加]')]);
  }
  await page.goto(base + '/SA_SelectPeople.asp');
  const classes = await page.evaluate(() =>
    Array.from(document.getElementById('ZQID').options).slice(1).map((o) => [o.text, o.value]));
  check(classes.length === 2 && classes[0][0] === '客户', 'the picker lists the classes in order (' + classes + ')');
  const klass = Object.fromEntries(classes);
  for (const [name, email, cls] of [['王五', 'wang@x.test', '客户'], ['李四', 'li@x.test', '同事'],
    ['王五二', 'wang@x.test', '同事']]) {
    const r = await context.request.post(base + '/AddressListInforDo.asp', {
      form: { AddOrEdit: 'add', Name: name, Email: email, CardClass: klass[cls] } });
    check(r.ok(), 'the card ' + name + ' is stored');
  }
  const signature = await context.request.post(base + '/OutEmail/OA_EmailSignDo.asp', {
    multipart: { AddOrEdit: 'add', QMTitle: '签名一', Content: '<p>此致敬礼</p>' } });
  check(signature.ok(), 'the signature is stored');

  await page.goto(base + '/SA_EmailSend.asp');
  await page.click('input[value=" 发送 "]');
  check(alerts.pop() === '收件人不能为空！', 'a mail without recipient is refused');

  // To: the class filter, one card moved, then all; the same address once.
  await page.click('input[value=名片] >> nth=0');
  let picker = await frameOf(page, /SA_SelectPeople\.asp$/);
  await picker.selectOption('#ZQID', klass['同事']);
  const filtered = await picker.evaluate(() =>
    Array.from(document.getElementById('SourcePosition').options).map((o) => o.text));
  check(filtered.join('|') === '李四(同事)|王五二(同事)', 'the filter shows one class (' + filtered + ')');
  await picker.click('#bSone');
  check(alerts.pop() === '请选择要增加的联系人！', 'moving without a choice is refused');
  await picker.selectOption('#SourcePosition', { label: '王五二(同事)' });
  await picker.click('#bSone');
  await picker.selectOption('#ZQID', 'ALL');
  const rest = await picker.evaluate(() =>
    Array.from(document.getElementById('SourcePosition').options).map((o) => o.text));
  check(rest.join('|') === '李四(同事)', 'an address already chosen is left out (' + rest + ')');
  await picker.click('#bSAll');
  await picker.click('#btnSave');
  await page.waitForFunction(() => document.form1.EmailTo.value !== '');
  const to = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(to[0] === '*wang@x.test*li@x.test*' && to[1] === '王五二(同事)、李四(同事)',
    'the picker hands back the addresses and names (' + to + ')');

  // Cc: cancelled, nothing changes.
  await page.click('input[value=名片] >> nth=1');
  picker = await frameOf(page, /source=cc$/);
  await picker.selectOption('#SourcePosition', { index: 0 });
  await picker.click('#bSone');
  await picker.click('#btnCancle');
  await becomes(page.locator('iframe[src*="source=cc"]'), 'detached');
  check(await page.evaluate(() => document.form1.emailcc.value === '' && document.form1.emailccDis.value === ''),
    'a cancelled picker leaves Cc empty');

  // The signature is appended to the body.
  const frame = page.frame('message');
  await frame.waitForLoadState('load');
  await page.selectOption('select[name=emailqianming]', { label: '签名一' });
  check((await frame.evaluate(() => document.body.innerHTML)).includes('此致敬礼'), 'the signature is appended');

  // Attachment rows: numbers are never reused.
  for (let i = 0; i < 3; i++) await page.click('input[value=新增附件]');
  await page.evaluate(() => DelID('div_2'));
  await page.click('input[value=新增附件]');
  const files = await page.evaluate(() =>
    Array.from(document.querySelectorAll('input[type=file]')).map((e) => e.name));
  check(files.join('|') === 'Attach1|Attach3|Attach4', 'the attachment rows are numbered (' + files + ')');

  await page.click('input[value=" 发送 "]');
  check(alerts.pop() === '请选择发送邮件使用的帐号！', 'a mail without an account is refused');

  // The contact address picker hands back the chosen addresses joined by "*".
  await page.evaluate(() => pickerOpen('SA_SelectAddress.asp', { width: 465, height: 380 },
    function (v) { window.gathered = v; }));
  const address = await frameOf(page, /SA_SelectAddress\.asp$/);
  await address.click('input[value=提交]');
  check(alerts.pop() === '请选择用户！', 'nothing chosen is refused');
  await address.selectOption('select[name=select]', [{ index: 0 }, { index: 1 }]);
  await address.click('input[value="添加>>"]');
  await address.click('input[value=提交]');
  await page.waitForFunction(() => window.gathered !== undefined);
  const gathered = await page.evaluate(() => window.gathered);
  check(gathered === 'wang@x.test*li@x.test', 'the address picker hands back its list (' + gathered + ')');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
