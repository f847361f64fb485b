// Drives headless Chromium through 保存草稿 in every mode of the internal-mail
// composer, as sunhao: a new mail with a subject, a body and a picture, a
// forward and a stored draft without recipients are each refused with the
// box that names the missing recipients, and the form still holds what was
// written; saved with a recipient, each is in the drafts box, the draft
// rewritten in place; a reply, whose recipient is fixed, saves at once.
// Usage: node drafts_browser.mjs <base> <password>   (the sample data, whose
// accounts have the password LUMORA_SAMPLE_PASSWORD; LUMORA_E2E_SHOTS names
// a folder for the composers' screenshots)
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { answerDialogs, base, check, clickToClose, frameOf, launchBrowser, signInAs } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const shots = process.env.LUMORA_E2E_SHOTS || '';
const stamp = String(Date.now());
const refusal = '收件人不能为空！';

// What the composer's form holds now.
async function held(page) {
  return page.evaluate(() => ({
    url: location.pathname + location.search,
    to: document.form1.EmailTo.value,
    subject: document.form1.EmailSubject.value,
    body: frames.message.document.body.innerHTML,
    pictures: document.form1.ContentPicture.value,
    shown: getComputedStyle(document.getElementById('a1')).display !== 'none',
  }));
}

// Opens the composer and waits until its editing frame takes text.
async function composer(page, open) {
  await open();
  await page.waitForURL(/MessageInfor\.asp/);
  await page.waitForFunction(() => frames.message && frames.message.document.designMode === 'on');
}

async function typeInBody(page, text) {
  const frame = page.frame('message');
  await frame.click('body');
  await frame.evaluate(() => document.getSelection().collapseToEnd());
  await page.keyboard.type(text);
}

// 保存草稿 without recipients: the box, and the form as it was.
async function refusedWithoutRecipients(page, boxes, mode) {
  const before = await held(page);
  check(before.to === '', mode + ': no recipient yet');
  await page.click('input[value=保存草稿]');
  check(boxes.last() === refusal, mode + ': the box says the recipients are missing (' + boxes.last() + ')');
  boxes.messages.length = 0;
  const after = await held(page);
  check(after.url === before.url && after.shown, mode + ': the form stays open');
  check(after.subject === before.subject && after.body === before.body && after.pictures === before.pictures,
    mode + ': the form still holds its subject, body and pictures');
  if (shots) await page.screenshot({ path: join(shots, 'draft-' + mode + '.png') });
  return after;
}

async function pickRecipient(page, name) {
  await page.click('input[value=选择收件人]');
  const picker = await frameOf(page, /PowerSelect\.asp/);
  await picker.selectOption('#SourceUser', { label: name });
  await picker.click('#bSone');
  await picker.click('#btnSave');
  await page.waitForFunction(() => document.form1.EmailTo.value !== '');
}

async function saveDraft(page, mode) {
  await Promise.all([page.waitForURL(/MsgSessionURL\.asp/), page.click('input[value=保存草稿]')]);
  check((await page.content()).includes('邮件保存成功！'), mode + ': the draft is saved');
}

