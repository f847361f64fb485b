// Drives headless Chromium through a meeting notice on the sample data:
// the editor's checks in their order, the participant picker (names shown
// with ","), the recorder picker's "no one" and a cancelled pick, the
// attachment blocks, the post with two files, and the organiser's list
// showing the clip and opening the notice's status row.
// Usage: node notices_browser.mjs <base> <password>
import { base, becomes, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await signInAsSa(page);

  // The list first, so the save's message box returns to it.
  await page.goto(base + '/meetingroom/OA_MeetingRegList.asp');
  await Promise.all([page.waitForURL(/meetingInfor\.asp/i), page.click('input[value=新会议]')]);
  await page.frame('message').waitForLoadState('load');
  const tryPost = async () => { await page.click('input[name=btnOK]'); return alerts.pop(); };
  check(await tryPost() === '参与人不能为空！', 'the participants are asked for first');

  // Two participants through the several-user picker.
  await page.click('input[name=sendto]');
  const power = await frameOf(page, /PowerSelect\.asp/);
  for (const name of ['张伟', '李娜']) {
    await power.selectOption('select[name=SourceUser]', { label: name });
    await power.click('input[name=bSone]');
  }
  await power.click('input[name=btnSave]');
  await page.waitForFunction(() => document.form1.CanYuRen.value !== '');
  check(await page.inputValue('textarea[name=CanYuRenDis]') === '张伟,李娜', 'the names are shown with ","');
  check(await page.inputValue('input[name=CanYuRen]') === 'zhangwei;lina', 'the accounts are kept with ";"');

  check(await tryPost() === '会议主题不能为空！', 'then the title');
  await page.fill('input[name=Title]', '浏览器会议');
  check(await tryPost() === '会议主持人不能为空！', 'then the host');
  await page.fill('input[name=ZhuChiRen]', '主持人甲');
  check(await tryPost() === '会议书记员不能为空！', 'then the recorder');

  // The recorder: "no one" is a choice; a cancelled picker changes nothing.
  await page.click('input[name=button1]');
  let people = await frameOf(page, /\/PeopleSelect\.asp/);
  await people.selectOption('select[name=SourceUser]', { label: '不选择用户' });
  await people.click('input[value=确定]');
  await page.waitForFunction(() => document.form1.ShuJiYuan.value !== '');
  check(await page.inputValue('input[name=ShuJiYuan]') === '0', 'no one gives the account "0"');
  check(await page.inputValue('input[name=ShuJiYuanDis]') === '不选择用户', 'and the text 不选择用户');
  await page.click('input[name=button1]');
  people = await frameOf(page, /\/PeopleSelect\.asp/);
  await people.click('input[value=取消]');
  await page.waitForFunction(() => !document.querySelector('iframe[src*="PeopleSelect"]'));
  check(await page.inputValue('input[name=ShuJiYuan]') === '0', 'a cancelled picker keeps the earlier pick');

  // Blocks 1 to 3, the second removed, one more: 1, 3 and 4.
  for (let i = 0; i < 3; i++) await page.click('input[name=Addatt]');
  await page.click('#div_2 input[value=删除本条]');
  await page.click('input[name=Addatt]');
  const blocks = await page.evaluate(() =>
    Array.from(document.querySelectorAll('input[type=file]')).map((e) => e.name));
  check(blocks.join() === 'Attach1,Attach3,Attach4', 'the blocks keep their numbers (' + blocks + ')');
  check(await tryPost() === '请选择附件！', 'an empty block is refused');
  await page.click('#div_4 input[value=删除本条]');
  await page.setInputFiles('input[name=Attach1]', { name: 'agenda.txt', mimeType: 'text/plain', buffer: Buffer.from('议程') });
  await page.setInputFiles('input[name=Attach3]', { name: 'list.txt', mimeType: 'text/plain', buffer: Buffer.from('名单') });
  check(await tryPost() === '请填写附件标题', 'a file needs its title');
  await page.fill('input[name=AttachTitle1]', '议程');
  await page.fill('input[name=AttachTitle3]', '名单');
  await page.locator('body').evaluate(() => { frames.message.document.body.innerHTML = '<p>会议内容</p>'; });
  await Promise.all([page.waitForURL(/MsgSessionURL\.asp/), page.click('input[name=btnOK]')]);
  check((await page.locator('body').innerText()).includes('会议保存成功！'), 'the save answers in the message box');
  await Promise.all([page.waitForURL(/OA_MeetingRegList\.asp/), page.click('input[value=确定]')]);

  // The list: the new notice with its clip; the folder opens its status row.
  const row = page.locator('tr', { hasText: '浏览器会议' }).first();
  check(await row.locator('img[src$="attach.GIF"]').count() === 1, 'the notice shows the clip');
  const key = (await row.locator('input[type=checkbox]').getAttribute('name')).substring(5);
  check(!(await page.locator('#Status' + key).isVisible()), 'the status row starts hidden');
  await row.locator('img[alt="展开/隐藏信息"]').click();
  check(await becomes(page.locator('#Status' + key)), 'the folder opens the status row');
  check((await page.locator('#Status' + key).innerText()).includes('张伟：'), 'which lists the unread participants');
  check(errors.length === 0, 'no script error: ' + errors.join('; '));
} finally {
  await browser.close();
}
