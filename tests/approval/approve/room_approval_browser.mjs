// Drives headless Chromium along a room application of the sample
// organisation: 王芳 applies for a room from her list, picking it in the
// room picker and handing the application in; it waits at the keeper's
// node, where 李娜 finds it and agrees; 王芳 sees the decision in her list
// and in its trace, and the notice in her inbox with its coloured prefix.
// Usage: node room_approval_browser.mjs <base> <sa password> (the sample's accounts
// sign in with LUMORA_SAMPLE_PASSWORD).
import { answered, base, becomes, check, clickToClose, frameOf, launchBrowser, loadsAgain, signInAs } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const reason = '新员工入职培训（第二期）';

// A day next week in the form the application asks for.
function day(offset) {
  const d = new Date(Date.now() + offset * 86400000);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

const browser = await launchBrowser();
try {
  const errors = [];
  const alerts = [];
  const open = async (user) => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const watch = (p) => {
      p.on('pageerror', (e) => errors.push(user + ': ' + e.message));
      p.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
    };
    context.on('page', watch);
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    await signInAs(page, user, samplePassword);
    return { context, page };
  };

  // 王芳 applies from her list: the form opens in its own window.
  const clerk = await open('wangfang');
  const rooms = base + '/Usr_searchcust.asp?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom';
  await clerk.page.goto(rooms);
  const [form] = await Promise.all([clerk.context.waitForEvent('page'), clerk.page.click('input[value="申请"]')]);
  const entry = await frameOf(form, /Usr_NewRow\.asp/i);
  await entry.fill('textarea[name=ApplyReason]', reason);
  const [picker] = await Promise.all([clerk.context.waitForEvent('page'), entry.click('input[value=选择]')]);
  const list = await frameOf(picker, /MeetingRoom_ListShort\.asp/);
  await list.locator('tr', { hasText: '第一会议室' }).locator('input[name=RADIO]').check();
  await clickToClose(picker, list, 'input[value=选择]');
  check(await entry.inputValue('input[name=MeetingRoomDis]') === '第一会议室', 'the picker writes the room into the form');
  await entry.fill('input[name=Sdate]', day(7) + ' 09:00');
  await entry.fill('input[name=Edate]', day(7) + ' 11:00');
  await entry.check('input[name=Workstag]');
  // The save's answer reloads the list behind the form and closes the
  // form's window.
  await answered(clerk.context, /\/Usr_searchcust\.asp\?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom$/,
    () => clickToClose(form, entry, 'input[name=submit1]'));
  await clerk.page.waitForLoadState('load');
  check(true, 'the save closes the form\'s window and reloads the list');
  check(!alerts.some((a) => a.includes('您不能够进入系统审批流程')), 'it enters the approval flow (' + alerts.join(' | ') + ')');
  const row = clerk.page.locator('tr', { hasText: reason });
  check((await row.innerText()).includes('行政部会议室审批'), 'the list shows it waiting at the keeper\'s node');

  // 李娜 finds it among the rooms to approve and agrees.
  const keeper = await open('lina');
  await keeper.page.goto(base + '/OA_ChecklistMeeting.asp?TableType=I');
  const waiting = keeper.page.locator('tr', { hasText: '王芳' });
  check(await waiting.count() === 1, 'the keeper\'s list holds the application');
  await loadsAgain(keeper.page, () => waiting.locator('img[src="images/ApplyEdit.gif"]').click());
  const decision = await frameOf(keeper.page, /OA_Check\.asp/);
  await decision.fill('textarea[name=OAIdea]', '同意，请提前准备投影。');
  await decision.check('input[name=agree][value="1"]');
  const decided = await answered(keeper.context, /\/OA_CheckDo\.asp$/, () => decision.click('input[name=btnNext]'), 'POST');
  check(decided.status() < 400, 'the decision is posted (' + decided.status() + ')');

  // 王芳 sees the outcome, its trace and the notice.
  await clerk.page.goto(rooms);
  check((await row.innerText()).includes('同意'), 'her list shows the application agreed');
  const key = (await row.innerHTML()).match(/Usr_InfoDetail\.asp\?id=(\d+)/);
  check(key !== null, 'the row names its application');
  await clerk.page.goto(base + '/OA_CheckDis.asp?CurrentUsrID=-2&UsrID=' + key[1]);
  check((await clerk.page.locator('body').innerText()).includes('同意，请提前准备投影。'), 'the trace shows the keeper\'s idea');
  await clerk.page.goto(base + '/messagelist.asp');
  const notice = clerk.page.locator('a', { hasText: '【会议室申请】通过审批' }).first();
  check(await becomes(notice), 'the inbox holds the notice');
  check(await notice.locator('font[color=green]', { hasText: '系统信息--' }).count() === 1 &&
        !(await notice.innerText()).includes('<font'), 'its prefix shows as green text, not as markup');
  check(errors.length === 0, 'no script error: ' + errors.join(' | '));
} finally {
  await browser.close();
}
