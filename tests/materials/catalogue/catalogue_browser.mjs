// Drives headless Chromium through the material catalogue: the add pop-up
// with its class lists narrowed in the browser, its checks in order and the
// list reloaded after the save; then the material picker opened from a
// five-line form, which fills the chosen line only and closes.
// Usage: node catalogue_browser.mjs <base> <password>
import { base, check, clickToClose, launchBrowser } from '../../e2e/browser.mjs';
import { pickMaterial, signedInPage } from '../materials_browser.mjs';

const browser = await launchBrowser();
try {
  const { page, errors, alerts, watch } = await signedInPage(browser);

  await page.goto(base + '/material/Material.asp');
  check((await page.content()).includes('第 1 / 1 页'), 'the sample materials fill one page');
  const [add] = await Promise.all([page.waitForEvent('popup'), page.click('#BtnClear')]);
  watch(add);
  await add.waitForLoadState();
  await add.selectOption('select[name=reqlevel1]', '02');
  const seconds = await add.locator('select[name=reqlevel2] option').evaluateAll((o) => o.map((x) => x.value));
  check(JSON.stringify(seconds) === JSON.stringify(['', '0201', '0202']),
    'the second classes follow the first class: ' + seconds);
  await add.selectOption('select[name=reqlevel1]', '');
  // Each refused save answers with its message box.
  const refusal = async () => {
    const [d] = await Promise.all([add.waitForEvent('dialog'), add.click('#submit1')]);
    return d.message();
  };
  check(await refusal() === '物资大类不能为空', 'first the first class');
  await add.selectOption('select[name=reqlevel1]', '02');
  check(await refusal() === '物资小类不能为空', 'then the second class');
  await add.selectOption('select[name=reqlevel2]', '0202');
  check(await refusal() === '名称不能为空', 'then the name');
  await add.fill('input[name=CSName]', '移动硬盘');
  await add.fill('input[name=MaxNumber]', 'abc');
  check(await refusal() === '最高储量必须是数字', 'then the highest stock');
  await add.fill('input[name=MaxNumber]', '20');
  await add.fill('input[name=MiniNumber]', 'x');
  check(await refusal() === '最底储量必须是数字', 'then the lowest stock');
  await add.fill('input[name=MiniNumber]', '2.5');
  alerts.length = 0;
  // The answer closes the pop-up, maybe before the click has returned, and
  // reloads the list.
  const listed = page.waitForEvent('load');
  await clickToClose(add, add, '#submit1');
  await listed;
  check(alerts.includes('添加物资成功'), 'the save says so and closes');
  await page.waitForSelector('text=移动硬盘');
  const reloaded = await page.content();
  check(reloaded.includes('0202002') && reloaded.includes('第 1 / 2 页'),
    'the list reloads with the new material under its code');

  // A five-line form of this site opens the picker for line 3.
  await page.evaluate(() => {
    let lines = '';
    for (let n = 1; n <= 5; n++) {
      for (const f of ['CS_Number', 'materialName', 'standard', 'size', 'JLUnit', 'JGUnit', 'CostPrice', 'CostMoney'])
        lines += `<input name="${f}${n}" value="keep${n}">`;
      lines += `<input name="Number${n}" value="${n}">`;
    }
    document.body.innerHTML = `<form name="form1">${lines}</form>`;
    window.openWin = (url) => {
      const w = window.open(url, 'newWin', 'width=500,height=250');
      w.creator = self;
      w.focus();
    };
  });
  const open = (line) => () => page.evaluate((l) => window.openWin('SearchMaterial.asp?i=' + l), line);
  await pickMaterial(page, watch, open('3'), 0);
  const values = await page.evaluate(() => {
    const f = document.forms.form1, out = {};
    for (const e of f.elements) out[e.name] = e.value;
    return out;
  });
  check(values.CS_Number3 === '0101001' && values.materialName3 === '复印纸' && values.standard3 === 'A4' &&
        values.size3 === '70g' && values.JLUnit3 === '箱' && values.JGUnit3 === '元',
    'line 3 takes the material: ' + JSON.stringify(values));
  // The sample's checked stock-in of 复印纸: 50 at 1,250.00.
  check(values.CostPrice3 === '25' && values.CostMoney3 === '75', 'the cost price of the balance, times the quantity');
  check([1, 2, 4, 5].every((n) => values['CS_Number' + n] === 'keep' + n && values['CostMoney' + n] === 'keep' + n),
    'the other lines keep their values');

  await pickMaterial(page, watch, open('7'), 1);
  const after = await page.evaluate(() => document.forms.form1.CS_Number3.value + '|' + document.forms.form1.CS_Number1.value);
  check(after === '0101001|keep1', 'line 7 writes nothing and the picker closes');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
