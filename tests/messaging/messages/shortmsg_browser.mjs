// Drives headless Chromium along the road of one short message: 张伟 opens
// the one-to-one window to 李娜, is refused an empty message, sends one with
// an emoticon and the window closes; 李娜 finds 张伟 in the online-people
// panel, opens the window from his name and reads the message, bold while
// unread, with its picture; at the next opening it is read.
// Usage: node shortmsg_browser.mjs <base> <sa password> (the sample data's accounts
// sign in with LUMORA_SAMPLE_PASSWORD).
import { barsAtRest, base, check, launchBrowser, raises } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;

async function signIn(context, user) {
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', user);
  await page.fill('input[name=password]', samplePassword);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);
  return page;
}

const browser = await launchBrowser();
try {
  const errors = [];
  const sender = await browser.newContext();
  const senderPage = await signIn(sender, 'zhangwei');
  senderPage.on('pageerror', (e) => errors.push(e.message));

  const popupOpened = sender.waitForEvent('page');
  await senderPage.evaluate(() => window.open('ShortMsg.asp?TrueName=' + encodeURIComponent('李娜') +
                                              '&UserName=lina', '_blank', 'width=404,height=205'));
  const win = await popupOpened;
  win.setDefaultTimeout(15000);
  win.on('pageerror', (e) => errors.push(e.message));
  await win.waitForLoadState('load');
  check((await win.title()) === '信息发送', 'the one-to-one window opens');
  check((await win.locator('form[name=form1]').innerText()).includes('用户：李娜'), 'it names the other side');

  win.once('dialog', (d) => d.dismiss());
  const alerted = await raises(win, () => win.click('input[name=Button]'));
  check(alerted === '不能发送空信息', 'an empty message is refused in the browser');

  await win.fill('textarea[name=MsgContent]', '下午开会 ');
  await win.click('td#a1');  // bold
  await win.click('td.td');  // the emoticon button shows its layer
  await win.click('img[title="笑脸:)"]');
  check((await win.inputValue('textarea[name=MsgContent]')).endsWith(':)'), 'the emoticon code joins the text');
  const closed = win.waitForEvent('close');
  const saved = win.waitForResponse((r) => r.url().endsWith('/ShortMsgSave.asp'));
  await win.click('input[name=Button]');
  check((await saved).status() === 200, 'the message is posted to the save page');
  await closed;
  check(true, 'the save page closes the window');

  const reader = await browser.newContext();
  const readerPage = await signIn(reader, 'lina');
  readerPage.on('pageerror', (e) => errors.push(e.message));
  await readerPage.goto(base + '/OnLinePeopleList.asp');
  await readerPage.waitForFunction(() => typeof menulayer !== 'undefined' && menulayer.length > 0);
  const name = readerPage.locator('a', { hasText: '张伟' }).first();
  check(await name.count() === 1, 'the panel lists the sender under his department');
  // Open his department's bar, then his name.
  const bar = await name.evaluate((a) => a.closest('div[id^=iconlayer]').id.match(/\d+/)[0]);
  await readerPage.evaluate((n) => menubarpush(Number(n)), bar);
  await barsAtRest(readerPage);
  const windowOpened = reader.waitForEvent('page');
  await name.dispatchEvent('click');
  const readWin = await windowOpened;
  readWin.setDefaultTimeout(15000);
  await readWin.waitForLoadState('load');
  const history = readWin.locator('div.textarea');
  const bold = history.locator(':scope > b');
  check((await bold.innerText()).includes('张伟 对 李娜 说：'), 'the unread message is listed in bold with its header');
  check((await bold.innerText()).includes('下午开会'), 'the reader sees the text');
  const picture = bold.locator('img[src="image/img/12.gif"]');
  check(await picture.count() === 1, 'the emoticon shows as its picture');
  check(await picture.evaluate((img) => img.complete && img.naturalWidth > 0), 'the picture loads');
  check(await bold.locator('font b').count() === 1, 'the text is bold as it was sent');

  await readWin.reload();
  check(await readWin.locator('div.textarea > b').count() === 0, 'listed once, the message is read');
  check(errors.length === 0, 'no script error: ' + errors.join(' | '));
} finally {
  await browser.close();
}