// The drafts box's rows with the subject.
async function draftsWith(page, subject) {
  await page.goto(base + '/ZQ_EmailCaoGao.asp');
  return page.$$eval('a[href^="MessageInfor.asp?AddOrEdit=edit"]', (links, s) =>
    links.filter((a) => a.closest('tr').innerText.includes(s)).map((a) => a.getAttribute('href')), subject);
}

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const boxes = answerDialogs(page);
  await signInAs(page, 'sunhao', samplePassword);
  await page.goto(base + '/ZQ_EmailCaoGao.asp');
  check((await page.content()).includes('没有记录'), 'sunhao starts without drafts');

  // A new mail with a subject, a body and a picture from the editor.
  const fresh = '新邮件草稿 ' + stamp;
  await composer(page, () => page.goto(base + '/MessageInfor.asp'));
  await page.fill('input[name=EmailSubject]', fresh);
  await typeInBody(page, '这是新邮件的正文');
  const dir = mkdtempSync(join(tmpdir(), 'drafts-'));
  writeFileSync(join(dir, 'dot.gif'), Buffer.from('R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=', 'base64'));
  const [upload] = await Promise.all([page.waitForEvent('popup'), page.click('img[title=上传图片]')]);
  await upload.waitForLoadState('load');
  await upload.setInputFiles('input[name=file1]', join(dir, 'dot.gif'));
  await clickToClose(upload, upload, 'input[name=Submit]');
  const kept = await refusedWithoutRecipients(page, boxes, 'new');
  check(kept.body.includes('这是新邮件的正文') && /<img[^>]+src="file\/\d{14}sunhao\.gif"/.test(kept.body) &&
    /^\*\d{14}sunhao\.gif$/.test(kept.pictures), 'new: the body keeps its text and its picture (' + kept.body + ')');
  await pickRecipient(page, '李娜');
  await saveDraft(page, 'new');
  const saved = await draftsWith(page, fresh);
  check(saved.length === 1, 'new: the draft is in the drafts box');

  // A stored draft without recipients (a list of empty items is stored as
  // none), opened again from the drafts box.
  const bare = '无收件人草稿 ' + stamp;
  const stored = await page.request.post(base + '/MessageInforDo.asp', {
    multipart: { EmailTo: ';', EmailSubject: bare, EmailContent: '<p>旧的正文</p>', EmailStatus: '0', ImpDegree: 'C' },
  });
  check(stored.ok(), 'a draft without recipients is stored');
  const [edit] = await draftsWith(page, bare);
  check(!!edit, 'it is in the drafts box');
  await composer(page, () => page.goto(base + '/' + edit));
  await page.waitForFunction(() => frames.message.document.body.innerHTML.includes('旧的正文'));
  await typeInBody(page, '补充的内容');
  const editKept = await refusedWithoutRecipients(page, boxes, 'edit');
  check(editKept.subject === bare && editKept.body.includes('旧的正文') && editKept.body.includes('补充的内容'),
    'edit: the draft\'s text and what was added stay');
  await pickRecipient(page, '李娜');
  await saveDraft(page, 'edit');
  const rewritten = await draftsWith(page, bare);
  check(rewritten.length === 1 && rewritten[0] === edit, 'edit: the same draft is rewritten, none added');

  // A forward of a mail in the inbox, then a reply to it.
  await page.goto(base + '/messagelist.asp');
  await Promise.all([page.waitForURL(/MessageInfoDis\.asp/), page.click('a:has-text("代码评审安排")')]);
  const display = page.url();
  await composer(page, () => page.click('input[value=内部转发]'));
  check(await page.getByText('邮件转发').count() === 1, 'forward: the composer opens for a forward');
  const forwardKept = await refusedWithoutRecipients(page, boxes, 'forward');
  check(forwardKept.subject === '转发：代码评审安排' && forwardKept.body.includes('-----原件-----'),
    'forward: the subject and the quote stay');
  await pickRecipient(page, '李娜');
  await saveDraft(page, 'forward');
  check((await draftsWith(page, '转发：代码评审安排')).length === 1, 'forward: the draft is in the drafts box');

  await page.goto(display);
  await composer(page, () => page.click('input[value=" 回复 "]'));
  const reply = await held(page);
  check(reply.to === 'zhaolei' && reply.subject === '回复：代码评审安排', 'reply: the recipient is fixed');
  if (shots) await page.screenshot({ path: join(shots, 'draft-reply.png') });
  await saveDraft(page, 'reply');
  check(boxes.messages.length === 0, 'reply: no box');
  check((await draftsWith(page, '回复：代码评审安排')).length === 1, 'reply: the draft is in the drafts box');
  if (shots) await page.screenshot({ path: join(shots, 'draft-box.png') });
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
