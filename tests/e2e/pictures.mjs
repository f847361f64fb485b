// Drives headless Chromium over the pictures rich texts show, in the
// sample organisation: a work plan (the sample's plan 3, which the office
// staff read) and an official document with a picture show it to their
// readers and to no one else; a body template's
// picture shows to a second staff member while he drafts from it and in
// the document he saves; an article's picture shows to a visitor on the
// public information page; a customer's request shows his picture to him
// on the portal, and to no other customer; of two pictures put into a mail
// through the editor's button, the one taken out of the text again opens
// to the recipient no more.
// Usage: node pictures.mjs <base url> <sa password>; the sample's password
// comes from LUMORA_SAMPLE_PASSWORD.
import { base, check, frameOf, launchBrowser, menuOf, password, signInAs } from './browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const gif = Buffer.from('R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=', 'base64');
const stamp = Date.now().toString(36);

// A signed-in staff browser of its own at 1366 x 768.
async function staff(browser, user, pw = samplePassword) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  page.on('pageerror', (e) => errors.push(user + ': ' + e.message));
  page.on('dialog', (d) => d.accept().catch(() => {}));
  await signInAs(page, user, pw);
  await menuOf(page);  // the menu marks plan and folder maintainers
  return { context, page };
}

// Stores a picture through the editor's receiver of the folder, as the
// picture dialog posts it, and gives its stored name.
async function upload(context, receiver = '/upfile.asp') {
  const r = await context.request.post(base + receiver, {
    multipart: { file1: { name: 'dot.gif', mimeType: 'image/gif', buffer: gif } },
  });
  const name = /ContentPicture\.value \+= "\*([^"]+)"/.exec(await r.text());
  check(name !== null, 'the receiver stores the picture (' + receiver + ')');
  return name[1];
}

// Whether the picture of that address has loaded in the frame or page.
async function shows(target, picture) {
  const img = target.locator('img[src$="file/' + picture + '"]').first();
  if (await img.count() === 0) return false;
  await img.evaluate((i) => i.complete || new Promise((done) => { i.onload = i.onerror = done; }));
  return img.evaluate((i) => i.complete && i.naturalWidth > 0);
}

async function fetched(context, picture) {
  return (await context.request.get(base + '/file/' + picture)).status();
}

