// Looks at two screens of the main window at 1366 x 768 as sa on the sample
// organisation: the status bar's 系统信息 strip shows its whole line, and
// the folder and plan staircases behind their wait pages keep their
// vertical heading while every folder action lies inside the window.
// Usage: node screens.mjs <base> <sa password>
import { base, check, frameOf, launchBrowser, signInAsSa } from './browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await signInAsSa(page);

  // The monitor fills the strip once it has counted the pending work (the
  // sample's applicant and the vehicle waiting for dispatch).
  const bottom = await frameOf(page, /\/bottom\.asp$/i);
  await bottom.waitForFunction(() => document.getElementById('information').innerText.includes('需要调度的车辆'));
  const strip = await bottom.evaluate(() => {
    const m = document.getElementById('information');
    const line = parseFloat(getComputedStyle(m).lineHeight) || 1.2 * parseFloat(getComputedStyle(m).fontSize);
    return { height: m.getBoundingClientRect().height, line, bar: innerHeight };
  });
  check(strip.height >= strip.line && strip.height <= strip.bar,
    'the strip is as high as its line and fits the bar (' + JSON.stringify(strip) + ')');

  const staircases = [
    ['/CatlogListWait.asp', '/catloglist.asp', /^\s*[NMDR]\s*$/],
    ['/workplan/CatlogListWait.asp', '/workplan/catloglist.asp', /^\s*(新建子计划|修改|删除|权限管理)\s*$/],
  ];
  for (const [wait, target, actions] of staircases) {
    const detail = page.frame({ name: 'detail' });
    const staircase = detail.waitForURL((u) => u.pathname.toLowerCase() === target);
    await detail.goto(base + wait);
    await staircase;
    await detail.waitForLoadState('load');
    const shown = await detail.evaluate((pattern) => {
      const re = new RegExp(pattern);
      const width = document.documentElement.clientWidth;
      const outside = [];
      let count = 0;
      for (const a of document.querySelectorAll('a')) {
        if (!re.test(a.textContent)) continue;
        ++count;
        const range = document.createRange();
        range.selectNodeContents(a);
        for (const r of range.getClientRects())
          if (r.left < 0 || r.right > width - 4) outside.push(a.textContent.trim() + ' ' + Math.round(r.left) + '-' + Math.round(r.right));
      }
      // The heading cell stands one character a line, read top to bottom.
      const heading = document.querySelector('td.DepartListCell a').getBoundingClientRect();
      return { count, outside, width, tall: heading.height > 4 * heading.width };
    }, actions.source);
    check(shown.count >= 4, wait + ' shows the folders\' actions (' + shown.count + ')');
    check(shown.outside.length === 0, 'each lies inside the window of ' + shown.width + ': ' + shown.outside.join(', '));
    check(shown.tall, 'the heading stands upright beside them');
  }
  check(errors.length === 0, 'no script error: ' + errors.join(' | '));
} finally {
  await browser.close();
}
