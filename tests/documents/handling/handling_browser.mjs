// Drives headless Chromium through a handler's work on an official
// document: sa drafts it and starts its flow at one point handled by
// zhangwei; zhangwei finds it in his waiting list, opens the handling
// frame, adds three attachment blocks and removes the second, meets the
// form's checks, passes the document on with two files, and the message
// box takes the frame back to the waiting list, now without the document;
// the revision history shows his record with both files.
// Usage: node handling_browser.mjs <base url> <sa password> (the sample data; its
// accounts have the password LUMORA_SAMPLE_PASSWORD).
import { base, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';
import { writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const subject = '处理测试 ' + Date.now();

function watch(page, errors, alerts) {
  page.setDefaultTimeout(15000);
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', async (d) => {
    alerts.push(d.message());
    await d.accept();
  });
}

const browser = await launchBrowser();
try {
  const errors = [];
  const alerts = [];
  const author = await (await browser.newContext()).newPage();
  watch(author, errors, alerts);
  await signInAsSa(author);

  await author.goto(base + '/OD_WorkStag.asp?AddOrEdit=add');
  await author.fill('input[name=StagName]', '处理审核');
  await author.fill('input[name=OrderNumber]', '1');
  await author.click('input[name=btnOK]');
  await author.waitForURL(/MessageBoxURL\.asp/i);

  await author.goto(base + '/OD_Manage.asp');
  const numberBox = author.locator('input[name=ODNumber]');
  if ((await numberBox.getAttribute('readonly')) === null) await numberBox.fill('HD-' + Date.now());
  const number = await numberBox.inputValue();
  await author.fill('input[name=ODSubject]', subject);
  const draftEditor = author.frame({ name: 'message' });
  await draftEditor.waitForLoadState('load');
  await draftEditor.locator('body').click();
  await draftEditor.locator('body').pressSequentially('原稿正文');
  await author.click('input[name=btnOK]');
  await author.waitForURL(/OD_ManageDoNext\.asp/);

  // One point handled by zhangwei; the form takes a stored handler list.
  await author.goto(base + '/OD_ManageSequence.asp?CurrentNumber=0&AddOrEdit=add&ODNumber=' + encodeURIComponent(number));
  await author.evaluate(() => {
    document.forms.form1.EmailTo.value = 'zhangwei';
    document.forms.form1.EmailToDis.value = '张伟';
  });
  await author.selectOption('select[name=WorkStag]', { label: '处理审核' });
  await author.click('input[name=btnOK]');
  await author.waitForURL(/MessageBoxURL\.asp/i);
  await author.goto(base + '/OD_ManageSequenceDis.asp?ODNumber=' + encodeURIComponent(number));
  await author.click('#btnstart');
  await author.waitForURL(/OD_ManageList\.asp$/);

  // The handler's side.
  const context = await browser.newContext();
  const handler = await context.newPage();
  watch(handler, errors, alerts);
  await handler.goto(base + '/login.asp');
  await handler.fill('input[name=username]', 'zhangwei');
  await handler.fill('input[name=password]', samplePassword);
  await handler.click('input[name=btnlogin]');
  await handler.waitForURL(/\/main\.asp$/);
  await handler.goto(base + '/OD_AcceptList.asp');
  const row = handler.locator('tr', { hasText: subject }).last();
  check((await row.innerText()).includes('处理审核'), 'the waiting list shows the document at its point');
  await row.locator('img[alt="公文批改"]').click();
  await handler.waitForURL(/OD_FeedBackMain\.asp/);
  const form = await frameOf(handler, /OD_FeedBack\.asp/);
  await form.waitForFunction(() => /textbox\.asp/i.test(frames.message.location.href) &&
                             frames.message.document.readyState === 'complete');
  const startHtml = await form.evaluate(() => frames.message.document.body.innerHTML);
  check(startHtml.includes('原稿正文'), 'the editor starts from the document, not the card\'s mail editor');
  const card = await frameOf(handler, /PeopleInforDis\.asp/);
  check((await card.locator('body').innerText()).includes('发送内部邮件'), 'the author\'s card loads after the form');

  // Three blocks, the second removed: the numbers keep their gap.
  for (let i = 0; i < 3; i++) await form.click('input[name=Addatt]');
  await form.click('#div_2 input[value="删除本条"]');
  const names = await form.locator('#bottomFJ input[type=file]').evaluateAll((l) => l.map((e) => e.name));
  check(JSON.stringify(names) === '["Attach1","Attach3"]', 'the file blocks keep their numbers: ' + names);

  let posts = 0;
  handler.on('request', (r) => { if (/OD_FeedBackDo\.asp/i.test(r.url()) && r.method() === 'POST') posts++; });
  await form.click('input[name=btnNext]');
  check(alerts.pop() === '请选择附件！', 'a block without a file is refused');
  const dir = tmpdir();
  writeFileSync(join(dir, 'yijian.txt'), '意见书');
  writeFileSync(join(dir, 'fujian.doc'), 'doc');
  await form.setInputFiles('input[name=Attach1]', join(dir, 'yijian.txt'));
  await form.setInputFiles('input[name=Attach3]', join(dir, 'fujian.doc'));
  await form.click('input[name=btnNext]');
  check(alerts.pop() === '请填写附件标题', 'a file without a title is refused');
  await form.fill('#AttachTitle1', '意见书');
  await form.fill('#AttachTitle3', '附件三');
  await form.fill('#ODIdea', '同意下发');
  check(posts === 0, 'nothing was posted by the refused checks');
  await form.click('input[name=btnNext]');
  const box = await frameOf(handler, /MessageBoxPURL\.asp/);
  check((await box.locator('body').innerText()).includes('公文批改成功！'), 'the save answers in the tab');
  check(posts === 1, 'one click posts the form once');
  await box.locator('input[value="确定"]').click();
  await handler.waitForURL(/OD_AcceptList\.asp/i);
  check(!(await handler.locator('body').innerText()).includes(subject), 'the passed-on document has left the list');

  await handler.goto(base + '/OD_FeedDis.asp?ODNumber=' + encodeURIComponent(number) + '&none=none');
  const history = await handler.locator('body').innerText();
  check(history.includes('工作点：处理审核') && history.includes('同意下发'), 'the history shows the record');
  check(history.includes('附件1：意见书') && history.includes('附件2：附件三'), 'with both files in their order');
  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
