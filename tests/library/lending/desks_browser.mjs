// Drives headless Chromium through the librarians' desks on the sample
// data: the reply form's buttons post their answer only after their
// confirm, and the return form checks the returned count first.
// Usage: node desks_browser.mjs <base> <password> (the sample accounts have
// the password LUMORA_SAMPLE_PASSWORD)
import { answerDialogs, base, check, launchBrowser, signInAs } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const boxes = answerDialogs(page);
  const posts = [];
  page.on('request', (r) => { if (r.method() === 'POST') posts.push(r.url() + ' ' + (r.postData() || '')); });
  await signInAs(page, 'lina', process.env.LUMORA_SAMPLE_PASSWORD);

  // The reply: 同意 declined posts nothing; 不同意 confirmed posts OPR 2.
  await page.goto(base + '/book/Book_ReplyList.asp');
  await Promise.all([page.waitForURL(/Book_Reply\.asp\?BOID=/i), page.click('a:has-text("回复")')]);
  boxes.dismissNext();
  await page.click('input[value="同意"]');
  check(boxes.messages.pop() === '确实同意借阅申请吗？', '同意 asks first');
  // The confirm is answered inside the click, which returns only once a
  // page it started has begun to load: a post would be listed by now.
  check(/Book_Reply\.asp/i.test(page.url()) && !posts.some((p) => /BOOK_ReplyDo/i.test(p)), 'declining posts nothing');
  check(await page.inputValue('input[name=OPR]') === '', 'and leaves OPR empty');
  await page.fill('textarea[name=HContent]', '资料暂缺');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/i), page.click('input[value="不同意"]')]);
  check(boxes.messages.pop() === '确实不同意借阅申请吗？', '不同意 asks first');
  check(posts.some((p) => /BOOK_ReplyDo\.asp/i.test(p) && /OPR=2/.test(p)), 'the refusal posts OPR 2');
  check((await page.locator('body').innerText()).includes('借阅申请回复成功'), 'the save answers in the box');
  // The box's own address names the list; only the path tells them apart.
  await Promise.all([page.waitForURL((u) => /\/Book_ReplyList\.asp$/i.test(u.pathname)),
    page.locator('input[value="确定"]').click()]);
  check((await page.locator('body').innerText()).includes('回复且不同意'), 'the list shows the refusal');

  // The return: the count is checked before the post.
  await page.goto(base + '/book/BOOK_ReturnList.asp?Stag=4');
  await Promise.all([page.waitForURL(/Book_Return\.asp\?BOID=/i), page.click('a:has-text("归还")')]);
  await page.click('input[name=btnOK]');
  check(boxes.messages.pop() === '归还数量必须是数字。', 'a count that is no number is refused');
  check(await page.evaluate(() => document.activeElement.name) === 'GNumber', 'the focus goes to the count');
  await page.fill('input[name=GNumber]', '1');
  await page.selectOption('select[name=IsStatus]', '2');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/i), page.click('input[name=btnOK]')]);
  check((await page.locator('body').innerText()).includes('资料归还操作成功'), 'the return is saved');
  await page.goto(base + '/book/BOOK_ReturnList.asp?Stag=4');
  check(await page.locator('a:has-text("归还")').count() === 0, 'the returned record leaves the lent records');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
