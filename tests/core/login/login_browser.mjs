// Drives headless Chromium along the sign-in road: the entry page, the
// login form with its client check, another site's flood of sign-ins that
// shuts no one out, the sign-in as sa, the main window and the logout.
// Usage: node login_browser.mjs <base url> <sa password>
import { base, password, check, launchBrowser, raises } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const loginForm = /\/login\.asp\?UrlFrom=default$/;

  await page.goto(base + '/');
  await page.waitForURL(loginForm);
  check(await page.locator('form[name=login] input[name=username]').count() === 1,
    'the entry page opens the login form');
  check((await page.title()).endsWith('登录'), 'the form carries the product name in its title');

  // The client check refuses an account with a character outside the allowed set.
  page.once('dialog', (d) => d.dismiss());
  await page.fill('input[name=username]', 'a-b');
  const alerted = await raises(page, () => page.click('input[name=btnlogin]'));
  check(alerted.startsWith('用户账号含有非法字符！'), 'an illegal account name is refused in the browser');
  check(loginForm.test(page.url()), 'the refused form stays on the page');

  // A page of another site (localhost is not 127.0.0.1) has the browser
  // post 55 unknown names. None counts, so sa's sign-in below, from the
  // same address, does not wait.
  const other = await browser.newPage();
  await other.goto(base.replace('127.0.0.1', 'localhost') + '/login.asp?UrlFrom=default');
  const flood = await other.evaluate(async (target) => {
    const started = Date.now();
    for (let i = 0; i < 55; ++i) {
      await fetch(target, {
        mode: 'no-cors', method: 'POST', body: 'UserName=nobody' + i + '&password=x',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      });
    }
    return Date.now() - started;
  }, base + '/loginverify.asp');
  console.log('the other site posted 55 names in ' + flood + ' ms');
  await other.close();

  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  const verify = page.waitForResponse((r) => r.url().endsWith('/loginverify.asp'));
  const main = page.waitForResponse((r) => /\/main\.asp$/.test(r.url()));
  await page.click('input[name=btnlogin]');
  const answer = await verify;
  check(answer.status() === 302 && answer.headers()['location'] === 'main.asp',
    'the login verification sends the browser to main.asp');
  check((await main).status() === 200, 'main.asp answers the signed-in session');
  await page.waitForURL(/\/main\.asp$/);

  await page.goto(base + '/logout.asp');
  check(await page.locator('input[name=BSure]').count() === 1, 'the logout asks first');
  await page.click('input[name=BSure]');
  await page.waitForURL(loginForm);
  check(true, 'the confirmed logout returns the whole window to the login form');

  // Signed out: a page with the session check sends the browser to the entry page.
  await page.goto(base + '/logout.asp');
  await page.waitForURL(loginForm);
  check(true, 'after the logout the session is signed out');
} finally {
  await browser.close();
}
