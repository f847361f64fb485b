// Clicks through two pickers that a smaller window or dialog opens, each at
// its opener's size, as a user does:
// - 消息群发 (a 404 x 330 window of the tools pane): its 选择用户 shows the
//   user picker where all of it can be clicked; 王芳 picks 李娜 and 张伟,
//   sends, and each of them reads the message, 刘洋 does not; with pop-ups
//   blocked the picker is a box that scrolls, and still hands back whom it
//   picked;
// - 计划查询's search dialog (310 x 200 in the work area): its 发布者 picker
//   is drawn over the work area, not inside the dialog, all of it in reach;
//   picking 孙浩, then 周欣, the search lists each one's report and not the
//   other's.
// Usage: node pickers.mjs <base url> <sa password>; runs on the sample,
// whose password comes from LUMORA_SAMPLE_PASSWORD.
import {
  answerDialogs, base, check, clickToClose, controlsOutOfReach, evaluateWhenReady, frameOf, launchBrowser, loadsAgain,
  menuOf, password, signInAs,
} from './browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const browser = await launchBrowser([], { scrollBars: true });
const errors = [];

async function signedIn(user, pw = samplePassword, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, ...contextOptions });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  context.on('page', (p) => p.on('pageerror', (e) => errors.push(user + ': ' + e.message)));
  page.on('pageerror', (e) => errors.push(user + ': ' + e.message));
  answerDialogs(page);
  await signInAs(page, user, pw);
  await menuOf(page);
  return { context, page, detail: page.frame({ name: 'detail' }) };
}

// Every control of the picker (and of its dialog's title bar) can be clicked.
async function allInReach(name, frame, dialog) {
  const { value: out } = await evaluateWhenReady(frame, controlsOutOfReach, dialog);
  check(out.length === 0, name + ': every control can be clicked' + (out.length ? ':\n  ' + out.join('\n  ') : ''));
}

// Moves the named users to the chosen list of the multi-user picker.
async function pickUsers(picker, names) {
  for (const label of names) {
    await picker.selectOption('#SourceUser', { label });
    await picker.click('#bSone');
  }
}

