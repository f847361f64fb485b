// Drives headless Chromium through a departure: liuyang is signed in in a
// browser of his own when sa marks him departed on the active-user list,
// and his next page sends him to the sign-in, which refuses him; sa stays
// signed in.
// Usage: node departed_browser.mjs <base url> <sa password>
import { base, password, check, launchBrowser, signInAs } from '../../e2e/browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const browser = await launchBrowser();
try {
  const admin = await (await browser.newContext()).newPage();
  const clerk = await (await browser.newContext()).newPage();
  for (const p of [admin, clerk]) p.setDefaultTimeout(15000);
  const errors = [];
  admin.on('pageerror', (e) => errors.push(e.message));
  admin.on('dialog', (d) => d.accept());

  await signInAs(admin, 'sa', password);
  await signInAs(clerk, 'liuyang', samplePassword);
  await clerk.goto(base + '/MyInfor.asp');
  check(await clerk.locator('input[name=TureName]').count() === 1, 'liuyang opens his own information form');

  await admin.goto(base + '/PeopleList.asp');
  await admin.selectOption('select[name=kind]', 'TureName');
  await admin.fill('input[name=keyword]', '刘洋');
  await admin.check('input[name=ReSearch][value=new]');
  await Promise.all([admin.waitForNavigation(), admin.click('#txtsearchfor')]);
  const quit = admin.locator('img[alt=员工离职][onclick*="liuyang"]');
  check(await quit.count() === 1, 'the list offers liuyang\'s departure');
  await Promise.all([admin.waitForNavigation(), quit.click()]);
  check(await admin.locator('img[onclick*="liuyang"]').count() === 0, 'the departed account leaves the list');

  // His open session ends at its next page: the entry page, then the form.
  await clerk.goto(base + '/MyInfor.asp');
  await clerk.waitForURL(/\/login\.asp/);
  check(await clerk.locator('input[name=TureName]').count() === 0, 'the departed account\'s open session is signed out');
  await clerk.fill('input[name=username]', 'liuyang');
  await clerk.fill('input[name=password]', samplePassword);
  await Promise.all([clerk.waitForNavigation(), clerk.click('input[name=btnlogin]')]);
  check((await clerk.content()).includes('对不起,您的账号被禁用。'), 'and the sign-in refuses him');

  await admin.goto(base + '/MyInfor.asp');
  check(await admin.locator('input[name=TureName]').count() === 1, 'sa stays signed in');
  check(errors.length === 0, 'no script error on the list: ' + errors.join('; '));
} finally {
  await browser.close();
}