const errors = [];
const browser = await launchBrowser();
try {
  const sa = await staff(browser, 'sa', password);
  const head = await staff(browser, 'zhangwei');      // 总经理: plan administrator, drafts documents
  const clerk = await staff(browser, 'wangfang');     // 行政专员: drafts documents
  const outsider = await staff(browser, 'xuli');

  // sa adds a picture to the plan through the editor's picture dialog.
  await sa.page.goto(base + '/workplan/CatLog.asp?AddOrEdit=edit&ZQID=3');
  const editor = sa.page.frame('message');
  await editor.waitForLoadState('load');
  await editor.click('body');
  await editor.evaluate(() => document.getSelection().collapseToEnd());
  const [dialog] = await Promise.all([sa.page.waitForEvent('popup'), sa.page.click('img[title=上传图片]')]);
  await dialog.waitForLoadState('load');
  await dialog.setInputFiles('input[name=file1]', { name: 'plan.gif', mimeType: 'image/gif', buffer: gif });
  const closed = dialog.waitForEvent('close');
  await dialog.click('input[name=Submit]', { noWaitAfter: true }).catch(() => {});
  await closed;
  const planPicture = (await sa.page.evaluate(() => document.form1.ContentPicture.value)).substring(1);
  check(await shows(editor, planPicture), 'the writer sees his picture in the editor before the save');
  check(await fetched(head.context, planPicture) === 404, 'no one else sees it before the save');
  await Promise.all([sa.page.waitForURL(/MessageBoxURL\.asp/), sa.page.click('input[name=btnOK]')]);
  await clerk.page.goto(base + '/workplan/OA_ProjectList.asp?CatNumber=0');
  await clerk.page.click('#img3');
  check(await shows(clerk.page.locator('#Status3'), planPicture), 'the plan\'s reader sees its picture');
  check(await fetched(outsider.context, planPicture) === 404, 'a staff member who may not read the plan does not');

  // An official document by zhangwei, which wangfang handles.
  const docPicture = await upload(head.context);
  const number = 'E2E-图-' + stamp;
  await head.page.goto(base + '/OD_Manage.asp');
  const docNumber = head.page.locator('input[name=ODNumber]');
  if ((await docNumber.getAttribute('readonly')) === null) await docNumber.fill(number);
  const typed = await docNumber.inputValue();
  await head.page.fill('input[name=ODSubject]', '带图公文');
  await head.page.evaluate((p) => {
    frames.message.document.body.innerHTML = '<p>正文</p><p><img src="file/' + p + '"></p>';
    document.form1.ContentPicture.value = '*' + p;
  }, docPicture);
  await Promise.all([head.page.waitForURL(/OD_ManageDoNext\.asp/), head.page.click('input[name=btnOK]')]);
  await Promise.all([head.page.waitForURL((u) => /\/OD_ManageSequenceDis\.asp$/.test(u.pathname)),
    head.page.click('input[value="定制公文流程"]')]);
  await head.page.click('a:has-text("插入工作点")');
  await head.page.waitForURL(/OD_ManageSequence\.asp\?CurrentNumber=0&AddOrEdit=add/);
  await head.page.evaluate(() => { document.forms.form1.EmailTo.value = 'wangfang'; });
  await head.page.selectOption('select[name=WorkStag]', { index: 1 });
  await Promise.all([head.page.waitForURL(/MessageBoxURL\.asp/i), head.page.click('input[name=btnOK]')]);
  await clerk.page.goto(base + '/OD_ManageDis.asp?ODNumber=' + encodeURIComponent(typed));
  check(await shows(clerk.page, docPicture), 'the document\'s handler sees its picture');
  check(await fetched(outsider.context, docPicture) === 404, 'a staff member who may not see the document does not');

  // A body template by sa; wangfang drafts from it.
  const templatePicture = await upload(sa.context);
  const template = '模板 ' + stamp;
  const saved = await sa.context.request.post(base + '/OD_GongWenModelDo.asp', {
    multipart: { AddOrEdit: 'add', Title: template, content: '<p>模板正文</p><p><img src="file/' + templatePicture + '"></p>',
      ContentPicture: '*' + templatePicture },
  });
  check(saved.ok(), 'the template is saved');
  await clerk.page.goto(base + '/OD_Manage.asp');
  await clerk.page.frame('message').waitForLoadState('load');
  await clerk.page.selectOption('select[name=gongwenModel]', { label: template });
  await clerk.page.waitForFunction((p) => frames.message.document.body.innerHTML.includes(p), templatePicture);
  check(await shows(clerk.page.frame('message'), templatePicture), 'the template\'s picture shows while she drafts from it');
  const clerkNumber = clerk.page.locator('input[name=ODNumber]');
  if ((await clerkNumber.getAttribute('readonly')) === null) await clerkNumber.fill('E2E-模板-' + stamp);
  const clerkTyped = await clerkNumber.inputValue();
  await clerk.page.fill('input[name=ODSubject]', '按模板起草');
  await Promise.all([clerk.page.waitForURL(/OD_ManageDoNext\.asp/), clerk.page.click('input[name=btnOK]')]);
  await clerk.page.goto(base + '/OD_ManageDis.asp?ODNumber=' + encodeURIComponent(clerkTyped));
  check(await shows(clerk.page, templatePicture), 'and in the document she saved');
  check(await fetched(outsider.context, templatePicture) === 404, 'a staff member it is not offered to does not see it');

  // An article by sa, read by a visitor on the public information page.
  const articlePicture = await upload(sa.context, '/information/upfile.asp');
  const added = await sa.context.request.post(base + '/information/OA_InforDo.asp', {
    multipart: { AddOrEdit: 'add', ArticleID: '', ClassID: '1', SubClassID: '1', Title: '图片资讯' + stamp,
      content: '<p>资讯</p><p><img src="../file/' + articlePicture + '"></p>', writefrom: '本部',
      LogTimeYear: '2026', LogTimeMonth: '01', LogTimeDay: '05', ContentPicture: '*' + articlePicture },
  });
  check(added.ok(), 'the article is saved');
  const visitor = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const reader = await visitor.newPage();
  reader.on('pageerror', (e) => errors.push('visitor: ' + e.message));
  await reader.goto(base + '/InforForWeb/ru_query.asp?action=title&keyword=' + encodeURIComponent('图片资讯' + stamp));
  const found = await reader.locator('a[href*="list.asp?id="]').first().getAttribute('href');
  await reader.goto(base + '/InforForWeb/list.asp?id=' + /id=(\d+)/.exec(found)[1]);
  check(await shows(reader, articlePicture), 'a visitor sees the article\'s picture on the public page');

  // A customer's request on the portal.
  const portal = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const customer = await portal.newPage();
  customer.setDefaultTimeout(15000);
  customer.on('pageerror', (e) => errors.push('kehu01: ' + e.message));
  customer.on('dialog', (d) => d.accept().catch(() => {}));
  await customer.goto(base + '/customerhome/systemfile/login.asp');
  await customer.fill('input[name=username]', 'kehu01');
  await customer.fill('input[name=password]', samplePassword);
  await Promise.all([customer.waitForURL(/MessageBoxURL\.asp/), customer.click('#image1')]);
  const requestPicture = await upload(portal, '/HelpDesk/upfile.asp');
  await customer.goto(base + '/HelpDesk/HomeQA_Manage.asp');
  const request = await customer.inputValue('input[name=QANumber]');
  await customer.selectOption('#ReqTypeID', { label: '|--打印机' });
  await customer.fill('input[name=ODSubject]', '带图请求');
  await customer.waitForFunction(() => frames.message && frames.message.document.designMode === 'on');
  await customer.evaluate((p) => {
    frames.message.document.body.innerHTML = '<p>卡纸</p><p><img src="../file/' + p + '"></p>';
    document.form1.ContentPicture.value = '*' + p;
  }, requestPicture);
  await Promise.all([customer.waitForURL(/MessageBoxURL\.asp/), customer.click('input[name=btnOK]')]);
  await customer.goto(base + '/HelpDesk/HomeQA_ManageList.asp');
  const row = customer.locator('tr', { hasText: request }).last();
  await Promise.all([customer.waitForURL(/HomeQA_DisplayOnly\.asp/), row.locator('img[alt=查看]').click()]);
  await customer.locator('#secTable td', { hasText: '请求原稿' }).click();
  const original = await frameOf(customer, /QA_ManageDis\.asp/);
  check(await shows(original, requestPicture), 'the customer sees his request\'s picture on the portal');
  const other = await browser.newContext();
  const second = await other.newPage();
  await second.goto(base + '/customerhome/systemfile/login.asp');
  await second.fill('input[name=username]', 'kehu02');
  await second.fill('input[name=password]', samplePassword);
  await Promise.all([second.waitForURL(/MessageBoxURL\.asp/), second.click('#image1')]);
  check(await fetched(other, requestPicture) === 404, 'another customer does not');

  // sunhao inserts two pictures through the mail editor's own button, takes
  // the first out of the text again and sends the mail to zhaolei: the
  // editor's list still names both, the page shows one.
  const sender = await staff(browser, 'sunhao');
  const recipient = await staff(browser, 'zhaolei');
  await sender.page.goto(base + '/MessageInfor.asp');
  const composer = sender.page.frame('message');
  await composer.waitForLoadState('load');
  const insertPicture = async (name) => {
    await composer.click('body');
    await composer.evaluate(() => document.getSelection().collapseToEnd());
    const [picker] = await Promise.all([sender.page.waitForEvent('popup'), sender.page.click('img[title=上传图片]')]);
    await picker.waitForLoadState('load');
    await picker.setInputFiles('input[name=file1]', { name, mimeType: 'image/gif', buffer: gif });
    const gone = picker.waitForEvent('close');
    await picker.click('input[name=Submit]', { noWaitAfter: true }).catch(() => {});
    await gone;
  };
  await insertPicture('first.gif');
  await insertPicture('second.gif');
  const listed = (await sender.page.evaluate(() => document.form1.ContentPicture.value)).split('*').filter((n) => n);
  check(listed.length === 2, 'the editor lists both pictures (' + listed.join(', ') + ')');
  const [dropped, kept] = listed;
  await composer.waitForFunction((p) => document.querySelector('img[src$="' + p + '"]') !== null, kept);
  await composer.evaluate((p) => document.querySelector('img[src$="' + p + '"]').remove(), dropped);
  await sender.page.evaluate(() => {
    document.form1.EmailTo.value = 'zhaolei';
    document.form1.EmailToDis.value = 'zhaolei';
  });
  await sender.page.fill('input[name=EmailSubject]', '两张图' + stamp);
  await Promise.all([sender.page.waitForURL(/MsgSessionURL\.asp/), sender.page.click('input[value=" 发送 "]')]);
  await recipient.page.goto(base + '/messagelist.asp');
  const letter = recipient.page.locator('a', { hasText: '两张图' + stamp }).first();
  const href = await letter.getAttribute('href');
  const key = /ZQID=(\d+)/.exec(href || '');
  check(key !== null, 'the mail reaches zhaolei\'s inbox');
  await recipient.page.goto(base + '/MessageInfoDis.asp?ZQID=' + key[1]);
  check(await shows(recipient.page, kept), 'the recipient sees the picture the mail shows');
  check(await recipient.page.locator('img[src$="' + dropped + '"]').count() === 0, 'the mail does not show the one taken out');
  check(await fetched(recipient.context, dropped) === 404, 'the one taken out answers the recipient 404');
  check(await fetched(sender.context, dropped) === 200, 'and still opens to its uploader');

  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