try {
  // 消息群发: 王芳 sends to two she picks.
  {
    const { context, page } = await signedIn('wangfang');
    const left = await frameOf(page, /\/left\.asp$/i);
    await left.click('td:text-is("个人工具")');
    const tools = await frameOf(page, /\/Toolsmain\.asp$/i);
    const [win] = await Promise.all([context.waitForEvent('page'), tools.click('td[title="消息群发"]')]);
    await win.waitForLoadState('load');
    const shown = await win.evaluate(() => [innerWidth, innerHeight]);
    check(shown.join('x') === '404x330', '消息群发 opens at 404x330 (' + shown.join('x') + ')');
    // A window of its own, or (what cannot be reached) a dialog inside this one.
    const [picker] = await Promise.all([
      Promise.race([context.waitForEvent('page'), win.waitForSelector('iframe').then(() => null)]),
      win.click('input[name=sendto]')]);
    check(picker !== null, 'the user picker is not drawn inside the smaller window');
    await picker.waitForLoadState('load');
    const size = await picker.evaluate(() => [innerWidth, innerHeight]);
    check(size.join('x') === '465x380', 'the user picker gets a window of its own at its size (' + size.join('x') + ')');
    await allInReach('the user picker', picker.mainFrame(), false);
    await pickUsers(picker, ['李娜', '张伟']);
    await clickToClose(picker, picker, '#btnSave');
    check(await win.inputValue('input[name=MsgTo]') === 'lina;zhangwei', 'the picked accounts come back to the form');
    check(await win.innerText('#MsgToDis') === '李娜,张伟', 'and their names are shown');
    await win.fill('textarea[name=MsgContent]', '周五下午三点开部门会');
    await clickToClose(win, win, 'input[value="发送信息(S)"]');
    check(true, 'sending closes the window');
    await context.close();

    for (const [user, reaches] of [['lina', true], ['zhangwei', true], ['liuyang', false]]) {
      const reader = await signedIn(user);
      await reader.page.goto(base + '/ShortMsg.asp?UserName=wangfang&TrueName=' + encodeURIComponent('王芳'));
      const history = await reader.page.innerText('div.textarea');
      check(history.includes('周五下午三点开部门会') === reaches, user + (reaches ? ' reads' : ' does not get') + ' the message');
      await reader.context.close();
    }
  }

  // The same window with pop-ups blocked: the picker is a box that scrolls
  // inside it, and all of it can still be clicked.
  {
    const { context, page } = await signedIn('wangfang', samplePassword, { viewport: { width: 404, height: 330 } });
    await context.addInitScript(() => { window.open = () => null; });
    await page.goto(base + '/ShortMsgMUL.asp');
    await page.click('input[name=sendto]');
    const picker = await frameOf(page, /\/PowerSelect\.asp$/);
    await allInReach('the user picker in a box', picker, true);
    await pickUsers(picker, ['刘洋']);
    await picker.click('#btnSave');
    await page.waitForFunction(() => document.form1.MsgTo.value !== '');
    check(await page.inputValue('input[name=MsgTo]') === 'liuyang', 'the box hands back whom it picked');
    check(await page.locator('iframe').count() === 0, 'and closes');
    await context.close();
  }

  // 计划查询: 周欣 reports on the mobile plan beside 孙浩's report.
  {
    const { context, page } = await signedIn('zhouxin');
    const status = await page.evaluate(async (today) => {
      const form = new FormData();
      for (const [k, v] of Object.entries({ CatNumber: '2', ProNumber: '2', ProSubject: '移动端测试用例进展',
        ProContent: '<p>邮件模块的用例已写完。</p>', ProDate: today, NumberTime: '4', ContentPicture: '' })) form.append(k, v);
      const r = await fetch('workplan/OA_ProjectInforDo.asp', { method: 'POST', body: form });
      return r.status + ' ' + r.url;
    }, new Date().toISOString().slice(0, 10));
    check(/^200 /.test(status) && /MessageBoxURL\.asp/i.test(status), '周欣 stores a report (' + status + ')');
    await context.close();
  }
  {
    const { page, detail } = await signedIn('sa', password);
    await detail.goto(base + '/workplan/OA_ProjectList.asp?CatNumber=0', { waitUntil: 'load' });
    for (const [name, account, own, other] of [['孙浩', 'sunhao', '移动端第一阶段进展', '移动端测试用例进展'],
      ['周欣', 'zhouxin', '移动端测试用例进展', '移动端第一阶段进展']]) {
      await detail.click('input[value="查询"]');
      const dialog = await frameOf(page, /\/OA_DoSearchcondition\.asp$/);
      await dialog.click('input[value="发布者"]');
      const picker = await frameOf(page, /\/PeopleSelect\.asp$/);
      check(picker.parentFrame() === detail, name + ': the 发布者 picker is drawn over the work area');
      await allInReach('the 发布者 picker', picker, true);
      await picker.selectOption('#SourceUser', { label: name });
      await picker.click('#btnSave');
      await dialog.waitForFunction(() => document.form1.ProUserName.value !== '');
      check(await dialog.inputValue('input[name=ProUserName]') === account &&
            await dialog.inputValue('input[name=ProUserNameDis]') === name, name + ' comes back to the dialog');
      await allInReach('the search dialog', dialog, true);
      await dialog.fill('input[name=startDate]', '');
      await loadsAgain(page, () => dialog.click('input[value="确定"]'), detail);
      const listed = await detail.innerText('body');
      check(listed.includes(own) && !listed.includes(other), 'the search by ' + name + ' lists that publisher\'s report alone');
    }
  }
  check(errors.length === 0, 'no script error: ' + errors.join(' | '));
} finally {
  await browser.close();
}
