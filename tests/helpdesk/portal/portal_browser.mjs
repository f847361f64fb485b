// Drives headless Chromium through the customer portal: the sign-in form's
// checks and its refusal box, the registration's client checks in their
// order, a registration and sign-in, a profile edit with a picture that
// shows to its customer, and the reset link from the mail to a new
// password that signs in.
// Usage: node portal_browser.mjs <base> <password>
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { base, becomes, check, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  // An administrator gives the customer table a picture field.
  const admin = await browser.newContext();
  const adminPage = await admin.newPage();
  await signInAsSa(adminPage);
  const field = await adminPage.request.post(base + '/Usr_FieldCreateUpdate.asp', {
    form: { TableType: 'C', CurrentUsrID: '', addoredit: 'add', UsrID: '', zdmc: 'photo', xsmc: '照片',
      DisSize: '30', zdlx: '图片型', plsx: '1', zdcd: '10', zfxqsz: '', bzxqsz: '', LBZSFXS: 'on',
      CXZSFXS: 'on', CXJGXS: 'on', cszly0: '0', xllbz: '', SQLxz: '', ljxone: '', ljxtwo: '',
      tpxwidth: '', tpxheight: '' },
  });
  check(field.ok(), 'the picture field is defined');
  await admin.close();

  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  const login = base + '/customerhome/systemfile/login.asp';

  // The sign-in form's checks, then a refused sign-in and its back button.
  await page.goto(login);
  await page.click('#image1');
  check(alerts.pop() === '请填写用户账号', 'an empty account is asked for');
  await page.fill('input[name=username]', 'a b');
  await page.click('#image1');
  check(alerts.pop().startsWith('用户账号含有非法字符！\n'), 'a blank in the account is refused');
  await page.fill('input[name=username]', 'nobody');
  await page.fill('input[name=password]', 'nothing1');
  await Promise.all([page.waitForURL(/Messageboxreturn\.asp/), page.click('#image1')]);
  check(await page.isVisible('text=对不起,您的帐号或者密码有误'), 'the refusal box says why');
  await Promise.all([page.waitForURL(/login\.asp$/), page.click('input[name=Submit2]')]);
  check(true, 'its button goes back to the form');

  // The registration's checks in their order.
  await page.goto(base + '/HomeNewCustomer.asp?addoreditinfo=add');
  const tryPost = async () => { await page.click('#submit1'); return alerts.pop(); };
  check(await tryPost() === '请填写客户账号', 'the account first');
  await page.fill('#UserName', 'e2e kehu');
  check((await tryPost()).startsWith('客户账号含有非法字符！'), 'then its characters');
  await page.fill('#UserName', 'e2ekehu');
  check(await tryPost() === '请填写客户姓名', 'then the name');
  await page.fill('#TureName', '测试客户');
  check(await tryPost() === '请填写密码', 'then the password');
  await page.fill('#UserPassWord', 'a-b');
  check((await tryPost()).startsWith('密码中含有非法字符！'), 'then its characters');
  await page.fill('#UserPassWord', 'Pw_e2e1');
  await page.fill('#PassWord', 'other');
  check(await tryPost() === '两次输入的密码不一致，请重新输入！', 'then the repeat');
  check(await page.inputValue('#UserPassWord') === '' && await page.inputValue('#PassWord') === '',
    'which empties both password fields');
  await page.fill('#UserPassWord', 'Pw_e2e1');
  await page.fill('#PassWord', 'Pw_e2e1');
  check(await tryPost() === '请填写正确的邮件地址！', 'then the address');
  await page.fill('#EmailAddress', 'e2e@kehu.cn');
  // A stored registration shows its text in the box that leads on to sign-in.
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('#submit1')]);
  check(await page.isVisible('text=恭喜你，注册成功！'), 'the registration is stored');

  // Signed in, the profile takes a picture that shows to its customer.
  await page.goto(login);
  await page.fill('input[name=username]', 'E2EKEHU');
  await page.fill('input[name=password]', 'Pw_e2e1');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('#image1')]);
  await Promise.all([page.waitForURL(/customerhome\/first\.htm$/), page.click('input[name=Submit2]')]);
  check(await page.isVisible('text=修改注册信息'), 'the home page follows the sign-in');
  const dir = mkdtempSync(join(tmpdir(), 'portal-'));
  writeFileSync(join(dir, 'dot.gif'), Buffer.from('R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=', 'base64'));
  await page.goto(base + '/HomeNewCustomer.asp?addoreditinfo=edit');
  check(await page.inputValue('#UserPassWord') === '', 'the stored password is not in the form');
  check(await page.locator('img[alt^=如果您看不到该图片]').count() === 0, 'no picture yet');
  await page.setInputFiles('input[name=zd1]', join(dir, 'dot.gif'));
  await page.fill('#TureName', '测试客户二');
  await Promise.all([page.waitForURL(/MessageBoxNone\.asp/), page.click('#submit1')]);
  check(await page.isVisible('text=成功更新个人资料！'), 'the profile is stored without a new password');
  await page.goto(base + '/HomeNewCustomer.asp?addoreditinfo=edit');
  check(await page.inputValue('#TureName') === '测试客户二', 'the new name is shown');
  const picture = page.locator('img[alt^=如果您看不到该图片]');
  check(await becomes(picture), 'the stored picture is shown');
  await page.waitForFunction(() => document.querySelector('img[alt^=如果您看不到该图片]').complete);
  check(await picture.evaluate((img) => img.naturalWidth) === 1, 'and it loads for its customer');

  // The reset link from the mail sets a password that signs in.
  await page.goto(base + '/customerhome/systemfile/losepassword.asp');
  await page.fill('input[name=username]', 'e2ekehu');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=sb]')]);
  check(await page.isVisible('text=密码发送到邮箱中。'), 'the mail is sent');
  // The page answers only once the sink has taken the mail, and the sink
  // writes it before it says so: the mail is in the folder by now.
  const mailDir = process.env.LUMORA_E2E_MAIL_DIR;
  let token = '';
  for (const f of readdirSync(mailDir)) {
    const raw = readFileSync(join(mailDir, f), 'latin1');
    let text = raw.replace(/=\r\n/g, '').replace(/=([0-9A-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
    for (const block of raw.match(/(?:^[A-Za-z0-9+/=]{16,}\r?\n)+/gm) || [])
      text += Buffer.from(block.replace(/\s/g, ''), 'base64').toString('latin1');
    const m = /ResetPassword\.asp\?token=([A-Za-z0-9]{32})/.exec(text);
    if (m) token = m[1];
  }
  check(token !== '', 'the mail holds the link');
  await page.goto(base + '/customerhome/systemfile/ResetPassword.asp?token=' + token);
  // The form posts to its address without the token: another address.
  await Promise.all([page.waitForURL(/ResetPassword\.asp$/), page.click('input[name=Submit2]')]);
  const shown = /您的新密码：([A-Za-z0-9]{8})/.exec(await page.content());
  check(shown !== null, 'its button shows the new password');
  await page.goto(login);
  await page.fill('input[name=username]', 'e2ekehu');
  await page.fill('input[name=password]', shown[1]);
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('#image1')]);
  check(await page.isVisible('text=登录成功！'), 'the new password signs in');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
