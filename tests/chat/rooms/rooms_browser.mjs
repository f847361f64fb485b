// Drives headless Chromium through a meeting room on the sample data: sa
// makes a public room in the settings, three signed-in users enter it and
// talk. The window timers run on the browser's installed clock, so each
// poll is one step of virtual time, never a wait on the wall clock; a step
// is taken only once what it races has been answered, and the poll's own
// answer is waited for before its effect is checked.
// Usage: node rooms_browser.mjs <base> <password> (CHAT_SHOTS: a folder for pictures)
import { writeFileSync } from 'node:fs';
import { answered, base, becomes, check, launchBrowser, loadsAgain, password, signInAs, stillClock } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
// The server's clock runs this many seconds ahead of the wall clock.
const shiftFile = process.env.LUMORA_TEST_CLOCK_SHIFT_FILE;
const shiftServerClock = (seconds) => writeFileSync(shiftFile, String(seconds));
shiftServerClock(0);
const shots = process.env.CHAT_SHOTS;
const browser = await launchBrowser();
try {
  const errors = [];
  const admin = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  admin.setDefaultTimeout(15000);
  admin.on('pageerror', (e) => errors.push(e.message));
  await signInAs(admin, 'sa', password);
  await admin.goto(base + '/ChatMeeting/OA_RoomList.asp');
  await admin.fill('input[name=txt_Name]', '周会"室\'</script>');
  await admin.fill('input[name=txt_Subject]', '每周例会');
  await admin.check('input[name=ISPublic]');
  check(await becomes(admin.locator('#trA'), 'hidden'), 'a public room asks for no password');
  await loadsAgain(admin, () => admin.click('input[name=cmd_Save]'));
  await admin.waitForSelector('input[name=button1]');
  check((await admin.locator('body').innerText()).includes('周会"室\'</script>'), 'the new room is listed as typed');
  if (shots) await admin.screenshot({ path: shots + '/room_list.png' });

  // Each user enters from the list: the pop-up becomes the chat window.
  const enter = async (user, pw) => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    await stillClock(context);
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    page.on('pageerror', (e) => errors.push(user + ': ' + e.message));
    await signInAs(page, user, pw);
    await page.goto(base + '/ChatMeeting/OA_RoomList.asp');
    // The window's entry notice is answered before anyone's clock moves. The
    // window sends it as it loads, so the wait starts before the click.
    const entered = context.waitForEvent('response', {
      predicate: (r) => /\/chatout\.asp\?txt=/.test(r.url()), timeout: 30000,
    });
    const [chat] = await Promise.all([page.waitForEvent('popup'), page.click('input[name=button1]')]);
    chat.on('pageerror', (e) => errors.push(user + ' chat: ' + e.message));
    chat.on('dialog', (d) => d.accept());
    await chat.waitForURL(/\/ChatMeeting\/chat\.asp$/);
    await chat.waitForLoadState('load');
    await (await entered).finished();
    return { context, chat };
  };
  // One step of a window's clock: its poll, answered.
  const poll = (who) => answered(who.context, /\/chatout\.asp\?t=/, () => who.context.clock.runFor(6000));
  // A line sent with the keyboard or the button, answered.
  const send = (who, action) => answered(who.context, /\/chatout\.asp\?onlyto=/, action);
  const a = await enter('zhangwei', samplePassword);
  check(await becomes(a.chat.locator('#ChatList', { hasText: '张伟' })), 'the entry notice lists the one who entered');
  check(await becomes(a.chat.locator('#BlackBoard', { hasText: '进入会议室了....' })), 'the board shows the entry notice');
  const b = await enter('lina', samplePassword);
  const c = await enter('wangfang', samplePassword);
  check(await becomes(c.chat.locator('#ChatList', { hasText: '李娜' })), 'a later comer sees who is in');
  await poll(a);
  check(await becomes(a.chat.locator('#ChatList', { hasText: '王芳' })), 'one poll later the first sees the others');

  // A public line, typed with what could break a script or a page.
  const tricky = 'it\'s "ok" \\ </script><img src=x onerror=alert(1)>';
  await a.chat.fill('input[name=BoardTxt]', tricky);
  await send(a, () => a.chat.press('input[name=BoardTxt]', 'Enter'));
  check(await becomes(a.chat.locator('#BlackBoard', { hasText: tricky })), 'the sender sees the line as typed');
  await poll(b);
  check(await becomes(b.chat.locator('#BlackBoard', { hasText: tricky })), 'another member sees it after one poll');
  check(await b.chat.locator('#BlackBoard [onerror], #BlackBoard script').count() === 0, 'no element of the board carries a handler');

  // A private line to 李娜: she and the sender see it, 王芳 does not.
  await a.chat.locator('#ChatList a', { hasText: '李娜' }).click();
  check(await becomes(a.chat.locator('#who', { hasText: '李娜' })), 'choosing a member makes the addressee');
  await a.chat.check('input[name=only]');
  await a.chat.fill('input[name=BoardTxt]', '只给你看');
  await send(a, () => a.chat.click('input[name=Enter]'));
  check(await becomes(a.chat.locator('#BlackBoard', { hasText: '只给你看' })), 'the sender sees his private line');
  check(await becomes(a.chat.locator('#BlackBoard', { hasText: '悄悄' })), 'marked as private');
  await poll(b);
  await poll(c);
  check(await becomes(b.chat.locator('#BlackBoard', { hasText: '只给你看' })), 'the addressee sees it');
  check(await becomes(c.chat.locator('#BlackBoard', { hasText: tricky })), 'the third member polled');
  check(!(await c.chat.locator('#BlackBoard').innerText()).includes('只给你看'), 'the third member does not see it');
  if (shots) {
    // The window as its own size shows it, and in a full-size tab.
    for (const [w, h, name] of [[620, 442, 'chat_window'], [1366, 768, 'chat_full']]) {
      const view = await a.context.newPage();
      await view.setViewportSize({ width: w, height: h });
      view.on('dialog', (d) => d.accept());
      await view.goto(base + '/ChatMeeting/chat.asp');
      await becomes(view.locator('#BlackBoard', { hasText: '只给你看' }));
      await view.screenshot({ path: shots + '/' + name + '.png' });
      await view.close();
    }
  }

  // 王芳 stops calling (her window's polls go nowhere); once the service's
  // clock has passed 20 s, the next poll of the others no longer lists her.
  await c.context.route('**/chatout.asp*', (route) => route.abort());
  shiftServerClock(21);
  // 李娜's call is answered before the first asks who is in.
  await poll(b);
  await poll(a);
  check(await becomes(a.chat.locator('#ChatList', { hasText: '王芳' }), 'hidden'), 'a member silent for 20 s is gone');
  check(await becomes(a.chat.locator('#ChatList', { hasText: '李娜' })), 'one who called since stays');

  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
