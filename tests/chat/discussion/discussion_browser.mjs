// Drives headless Chromium through the discussion room on the sample data:
// two signed-in users post, and each sees the other's line after one poll.
// The poller's reload runs on the browser's installed clock, which moves
// only when a post it races has been answered, and each poll's answer is
// waited for before its effect is checked.
// Usage: node discussion_browser.mjs <base> <password> (CHAT_SHOTS: a folder for pictures)
import { answered, base, becomes, check, frameOf, launchBrowser, signInAs, stillClock } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const shots = process.env.CHAT_SHOTS;
const browser = await launchBrowser();
try {
  const errors = [];
  const open = async (user) => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    await stillClock(context);
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    page.on('pageerror', (e) => errors.push(user + ': ' + e.message));
    const dialogs = [];
    page.on('dialog', (d) => { dialogs.push(d.message()); d.accept(); });
    await signInAs(page, user, samplePassword);
    // The log document stays open for new lines, so the room never ends loading.
    await page.goto(base + '/ChatMain.asp', { waitUntil: 'domcontentloaded' });
    const bar = page.frameLocator('frame[name=f2]');
    await bar.locator('input[name=saystemp]').waitFor();
    const log = page.frameLocator('frame[name=f1]');
    check(await becomes(log.locator('body', { hasText: '【欢迎进入在线讨论室】' })), user + ' has the log');
    // The poller's first answer has set its timer before the clock moves.
    await frameOf(page, /\/ChatShow\.asp/);
    return { context, page, bar, log, dialogs };
  };
  const a = await open('zhangwei');
  const b = await open('lina');

  // A post is answered in the hidden frame b before anything else moves.
  const say = async (who, text) => {
    await who.bar.locator('input[name=saystemp]').fill(text);
    await answered(who.page, /\/ChatOut\.asp/, () => who.bar.locator('input[name=send]').click(), 'POST');
  };
  // One step of the poller's clock, and its reload answered.
  const poll = (who) => answered(who.page, /\/ChatShow\.asp/, () => who.context.clock.runFor(5000));
  const tricky = '<b>不是粗体</b> & "引号" \\ </script>';
  await say(a, tricky);
  check(await becomes(a.log.locator('body', { hasText: 'zhangwei 对 所有人 说：' + tricky })), 'the poster sees his line at once');
  await poll(b);
  check(await becomes(b.log.locator('body', { hasText: tricky })), 'the other sees it after one poll');
  check(await b.log.locator('b', { hasText: '不是粗体' }).count() === 0, 'the text stays text');

  await say(b, '收到');
  await poll(a);
  check(await becomes(a.log.locator('body', { hasText: 'lina 对 所有人 说：收到' })), 'and back after one poll');
  await b.bar.locator('input[name=saystemp]').fill('收到');
  const [refusal] = await Promise.all([b.page.waitForEvent('dialog'), b.bar.locator('input[name=send]').click()]);
  check(refusal.message() === '内容不可重复。', 'a repeated text is refused by the bar');

  // The addressee link puts the name into the box.
  await a.log.locator('a', { hasText: '所有人' }).first().click();
  check(await a.bar.locator('input[name=username]').inputValue() === '所有人', 'the addressee link fills the box');
  if (shots) await a.page.screenshot({ path: shots + '/discussion.png' });
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
