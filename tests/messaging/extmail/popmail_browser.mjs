// Drives headless Chromium through the receive wait page: its refresh
// leads through the receiving page to the inbox, and while it is shown the
// bar's blocks slide and the text blinks. The animation is watched on the
// browser's installed clock, each look one step of virtual time.
// Usage: node popmail_browser.mjs <base url> <sa password>
import { base, check, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await signInAsSa(page);

  const popmail = page.waitForResponse((r) => /\/OutEmail\/PopMail\.asp$/.test(r.url()));
  await page.goto(base + '/OutEmail/load.asp');
  check((await popmail).status() === 302, 'the wait page asks for the receiving page at once');
  await page.waitForURL(/\/messagelist\.asp$/);
  check(true, 'the answer of the receiving page leads to the inbox');

  // The same document without its refresh, to watch it for a while.
  const doc = (await (await page.request.get(base + '/OutEmail/load.asp')).text()).replace(/<meta[^>]*>/, '');
  await page.route(/\/OutEmail\/still\.html$/, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: doc }));
  // Paused, the page's timers run only when the test moves the clock.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60000);
  await page.goto(base + '/OutEmail/still.html');
  const state = () => page.evaluate(() => {
    const p = document.getElementById('pimg');
    const blocks = [...p.querySelectorAll('input')].map((b) => getComputedStyle(b).backgroundColor);
    return { left: p.offsetLeft, blocks, colour: document.getElementById('abc').style.color };
  });
  const first = await state();
  check(first.blocks.length === 8, 'the bar holds eight blocks (' + first.blocks.length + ')');
  check(first.blocks[7] === 'rgb(41, 99, 248)', 'the lightest block leads to the right (' + first.blocks[7] + ')');
  await page.clock.runFor(100);
  const later = await state();
  check(later.left > first.left, 'the blocks slide right (' + first.left + ' then ' + later.left + ')');
  const colours = new Set();
  for (let i = 0; i < 6; ++i) {
    colours.add((await state()).colour);
    await page.clock.runFor(200);
  }
  check(colours.has('red') && colours.has('blue') && colours.size === 2, 'the text blinks red and blue');
  let turned = false;
  for (let i = 0; i < 40 && !turned; ++i) {
    const s = await state();
    turned = s.blocks[0] === 'rgb(41, 99, 248)';  // rs(): lightest first, on the way left
    await page.clock.runFor(100);
  }
  check(turned, 'past the right edge the strip turns with its colours reversed');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
