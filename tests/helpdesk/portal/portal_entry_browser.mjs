// Drives headless Chromium along a customer's way into the portal: the
// portal's folders open its first page (not the staff sign-in), its link
// opens the registration, whose password field takes a 12-character
// password whole and refuses one past the bound by name, a stored
// registration leads on to the portal's sign-in, and the new account signs
// in there with the password as it was typed.
// Usage: node portal_entry_browser.mjs <base> <sa password>
import { answered, base, check, launchBrowser, loadsAgain } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });

  for (const folder of ['/customerhome/', '/customerhome', '/CustomerHome/SystemFile/']) {
    await page.goto(base + folder);
    await page.waitForURL(/\/customerhome\/first\.htm$/i);
    check(await page.title() === '客户服务中心' && !/login\.asp/i.test(page.url()), folder + ' opens the portal\'s first page');
  }

  // The first page leads to the registration.
  await loadsAgain(page, () => page.click('a:has-text("注册帐号")'));
  check(/\/HomeNewCustomer\.asp\?addoreditinfo=add$/.test(page.url()), 'its link opens the registration');
  const account = 'kehu' + Date.now().toString(36).slice(-6);
  await page.fill('#UserName', account);
  await page.fill('#TureName', '新客户');
  await page.fill('#EmailAddress', account + '@kehu.example.com');
  // Typed key by key, as a person types it: a field that cut it would keep 8.
  const password = 'Harbour_2027';
  check(await page.getAttribute('#UserPassWord', 'title') === '字母、数字或下划线，最多64个字符',
    'the form says what a password may hold');
  await page.locator('#UserPassWord').pressSequentially('x'.repeat(65));
  await page.locator('#PassWord').pressSequentially('x'.repeat(65));
  await page.click('#submit1');
  check(alerts.pop() === '对不起，密码最多只能有64个字符。' && /HomeNewCustomer\.asp/.test(page.url()),
    'one past the bound is refused by name, before the post');
  await page.fill('#UserPassWord', '');
  await page.fill('#PassWord', '');
  await page.locator('#UserPassWord').pressSequentially(password);
  await page.locator('#PassWord').pressSequentially(password);
  check(await page.inputValue('#UserPassWord') === password, 'the field holds all 12 characters');
  const stored = answered(page, /\/HomeNewCustomerDO\.asp$/, () => page.click('#submit1'), 'POST');
  await stored;
  await page.waitForURL(/\/MessageBoxURL\.asp\?/i);
  await page.waitForLoadState('load');
  check((await page.locator('body').innerText()).includes('恭喜你，注册成功！'), 'the stored registration says so as before');

  // Its button leads on to the portal's sign-in, where the account signs in.
  await loadsAgain(page, () => page.click('input[name=Submit2]'));
  check(/\/customerhome\/systemfile\/login\.asp$/i.test(page.url()), 'its button opens the portal\'s sign-in');
  await page.fill('input[name=username]', account);
  await page.locator('input[name=password]').pressSequentially(password);
  await loadsAgain(page, () => page.click('#image1'));
  check((await page.locator('body').innerText()).includes('登录成功'), 'the new customer signs in');
  check(errors.length === 0 && alerts.length === 0, 'no script error or refusal: ' + errors.concat(alerts).join(' | '));
} finally {
  await browser.close();
}
