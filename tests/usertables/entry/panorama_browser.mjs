// Drives headless Chromium through a panorama field of a user-defined
// table: the record form's upload button opens the dialog, the chosen
// picture is stored and its address lands in the field's input, and the
// saved record shows the picture in its form.
// Usage: node panorama_browser.mjs <base> <password>
import { base, check, clickToClose, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';
import { png } from '../../e2e/png.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  // The save page answers with a script for the pop-up's opener, which a
  // page opened directly does not have.
  page.on('pageerror', (e) => { if (!/creator|reading 'location'/.test(e.message)) errors.push(e.message); });
  page.on('dialog', (d) => d.accept());
  await signInAsSa(page);

  // An information-centre table with a name and a panorama field; the
  // field form offers no panorama type, so its post is sent as it would be.
  await page.goto(base + '/Usr_Table.asp?TableType=I&action=add&tablenameDis=' + encodeURIComponent('全景图'));
  await page.waitForURL(/Usr_Table\.asp\?TableType=I$/);
  const field = (name, type) => ({
    TableType: 'I', CurrentUsrID: '1', addoredit: 'add', UsrID: '', zdmc: name, xsmc: name, DisSize: '30',
    zdlx: type, plsx: '1', zdcd: '20', zfxqsz: '', bzxqsz: '', LBZSFXS: 'on', CXZSFXS: 'on', CXJGXS: 'on',
    cszly0: '0', xllbz: '', SQLxz: '', ljxone: '', ljxtwo: '', tpxwidth: '', tpxheight: '', bhrq: 'on',
  });
  for (const [name, type] of [['名称', '字符型'], ['全景', '环视影像型']]) {
    const r = await page.request.post(base + '/Usr_FieldCreateUpdate.asp', { form: field(name, type) });
    check(r.ok(), 'the field ' + name + ' is defined');
  }

  // The button opens the dialog for the field's input; the picture goes up
  // and its address comes back into the input.
  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=add&TableType=I&CurrentUsrID=1');
  await page.fill('input[name=zd1]', '会议室东');
  const [dialog] = await Promise.all([page.waitForEvent('popup'), page.click('input[name=button3]')]);
  await dialog.waitForLoadState('load');
  check(/TWup\.asp\?zd=zd2$/.test(dialog.url()), 'the button opens the dialog for its input: ' + dialog.url());
  if (process.env.LUMORA_E2E_SHOTS) await dialog.screenshot({ path: process.env.LUMORA_E2E_SHOTS + '/panorama-dialog.png' });
  await dialog.setInputFiles('input[name=file1]', { name: '东厅.png', mimeType: 'image/png', buffer: png(120, 40) });
  // The dialog's answer fills the input and closes the dialog.
  await clickToClose(dialog, dialog, 'input[name=Submit]');
  const address = await page.inputValue('input[name=zd2]');
  check(/^file\/\d{14}sa\.png$/.test(address), 'the stored picture\'s address is in the input: ' + address);

  // The saved record shows the picture where the viewer stood.
  await Promise.all([page.waitForNavigation(), page.click('input[name=submit1]')]);
  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=edit&UsrID=1&TableType=I&CurrentUsrID=1');
  const picture = page.locator('img#Applet1');
  check(await picture.getAttribute('src') === address, 'the record form shows the stored picture');
  await picture.evaluate((img) => img.complete || new Promise((done) => { img.onload = img.onerror = done; }));
  const width = await picture.evaluate((img) => img.naturalWidth);
  check(width === 120, 'the picture is served to the form: ' + width + ' pixels wide');
  if (process.env.LUMORA_E2E_SHOTS) await page.screenshot({ path: process.env.LUMORA_E2E_SHOTS + '/panorama.png' });
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
