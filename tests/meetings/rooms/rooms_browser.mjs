// Drives headless Chromium through the meeting rooms on the sample data:
// the room application's picker writing the chosen room into the form, the
// usage dialog's date checks and hand-back, and the delete confirmation of
// a name with an apostrophe and a backslash.
// Usage: node rooms_browser.mjs <base> <password>
import { base, becomes, check, frameOf, launchBrowser, signInAsSa, clickToClose } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const dialogs = [];
  page.on('dialog', async (d) => { dialogs.push(d.message()); await d.dismiss(); });
  await signInAsSa(page);

  // A room whose name holds quotes, a closing script tag, an apostrophe and
  // a backslash, added through the room form.
  const tricky = 'O\'Brien\\"室</script>';
  await page.goto(base + '/meetingroom/MeetingRoomInfor.asp?AddOrEdit=add');
  await page.fill('input[name=Name]', tricky);
  await page.fill('input[name=Contain]', 'abc');
  await page.click('input[name=btnOK]');
  check(dialogs.pop() === '容纳人数必须是数字！', 'the form refuses a capacity that is no number');
  await page.fill('input[name=Contain]', '6');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  check((await page.locator('body').innerText()).includes('新建会议室信息成功'), 'the room is added');

  // The delete icon asks about the room by its whole name.
  await page.goto(base + '/meetingroom/MeetingRoomList.asp');
  await page.locator('img[alt=删除]').nth(2).click();
  check(dialogs.pop() === '真的要删除会议室“' + tricky + '”吗？', 'the confirmation names the room as stored');
  check(page.url().endsWith('/meetingroom/MeetingRoomList.asp'), 'a dismissed confirmation deletes nothing');

  // The application form's picker: no choice is refused, the third room is
  // written into the form and the picker closes.
  await page.goto(base + '/Usr_NewRow.asp?TableType=MeetingRoom&CurrentUsrID=-2&addoreditinfo=add');
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('input[value=选择]')]);
  popup.on('dialog', async (d) => { dialogs.push(d.message()); await d.accept(); });
  const list = await frameOf(popup, /MeetingRoom_ListShort\.asp/);
  check(await popup.title() === '选择会议室', 'the picker window has its title');
  await list.click('input[value=选择]');
  check(dialogs.pop() === '请选择会议室', 'choosing nothing is refused');
  await list.locator('input[name=RADIO]').nth(2).check();
  await clickToClose(popup, list, 'input[value=选择]');
  check(await page.inputValue('input[name=MeetingRoomDis]') === tricky, 'the room name comes back as stored');
  check(await page.inputValue('input[name=MeetingRoomID]') === '3', 'the room key comes back');

  // The usage dialog: the start is tested first, an impossible day refused,
  // an accepted form handed back as typed, closing hands back nothing.
  await page.goto(base + '/meetingroom/MeetingRoom_UseInfo.asp');
  await page.click('img[alt="展开/隐藏会议室使用状况信息"]');
  check(await becomes(page.locator('#Status1')), 'the folder image opens the bookings row');
  const openDialog = async () => {
    await page.click('input[value=" 查询 "]');
    return frameOf(page, /MeetingRoom_UseCondition\.asp/);
  };
  let dialog = await openDialog();
  await dialog.fill('input[name=SDate]', '2005-2-30');
  await dialog.fill('input[name=EDate]', 'later');
  await dialog.click('input[value=确定]');
  check(dialogs.pop() === '请输入正确的的起始时间', 'the start is tested first and 2005-2-30 is refused');
  await dialog.fill('input[name=SDate]', '2005/3/7');
  await dialog.click('input[value=确定]');
  check(dialogs.pop() === '请输入正确的结束时间', 'then the end');
  await dialog.fill('input[name=EDate]', '');
  await Promise.all([page.waitForNavigation(), dialog.click('input[value=确定]')]);
  check((await page.locator('body').innerText()).includes('自 2005/3/7 开始的会议室使用记录'),
        'the report reposts with the date as typed');
  dialog = await openDialog();
  await dialog.fill('input[name=SDate]', '2001-1-1');
  // The dialog goes within the click, which returns only once a page it
  // started has begun to load.
  await dialog.click('input[value=关闭]');
  await page.waitForFunction(() => !document.querySelector('iframe[src*="MeetingRoom_UseCondition"]'));
  check((await page.locator('body').innerText()).includes('自 2005/3/7 开始的会议室使用记录'),
        'closing the dialog changes nothing');
  check(errors.length === 0, 'no script error: ' + errors.join('; '));
} finally {
  await browser.close();
}
