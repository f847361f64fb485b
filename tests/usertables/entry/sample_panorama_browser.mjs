// Drives headless Chromium the way a new user of the sample reaches the
// panorama upload: the notices list's 添加 opens the record form, its 上传
// opens the dialog, a picture goes up, the notice is saved, and the
// notice's form shows the picture.
// Usage: node sample_panorama_browser.mjs <base> <password>   (the sample data)
import { base, check, clickToClose, frameOf, launchBrowser, signInAs } from '../../e2e/browser.mjs';
import { png } from '../../e2e/png.mjs';

const shots = process.env.LUMORA_E2E_SHOTS;
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  context.on('page', (p) => p.on('pageerror', (e) => errors.push(e.message)));
  page.on('pageerror', (e) => errors.push(e.message));
  context.on('dialog', (d) => d.accept());
  page.on('dialog', (d) => d.accept());
  await signInAs(page, 'wangfang', process.env.LUMORA_SAMPLE_PASSWORD);

  // The notices of the information centre, as its tab lists them.
  await page.goto(base + '/Usr_infocust.asp?CurrentUsrID=2&TableType=I');
  const [formWindow] = await Promise.all([page.waitForEvent('popup'), page.click('#BtnKBAdd')]);
  const form = await frameOf(formWindow, /Usr_NewRow\.asp/);
  await form.fill('input[name=zd1]', '前台全景');
  const upload = form.locator('input[name=button3][value=上传]');
  check(await upload.count() === 1, 'the record form offers 上传 for the panorama field');

  const [dialog] = await Promise.all([formWindow.waitForEvent('popup'), upload.click()]);
  await dialog.waitForLoadState('load');
  check(/TWup\.asp\?zd=zd5$/.test(dialog.url()), 'the button opens the dialog for its input: ' + dialog.url());
  if (shots) await dialog.screenshot({ path: shots + '/sample-panorama-dialog.png' });
  await dialog.setInputFiles('input[name=file1]', { name: '前台.png', mimeType: 'image/png', buffer: png(160, 60) });
  await clickToClose(dialog, dialog, 'input[name=Submit]');
  const address = await form.inputValue('input[name=zd5]');
  check(/^file\/\d{14}wangfang\.png$/.test(address), 'the stored picture\'s address is in the input: ' + address);
  if (shots) await formWindow.screenshot({ path: shots + '/sample-panorama-form.png' });

  // The save reloads the list and closes the form's window.
  await Promise.all([page.waitForNavigation(), clickToClose(formWindow, form, 'input[name=submit1]')]);
  const edit = page.locator('tr[height="23"]', { hasText: '前台全景' }).locator('a[onclick*="addoreditinfo=edit"]');
  check(await edit.count() === 1, 'the list shows the new notice');

  const [recordWindow] = await Promise.all([page.waitForEvent('popup'), edit.first().click()]);
  const record = await frameOf(recordWindow, /Usr_NewRow\.asp/);
  const picture = record.locator('img#Applet1');
  check(await picture.getAttribute('src') === address, 'the notice\'s form shows the stored picture');
  await picture.evaluate((img) => img.complete || new Promise((done) => { img.onload = img.onerror = done; }));
  const width = await picture.evaluate((img) => img.naturalWidth);
  check(width === 160, 'the picture is served to the form: ' + width + ' pixels wide');
  if (shots) await recordWindow.screenshot({ path: shots + '/sample-panorama-record.png' });
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
