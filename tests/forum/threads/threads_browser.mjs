// Drives headless Chromium along the reader's road of the forum on the
// sample data: a new topic asking for notices, the board list, the thread,
// a reply by another user, the notice in the author's message window, and
// the moderator's delete of the thread.
// Usage: node threads_browser.mjs <base> <password> (the sample accounts
// have the password LUMORA_SAMPLE_PASSWORD)
import { base, becomes, check, launchBrowser, signInAs } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const browser = await launchBrowser();
try {
  const errors = [];
  const dialogs = [];
  const open = async (user) => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('dialog', async (d) => { dialogs.push(d.message()); await d.accept(); });
    await signInAs(page, user, samplePassword);
    return page;
  };
  const author = await open('wangfang');

  // The home lists the boards by category; a board opens its list.
  await author.goto(base + '/forum/LunTan.asp');
  check(await becomes(author.locator('tr#cat', { hasText: '技术交流' })), 'the home shows the categories');
  await Promise.all([author.waitForURL(/List\.asp/i), author.click('a.topic:has-text("办公系统")')]);
  check(await becomes(author.locator('text=【办公系统】论坛')), 'the board list carries the board name');

  // A new topic: the empty subject is refused in the browser first.
  await Promise.all([author.waitForURL(/Post\.asp/i), author.click('img[title="发表新文章"]')]);
  await author.click('input[name=submit1]');
  check(dialogs[dialogs.length - 1] === '主题栏不能为空！', 'an empty subject is refused');
  await author.fill('input[name=subject]', '浏览器里的新主题');
  await author.fill('textarea[name=message]', '第一行\n第二行');
  await author.check('input[name=txt_fdface][value="7"]');
  await author.check('input[name=chk_fdisemail]');
  await Promise.all([author.waitForURL(/list\.asp\?typeno=3/i), author.click('input[name=submit1]')]);
  check(await becomes(author.locator('a.topic', { hasText: '浏览器里的新主题' })), 'the topic is on the board list');

  // Another user reads the thread and replies.
  const replier = await open('chenjing');
  await replier.goto(base + '/forum/List.asp?typeno=3');
  await Promise.all([replier.waitForURL(/Read\.asp/i), replier.click('a.topic:has-text("浏览器里的新主题")')]);
  check(await becomes(replier.locator('td', { hasText: '第二行' }).last()), 'the thread shows the topic');
  check(await replier.locator('input[name=submit2]').count() === 0, 'a reader gets no delete form');
  await Promise.all([replier.waitForURL(/Reply\.asp/i), replier.click('img[title="回复文章"]')]);
  await replier.fill('textarea[name=message]', '浏览器里的回复');
  await Promise.all([replier.waitForURL(/list\.asp\?typeno=3/i), replier.click('input[name=submit1]')]);
  const row = replier.locator('tr', { has: replier.locator('a.topic', { hasText: '浏览器里的新主题' }) });
  check((await row.innerText()).includes('陈静'), 'the list shows the replier as the last poster');

  // The author finds the notice in the message window with the replier.
  await author.goto(base + '/ShortMsg.asp?UserName=chenjing&TrueName=' + encodeURIComponent('陈静'));
  check(await becomes(author.locator('text=获得如下回复').first()), 'the author\'s message window shows the notice');
  check((await author.locator('body').innerText()).includes('浏览器里的回复'), 'the notice holds the reply');

  // The board's moderator deletes the thread with its reply.
  const moderator = await open('zhangwei');
  await moderator.goto(base + '/forum/List.asp?typeno=3');
  await Promise.all([moderator.waitForURL(/Read\.asp/i), moderator.click('a.topic:has-text("浏览器里的新主题")')]);
  check(await moderator.locator('input[value="删除该主题"]').count() === 1, 'the moderator gets the topic\'s delete form');
  await Promise.all([moderator.waitForURL(/list\.asp\?typeno=3/i), moderator.click('input[value="删除该主题"]')]);
  check(await becomes(moderator.locator('a.topic', { hasText: '浏览器里的新主题' }), 'hidden'), 'the thread is gone');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
