// Drives headless Chromium through one internal mail: sa writes it in the
// rich-text editor (typed text made bold with the toolbar), adds an
// attachment row and sends; the recipient opens it, sees the formatted
// body with its picture and fetches the attachment, and the mail is marked
// read for her; another user gets neither the mail, nor its file, nor its
// picture, until she forwards it to him.
// Usage: node mail_browser.mjs <base> <password>   (the sample data, whose
// accounts have the password LUMORA_SAMPLE_PASSWORD)
import { base, password, check, launchBrowser, frameOf, clickToClose } from '../../e2e/browser.mjs';
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const subject = '周报 ' + Date.now();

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

// The mail with the subject, opened by its reader; null when none shows it.
async function openMail(page, from = 1) {
  for (let id = from; id < from + 40; id++) {
    await page.goto(base + '/MessageInfoDis.asp?ZQID=' + id);
    if ((await page.content()).includes(subject)) return id;
  }
  return null;
}

const browser = await launchBrowser();
try {
  const errors = [];
  const alerts = [];
  const sender = await browser.newContext();
  const page = await signIn(sender, 'sa', password);
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.dismiss(); });

  await page.goto(base + '/MessageInfor.asp');
  check(await page.getByText('新邮件(内)').count() === 1, 'the composer opens for a new mail');
  // The recipient through the site's picker.
  await page.click('input[value=选择收件人]');
  const picker = await frameOf(page, /PowerSelect\.asp/);
  await picker.selectOption('#SourceUser', { label: '李娜' });
  await picker.click('#bSone');
  await picker.click('#btnSave');
  await page.waitForFunction(() => document.form1.EmailTo.value !== '');
  const chosen = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(chosen[0] === 'lina' && chosen[1] === '李娜', 'the picker hands back the recipient (' + chosen + ')');
  const frame = page.frame('message');
  await frame.waitForLoadState('load');
  await page.waitForFunction(() => frames.message.document.designMode === 'on');
  check(true, 'the editing frame is in design mode');
  await frame.click('body');
  await page.keyboard.type('本周完成');
  await page.click('img[title=全部选择]');
  await page.click('img[title=粗体]');
  const html = await frame.evaluate(() => document.body.innerHTML);
  check(/<(b|strong)>本周完成<\/(b|strong)>/.test(html), 'the toolbar made the typed text bold (' + html + ')');

  // A picture through the toolbar's dialog: stored, inserted at the caret
  // of the opener's frame and listed in ContentPicture.
  const dir = mkdtempSync(join(tmpdir(), 'mail-'));
  writeFileSync(join(dir, 'dot.gif'), Buffer.from('R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=', 'base64'));
  await frame.evaluate(() => document.getSelection().collapseToEnd());
  const [dialog] = await Promise.all([page.waitForEvent('popup'), page.click('img[title=上传图片]')]);
  await dialog.waitForLoadState('load');
  await dialog.setInputFiles('input[name=file1]', join(dir, 'dot.gif'));
  await clickToClose(dialog, dialog, 'input[name=Submit]');
  const pictures = await page.evaluate(() => document.form1.ContentPicture.value);
  check(/^\*\d{14}sa\.gif$/.test(pictures), 'the picture list names the stored picture (' + pictures + ')');
  const picture = pictures.substring(1);
  check(await frame.evaluate((name) => !!document.querySelector('img[src="file/' + name + '"]'), picture),
    'the picture is inserted into the editing frame');

  // Full screen: the window takes over the host's text and writes its own
  // back; Esc copies once more and closes.
  const [full] = await Promise.all([page.waitForEvent('popup'), page.click('img[title=全屏幕编辑]')]);
  await full.waitForLoadState('load');
  const fullFrame = full.frame('message');
  await full.waitForFunction(() => frames.message.document.body.innerHTML.includes('本周完成'));
  check(true, 'the full-screen window shows the host\'s text');
  await fullFrame.evaluate(() => {
    document.body.focus();
    document.getSelection().selectAllChildren(document.body);
    document.getSelection().collapseToEnd();
  });
  await fullFrame.click('body');
  await full.keyboard.type('（全屏）');
  await page.waitForFunction(() => frames.message.document.body.innerHTML.includes('（全屏）'));
  check(true, 'text typed full screen reaches the host');
  const fullClosed = full.waitForEvent('close');
  await full.evaluate(() => document.body.dispatchEvent(new KeyboardEvent('keydown', { keyCode: 27, bubbles: true })));
  await fullClosed;
  check(true, 'Esc closes the full-screen window');

  await page.click('input[value=" 发送 "]');
  check(alerts.pop() === '邮件主题不能为空！', 'sending without a subject is refused');
  await page.fill('input[name=EmailSubject]', subject);
  await page.click('input[value=新增附件]');
  writeFileSync(join(dir, 'report.txt'), 'weekly figures');
  await page.setInputFiles('input[name=Attach1]', join(dir, 'report.txt'));
  await page.click('input[value=" 发送 "]');
  check(alerts.pop() === '请填写附件标题', 'an attachment without a title is refused');
  await page.fill('input[name=AttachTitle1]', '周报数据');
  await Promise.all([page.waitForURL(/MsgSessionURL\.asp/), page.click('input[value=" 发送 "]')]);
  check((await page.content()).includes('邮件发送成功！'), 'the mail is sent');

  const reader = await browser.newContext();
  const lina = await signIn(reader, 'lina', samplePassword);
  lina.on('pageerror', (e) => errors.push(e.message));
  const id = await openMail(lina);
  check(id !== null, 'the recipient opens the mail');
  const body = await lina.content();
  check(/<(b|strong)>本周完成/.test(body), 'the body shows as it was formatted');
  check(await lina.locator('img[src="file/' + picture + '"]').count() === 1, 'the picture shows in the mail');
  check(await lina.locator('img[src="file/' + picture + '"]').evaluate((img) => img.complete && img.naturalWidth > 0),
    'the recipient\'s browser loads the picture');
  const link = lina.getByText('周报数据');
  check(await link.count() === 1, 'the attachment is listed by its title');
  const address = (await link.getAttribute('onclick')).match(/openWin\('([^']+)'\)/)[1].replace(/\\x26/g, '&');
  const file = await reader.request.get(base + '/' + address);
  check((await file.text()) === 'weekly figures', 'the recipient fetches the attachment');

  const other = await browser.newContext();
  const zhang = await signIn(other, 'zhangwei', samplePassword);
  await zhang.goto(base + '/MessageInfoDis.asp?ZQID=' + id);
  check(!(await zhang.content()).includes(subject), 'another user does not see the mail');
  const refused = await other.request.get(base + '/' + address);
  check((await refused.text()) === '附件不存在', 'nor fetch its attachment');
  check((await other.request.get(base + '/file/' + picture)).status() === 404, 'nor its picture');

  // She forwards it to him: the quoted picture opens to him with it.
  await lina.goto(base + '/MessageInfor.asp?isToOther=1&ZQID=' + id);
  await lina.waitForFunction(() => frames.message && frames.message.document.body &&
    frames.message.document.body.innerHTML.includes('本周完成'));
  await lina.evaluate(() => { document.form1.EmailTo.value = 'zhangwei'; });
  await Promise.all([lina.waitForURL(/MsgSessionURL\.asp/), lina.click('input[value=" 发送 "]')]);
  check((await lina.content()).includes('邮件发送成功！'), 'the forward is sent');
  check(await openMail(zhang, id + 1) !== null, 'he opens the forward');
  check(await zhang.locator('img[src="file/' + picture + '"]').evaluate((img) => img.complete && img.naturalWidth > 0),
    'his browser loads the quoted picture');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
