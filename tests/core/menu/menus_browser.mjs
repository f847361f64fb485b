// Drives headless Chromium through the main window's menus: sign in as sa,
// see the tree menu, switch to the classic menu and back (each choice is
// remembered when the main window opens again), and open an entry in the
// work area. Usage: node menus_browser.mjs <base url> <sa password>
import { barsAtRest, base, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

async function openMain(page) {
  await page.goto(base + '/main.asp');
  return frameOf(page, /\/MenuMain\.asp$/);
}

const browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  await signInAsSa(page);

  // The tree menu is the default; the tree frame is drawn by the script.
  let host = await frameOf(page, /\/MenuMain\.asp$/);
  check(await host.getAttribute('#b1', 'class') === 'butdown-s', 'a user without a settings row gets the tree menu');
  let tree = await frameOf(page, /\/treemenu\.asp$/);
  const treeFrame = tree.childFrames().find((f) => f.name() === 'treeFrame');
  await treeFrame.locator('text=收件箱').first().waitFor();
  check(await treeFrame.locator('text=我的邮箱').count() === 1, 'the tree shows the mail group open');
  check(await treeFrame.locator('text=系统附件').count() === 1, 'the tree shows the closed groups');

  // A folder opens on a click and shows its entries.
  await treeFrame.locator('a:has-text("车辆管理")').first().click();
  await treeFrame.locator('text=用车申请').first().waitFor();
  check(true, 'clicking a folder opens it');

  // Switch to the classic menu.
  await host.click('#b2');
  const classic = await frameOf(page, /\/Leftmenu\.asp$/);
  await classic.locator('#barlayer0Div').waitFor();
  check(await classic.locator('#barlayer0Div').innerText() === '我的邮箱', 'the classic menu shows its first bar');
  check(await host.getAttribute('#b2', 'class') === 'butdown-s' && await host.getAttribute('#b1', 'class') === 'but-s',
    'the classic button is the pressed one');
  const opened = await classic.evaluate(() => document.getElementById('barlayer3Div').getBoundingClientRect().top);
  await classic.click('#barlayer3Div table');
  await barsAtRest(classic);
  const moved = await classic.evaluate(() => document.getElementById('barlayer3Div').getBoundingClientRect().top);
  check(moved < opened, 'a bar click slides the bars with the layer library');

  // Reopening the main window shows the classic menu: the choice is remembered.
  host = await openMain(page);
  check(await host.getAttribute('#b2', 'class') === 'butdown-s', 'the classic menu is remembered');
  await frameOf(page, /\/Leftmenu\.asp$/);

  // Back to the tree, which is remembered in turn.
  await host.click('#b1');
  await frameOf(page, /\/treemenu\.asp$/);
  host = await openMain(page);
  check(await host.getAttribute('#b1', 'class') === 'butdown-s', 'the tree menu is remembered');

  // An entry opens its page in the work area.
  tree = await frameOf(page, /\/treemenu\.asp$/);
  const frameOfTree = tree.childFrames().find((f) => f.name() === 'treeFrame');
  await frameOfTree.locator('a:has-text("发件箱")').first().waitFor();
  await frameOfTree.locator('a:has-text("发件箱")').last().click();
  const detail = page.frame({ name: 'detail' });
  await detail.waitForURL(/\/ZQ_EmailSendList\.asp$/);
  check(true, 'a tree entry opens its page in the work area');

  check(errors.length === 0, 'no script error in the menus (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
