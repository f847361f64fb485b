// Where the site's picker (picker.js) shows a page, on small pages of its
// own served beside the site: a dialog over the page that asks when it
// fits there; over the page whose dialog or frame that page is shown in
// when it does not; a window of its own when it fits nowhere; and, with
// pop-ups blocked, a box that scrolls. Each time all of it can be clicked,
// the address is read from the page that asked, and the value picked comes
// back to it. A dialog that ends takes the dialogs its page opened with it.
// Usage: node picker_places.mjs <base url> <sa password>.
import { base, check, clickToClose, controlsOutOfReach, evaluateWhenReady, frameOf, launchBrowser } from './browser.mjs';

// The pages: a host page that opens the dialog `outer.htm` (or shows it in
// a plain frame), which opens `inner.htm` beside it in its folder; each
// opener writes what comes back into its #got. The picked page's button
// sits at its bottom right corner, where a cut-off dialog loses it.
const page = (body) => '<html><head><script src="/picker.js"></script></head>' +
  '<body style="margin:0">' + body + '</body></html>';
const opener = (size, url) =>
  '<div id="got"></div><input type="button" id="open" value="open" onclick="pickerOpen(\'' + url + '\', {width: ' +
  size.width + ', height: ' + size.height + '}, function (v) { document.getElementById(\'got\').textContent = String(v); })">';
const picked = (value, w, h) =>
  '<div style="position:relative;width:' + w + 'px;height:' + h + 'px">' +
  '<input type="button" id="pick" value="pick" style="position:absolute;right:2px;bottom:2px"' +
  ' onclick="pickerClose(\'' + value + '\')"></div>';
const fixtures = (inner) => ({
  '/fixture/host.htm': page(opener({ width: 310, height: 200 }, 'sub/outer.htm')),
  '/fixture/framed.htm': page('<iframe src="sub/outer.htm" style="width:310px;height:200px;border:0"></iframe>'),
  '/fixture/sub/outer.htm': page(opener(inner, 'inner.htm') + picked('outer', 300, 150)),
  '/fixture/sub/inner.htm': page(picked('inner ' + inner.width + 'x' + inner.height, inner.width - 4, inner.height - 4)),
  '/fixture/inner.htm': page('the address was read from the wrong page'),
});

const cases = [
  // name, host page, inner size, pop-ups blocked, where the inner picker shows
  { name: 'fits the dialog', host: 'host.htm', inner: { width: 200, height: 100 }, shows: 'in the dialog' },
  { name: 'fits the page under the dialog', host: 'host.htm', inner: { width: 240, height: 280 }, shows: 'over the host' },
  { name: 'fits the page under a plain frame', host: 'framed.htm', inner: { width: 240, height: 280 }, shows: 'over the host' },
  { name: 'fits no page', host: 'host.htm', inner: { width: 700, height: 500 }, shows: 'in a window' },
  { name: 'fits no page, pop-ups blocked', host: 'host.htm', inner: { width: 700, height: 500 }, blocked: true,
    shows: 'in the dialog' },
];

const browser = await launchBrowser([], { scrollBars: true });
try {
  for (const c of cases) {
    const context = await browser.newContext({ viewport: { width: 640, height: 400 } });
    const errors = [];
    context.on('page', (p) => p.on('pageerror', (e) => errors.push(e.message)));
    const pages = fixtures(c.inner);
    await context.route(base + '/fixture/**', (route) => {
      const body = pages[new URL(route.request().url()).pathname];
      return body ? route.fulfill({ contentType: 'text/html; charset=utf-8', body }) : route.fulfill({ status: 404 });
    });
    if (c.blocked) await context.addInitScript(() => { window.open = () => null; });
    const host = await context.newPage();
    host.setDefaultTimeout(15000);
    await host.goto(base + '/fixture/' + c.host, { waitUntil: 'load' });
    if (c.host === 'host.htm') await host.click('#open');
    const outer = await frameOf(host, /\/fixture\/sub\/outer\.htm$/);

    const opened = c.shows === 'in a window' ? context.waitForEvent('page') : null;
    await outer.click('#open');
    let inner;
    if (opened) {
      const win = await opened;
      await win.waitForLoadState('load');
      const size = await win.evaluate(() => [innerWidth, innerHeight]);
      check(size.join('x') === c.inner.width + 'x' + c.inner.height, c.name + ': a window at its size (' + size.join('x') + ')');
      inner = win.mainFrame();
    } else {
      inner = await frameOf(host, /\/fixture\/sub\/inner\.htm$/);
      const drawnIn = inner.parentFrame() === outer ? 'in the dialog' : inner.parentFrame() === host.mainFrame() ? 'over the host' : '?';
      check(drawnIn === c.shows, c.name + ': drawn ' + c.shows + ' (' + drawnIn + ')');
    }
    const { value: out } = await evaluateWhenReady(inner, controlsOutOfReach, !opened);
    check(out.length === 0, c.name + ': all of it can be clicked' + (out.length ? ':\n  ' + out.join('\n  ') : ''));
    // The pick ends a window of its own, which may go before the click returns.
    if (opened) await clickToClose(inner.page(), inner, '#pick');
    else await inner.click('#pick');
    await outer.waitForFunction(() => document.getElementById('got').textContent !== '');
    check(await outer.textContent('#got') === 'inner ' + c.inner.width + 'x' + c.inner.height,
          c.name + ': the value comes back to the page that asked');
    check(errors.length === 0, c.name + ': no script error ' + errors.join(' | '));
    await context.close();
  }

  // The outer dialog ends while the one it opened over the host is open:
  // both go, and only the outer one hands back a value.
  {
    const context = await browser.newContext({ viewport: { width: 640, height: 400 } });
    const pages = fixtures({ width: 240, height: 280 });
    await context.route(base + '/fixture/**', (route) =>
      route.fulfill({ contentType: 'text/html; charset=utf-8', body: pages[new URL(route.request().url()).pathname] }));
    const host = await context.newPage();
    await host.goto(base + '/fixture/host.htm', { waitUntil: 'load' });
    await host.click('#open');
    const outer = await frameOf(host, /\/fixture\/sub\/outer\.htm$/);
    await outer.click('#open');
    await frameOf(host, /\/fixture\/sub\/inner\.htm$/);
    // As a page whose own button ends it behind the nested dialog would; its
    // frame goes before the call returns.
    await outer.evaluate(() => pickerClose('outer')).catch((e) => {
      if (!outer.isDetached()) throw e;
    });
    await host.waitForFunction(() => document.getElementById('got').textContent !== '');
    check(await host.textContent('#got') === 'outer', 'the outer dialog hands back its value');
    check(await host.locator('iframe').count() === 0, 'and the dialog it opened goes with it');
    await context.close();
  }
} finally {
  await browser.close();
}
