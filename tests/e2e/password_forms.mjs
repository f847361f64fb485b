// Opens every form where a password is chosen at the size its opener gives
// it, and fails when a password row (its label, field and what else the
// row shows) or a button of the form lies outside the window or the frame
// that shows it: the own information on the tab 个人信息 of the settings
// window, and the self-registration, each in a pop-up of the size its
// opener's window.open names; the user record, the application review and
// the customer row of the user tables in the main window's work area, and
// the portal's registration in a window of its own, at 1366 x 800.
// Usage: node password_forms.mjs <base url> <sa password>; runs on the
// sample (an application of huangmin waits for review).
import { base, check, frameOf, launchBrowser, menuOf, signInAsSa } from './browser.mjs';

// The pieces that lie outside, each named; [] when all lie inside. Each box
// is checked in the frame that shows it and in every frame and window
// around it, down to the top window's viewport (scroll bars excluded).
async function outside(frame) {
  return frame.evaluate(() => {
    const faults = [];
    const place = (what, r) => {
      let box = { l: r.left, t: r.top, r: r.right, b: r.bottom };
      for (let w = window; ; w = w.parent) {
        const view = w.visualViewport;
        if (box.l < -0.5 || box.t < -0.5 || box.r > view.width + 0.5 || box.b > view.height + 0.5) {
          faults.push(what + ' at ' + [box.l, box.t, box.r, box.b].map(Math.round).join(',') + ' outside ' +
                      Math.round(view.width) + 'x' + Math.round(view.height) + ' of ' + w.location.pathname);
          return;
        }
        const f = w.frameElement;
        if (!f) return;
        const fr = f.getBoundingClientRect();
        const dx = fr.left + f.clientLeft, dy = fr.top + f.clientTop;
        box = { l: box.l + dx, t: box.t + dy, r: box.r + dx, b: box.b + dy };
      }
    };
    const fields = document.querySelectorAll('input[type=password]');
    if (fields.length === 0) faults.push('no password field');
    for (const field of fields) {
      for (const cell of field.closest('tr').cells) {
        const range = document.createRange();
        range.selectNodeContents(cell);
        const r = range.getBoundingClientRect();
        if (r.width > 0 && r.height > 0) place('the row of ' + field.name + ' (' + cell.innerText.trim() + ')', r);
      }
    }
    const buttons = document.querySelectorAll('input[type=submit], input[type=button], input[type=reset], button');
    if (buttons.length === 0) faults.push('no button');
    for (const b of buttons) {
      const r = b.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) place('the button ' + (b.value || b.innerText), r);
    }
    return faults;
  });
}

// The width and height the opener's script gives the window it opens.
function sizeIn(html, pattern, what) {
  const m = pattern.exec(html);
  check(m, what + ' names the window\'s size');
  return { width: Number(m[1]), height: Number(m[2]) };
}

const faults = [];
async function fits(name, frame) {
  const found = await outside(frame);
  for (const f of found) faults.push(name + ': ' + f);
  check(true, name + ' measured' + (found.length ? ': ' + found.length + ' outside' : ''));
}

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The login form shows only when sent on from the site's entry page.
  const login = await (await context.request.get(base + '/login.asp?UrlFrom=default')).text();
  const newRegister = sizeIn(login, /window\.open\("NewRegister\.asp",\s*"",\s*"Width=(\d+),Height=(\d+)/i,
                             'the login page');
  await signInAsSa(page);
  await menuOf(page);

  // In the work area, as the lists and the menu open them.
  for (const [name, address] of [
    ['PeopleInfor.asp (new)', '/PeopleInfor.asp?AddOrEdit=add'],
    ['PeopleInfor.asp (edit)', '/PeopleInfor.asp?AddOrEdit=edit&UserName=wangfang'],
    ['PeopleRegisterInfor.asp', '/PeopleRegisterInfor.asp?AddOrEdit=edit&UserName=huangmin'],
    ['Usr_NewRow.asp (customer)', '/Usr_NewRow.asp?addoreditinfo=add&UserName=&TableType=C'],
  ]) {
    await page.frame({ name: 'detail' }).goto(base + address, { waitUntil: 'load' });
    await fits(name, page.frame({ name: 'detail' }));
  }

  // The settings window, at the size of the tools' OpenWindows, on its tab 个人信息.
  const tools = await (await context.request.get(base + '/Toolsmain.asp')).text();
  check(tools.includes("OpenWindows('SA_MySysConfig.asp')"), 'the tools open the settings window');
  const settings = await context.newPage();
  await settings.setViewportSize(sizeIn(tools, /function OpenWindows[\s\S]*?width=(\d+),height=(\d+)/, 'OpenWindows'));
  await settings.goto(base + '/SA_MySysConfig.asp', { waitUntil: 'load' });
  const own = await frameOf(settings, /\/MyInfor\.asp$/i);
  await settings.click('td:has-text("个人信息")');
  check(await own.frameElement().then((e) => e.isVisible()), 'the tab 个人信息 shows the own information');
  await fits('MyInfor.asp', own);

  // A visitor's windows: the self-registration pop-up and the portal's registration.
  const visitor = await browser.newContext({ viewport: newRegister });
  const form = await visitor.newPage();
  form.on('pageerror', (e) => errors.push(e.message));
  await form.goto(base + '/NewRegister.asp', { waitUntil: 'load' });
  await fits('NewRegister.asp', form.mainFrame());
  await form.setViewportSize({ width: 1366, height: 800 });
  await form.goto(base + '/HomeNewCustomer.asp?addoreditinfo=add', { waitUntil: 'load' });
  await fits('HomeNewCustomer.asp', form.mainFrame());

  check(faults.length === 0, 'every password row and button lies inside its window:\n  ' + faults.join('\n  '));
  check(errors.length === 0, 'no script error: ' + errors.join(' | '));
} finally {
  await browser.close();
}
