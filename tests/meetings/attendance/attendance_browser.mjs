// Drives headless Chromium along the participant's road, the all-meetings
// search and the minutes on the sample data: the invited list, the display
// pop-up, "答 复", "提 交" and the message box closing the window, the
// organiser then seeing the answer; the condition dialog with the nested
// one-person picker; the minutes editor's check, blocks and save.
// Usage: node attendance_browser.mjs <base> <password>
import { base, check, frameOf, launchBrowser, signInAs, clickToClose } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;

const browser = await launchBrowser();
try {
  const errors = [];
  const alerts = [];
  const session = async (user) => {
    const page = await (await browser.newContext()).newPage();
    page.setDefaultTimeout(15000);
    page.on('pageerror', (e) => errors.push(user + ': ' + e.message));
    page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
    await signInAs(page, user, samplePassword);
    return page;
  };

  // The participant's road.
  const zhouxin = await session('zhouxin');
  await zhouxin.goto(base + '/meetingroom/OA_MeetingEnterList.asp');
  const row = zhouxin.locator('tr', { hasText: '项目评审会' }).first();
  check((await row.innerText()).includes('没有回复'), 'the invited list shows no answer yet');
  const [display] = await Promise.all([zhouxin.waitForEvent('popup'), row.locator('a', { hasText: '项目评审会' }).click()]);
  await display.waitForLoadState('load');
  check((await display.locator('body').innerText()).includes('客户公司会议室'), 'the display shows the meeting');
  await Promise.all([display.waitForURL(/MeetingFeedBack\.asp/i), display.click('input[value="答 复"]')]);
  await display.check('input[name=IsAgree][value="0"]');
  await display.fill('textarea[name=FeedDis]', '当天出差');
  await Promise.all([display.waitForURL(/MessageBoxClose\.asp/), display.click('input[value="提 交"]')]);
  check((await display.locator('body').innerText()).includes('会议通知回复成功'), 'the answer is stored');
  await clickToClose(display, display, 'input[value=关闭此窗口]');
  await zhouxin.reload();
  check((await zhouxin.locator('tr', { hasText: '项目评审会' }).first().innerText()).includes('不参加'),
        'the invited list shows the answer');

  const zhaolei = await session('zhaolei');
  await zhaolei.goto(base + '/meetingroom/OA_MeetingRegList.asp');
  await zhaolei.locator('tr', { hasText: '项目评审会' }).first().locator('img[alt="展开/隐藏信息"]').click();
  const status = await zhaolei.locator('tr[id^=Status]:visible').innerText();
  check(status.includes('回复说明：当天出差'), 'the organiser sees the answer and its remark');

  // The search: the dialog's nested picker, its "no one", a cancelled pick
  // and a name holding "-".
  const lina = await session('lina');
  await lina.goto(base + '/meetingroom/OA_MeetingALLList.asp');
  check((await lina.locator('body').innerText()).includes('技术分享会'), 'open minutes are listed to everyone');
  await lina.click('input[value=" 查 询 "]');
  const conditions = await frameOf(lina, /OA_Condition\.asp/);
  // The picker's button ends it within the click; the next picker is
  // looked for once this one has left the page.
  const pickerGone = () => conditions.waitForFunction(() => !document.querySelector('iframe[src*="PeopleSelect"]'));
  const pick = async (label) => {
    await conditions.click('input[value=会议登记者]');
    const picker = await frameOf(lina, /meetingroom\/PeopleSelect\.asp/);
    if (label) {
      await picker.selectOption('select[name=SourceUser]', { label });
      await picker.click('input[value=确定]');
    } else {
      await picker.click('input[value=取消]');
    }
    await pickerGone();
  };
  // The picker's department filter: a sub-department's user only under it.
  await conditions.click('input[value=会议登记者]');
  const filter = await frameOf(lina, /meetingroom\/PeopleSelect\.asp/);
  await filter.selectOption('select[name=DepartMentID]', '5');
  const under = await filter.evaluate(() => Array.from(document.getElementById('SourceUser').options).map((o) => o.text + '=' + o.value));
  check(under.join() === '不设置发布者=0#0,赵磊=zhaolei', 'the technical department lists its own staff (' + under + ')');
  await filter.selectOption('select[name=DepartMentID]', '6');
  const sub = await filter.evaluate(() => Array.from(document.getElementById('SourceUser').options).map((o) => o.text));
  check(sub.join() === '不设置发布者,孙浩,郑凯', 'a sub-department lists its staff (' + sub + ')');
  await filter.click('input[value=取消]');
  await pickerGone();
  await pick('孙浩');
  check(await conditions.inputValue('input[name=RegMan]') === 'sunhao', 'the picked account goes to the hidden field');
  check(await conditions.inputValue('input[name=ProUserNameDis]') === '孙浩', 'and the name is shown');
  await pick(null);
  check(await conditions.inputValue('input[name=RegMan]') === 'sunhao', 'a cancelled picker keeps the earlier pick');
  await pick('不设置发布者');
  check(await conditions.inputValue('input[name=RegMan]') === '' &&
        await conditions.inputValue('input[name=ProUserNameDis]') === '', '"0-不设置发布者" empties both fields');
  await conditions.evaluate(() => {
    const real = window.pickerOpen;
    window.pickerOpen = (url, options, done) => { window.pickerOpen = real; done('wu-吴-强'); };
    openWin1('PeopleSelect.asp');
  });
  check(await conditions.inputValue('input[name=ProShuJiYuanDis]') === '吴', 'a name holding "-" is shown up to the sign');
  await conditions.evaluate(() => { document.form1.ShuJiYuan.value = ''; document.form1.ProShuJiYuanDis.value = ''; });
  await pick('孙浩');
  await conditions.fill('input[name=startDate]', '2005-2-30');
  await conditions.click('input[value=" 确 定 "]');
  check(alerts.pop() === '请输入正确的的起始时间', 'the dialog refuses an impossible day');
  await conditions.fill('input[name=startDate]', '');
  await Promise.all([lina.waitForNavigation(), conditions.click('input[value=" 确 定 "]')]);
  const found = await lina.locator('body').innerText();
  check(found.includes('技术分享会') && !found.includes('项目评审会'), 'the list shows the registrant\'s meetings only');

  // The minutes editor of the registrant.
  const sunhao = await session('sunhao');
  await sunhao.goto(base + '/meetingroom/OA_MeetingHeaderList.asp');
  await Promise.all([sunhao.waitForURL(/MeetingHeaderInfor\.asp/), sunhao.click('img[alt=编辑会议纪要]')]);
  await sunhao.frame('message').waitForLoadState('load');
  check((await sunhao.locator('body').innerText()).includes('编辑会议纪要【会议：技术分享会】'), 'the editor names the meeting');
  await sunhao.fill('input[name=Title]', '');
  await sunhao.click('input[name=btnOK]');
  check(alerts.pop() === '纪要标题不能为空！', 'an empty title is refused first');
  await sunhao.fill('input[name=Title]', '纪要（修订）');
  for (let i = 0; i < 3; i++) await sunhao.click('input[name=Addatt]');
  await sunhao.click('#div_2 input[value=删除本条]');
  await sunhao.click('input[name=btnOK]');
  check(alerts.pop() === '请选择附件！', 'an empty block is refused');
  await sunhao.setInputFiles('input[name=Attach1]', { name: 'minutes.txt', mimeType: 'text/plain', buffer: Buffer.from('纪要') });
  await sunhao.click('#div_3 input[value=删除本条]');
  await sunhao.click('input[name=btnOK]');
  check(alerts.pop() === '请填写附件标题', 'a file needs its title');
  await sunhao.fill('input[name=AttachTitle1]', '纪要原文');
  await Promise.all([sunhao.waitForURL(/MsgSessionURL\.asp/), sunhao.click('input[name=btnOK]')]);
  check((await sunhao.locator('body').innerText()).includes('会议纪要保存成功！'), 'the minutes are saved');
  await Promise.all([sunhao.waitForURL(/OA_MeetingHeaderList\.asp/), sunhao.click('input[value=确定]')]);
  check((await sunhao.locator('tr', { hasText: '技术分享会' }).first().locator('img[src$="attach.GIF"]').count()) === 1,
        'the list shows the minutes file');
  await sunhao.click('input[value=删除选中项]');
  check(alerts.pop() === '没有选择删除项', 'the minutes list has no boxes to delete by');
  check(errors.length === 0, 'no script error: ' + errors.join('; '));
} finally {
  await browser.close();
}
