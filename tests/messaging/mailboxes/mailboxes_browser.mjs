// Drives headless Chromium through the mail boxes: the wizard's recipient
// step (department filter, moves, the check and the post to the last
// step), and the inbox's tick boxes and delete through the confirm and
// wait pages, which must take only the ticked mail out of the inbox.
// Usage: node mailboxes_browser.mjs <base> <password>   (the sample data)
import { base, check, launchBrowser } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;

async function signIn(context, user, pw) {
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', user);
  await page.fill('input[name=password]', pw);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);
  return page;
}

const options = (page, list) => page.$$eval('#' + list + ' option', (os) => os.map((o) => o.text));

const browser = await launchBrowser();
try {
  const errors = [];
  const alerts = [];
  const page = await signIn(await browser.newContext(), 'lina', samplePassword);
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });

  // The wizard: no template, then the recipients.
  await page.goto(base + '/ModelSelect.asp');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/PepoleSelect\.asp$/);
  check((await options(page, 'SourceUser')).includes('郑凯'), 'a non-system account is offered');
  check(!(await options(page, 'SourceUser')).includes('马军'), 'a departed account is not');
  await page.click('#btnSet');
  check(alerts.pop() === '请选择用户！', 'next with nobody chosen is refused');
  await page.selectOption('#DepartMentID', { label: '行政部' });
  const admin = await options(page, 'SourceUser');
  check(admin.length === 2 && admin.includes('李娜') && admin.includes('王芳'), 'the department shows its own staff (' + admin + ')');
  await page.dblclick('#SourceUser option:text-is("王芳")');
  await page.selectOption('#DepartMentID', 'ALL');
  check(!(await options(page, 'SourceUser')).includes('王芳'), 'a chosen user is not offered again');
  await page.selectOption('#SourceUser', { label: '刘洋' });
  await page.click('#bSone');
  await page.click('#bSone');
  check(alerts.pop() === '请选择要增加的用户！', 'moving with nothing chosen is refused');
  check((await options(page, 'TargetUser')).join(',') === '王芳,刘洋', 'the chosen keep their order');
  await page.click('#btnSet');
  await page.waitForURL(/MessageInfoModel\.asp$/);
  const to = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(to[0] === 'wangfang;liuyang' && to[1] === '王芳;刘洋', 'the last step receives the recipients (' + to + ')');

  // The inbox: lina has the sample's notice.
  await page.goto(base + '/messagelist.asp');
  const boxes = await page.$$('input[name^=check]');
  check(boxes.length >= 1, 'the inbox lists mail');
  await page.click('input[value=删除选中项]');
  check(alerts.pop() === '没有选择删除项', 'a delete with nothing ticked is refused');
  await page.check('input[name=clickall]');
  check(await page.$$eval('input[name^=check]', (bs) => bs.every((b) => b.checked)), 'select-all ticks every row');
  await boxes[0].uncheck();
  check(!(await page.isChecked('input[name=clickall]')), 'unticking a row unticks select-all');
  await page.uncheck('input[name=clickall]');
  const first = await boxes[0].getAttribute('name');
  const subject = await page.$eval('a[href^="MessageInfoDis.asp"]', (a) => a.textContent);
  await boxes[0].check();
  await page.click('input[value=删除选中项]');
  await page.waitForURL(/DelMulmessage\.asp\?dellist=\d+&box=inbox$/);
  await page.click('input[value=删除]');
  await page.waitForURL(/messagelist\.asp$/);
  check(!(await page.content()).includes('name="' + first + '"'), 'the ticked mail has left the inbox (' + subject + ')');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
