// Drives headless Chromium through the approval set-up: an application type
// and a process set through their forms and client checks, then a node whose
// approver positions and entry condition come from the two dialogs of the
// node form, and the chart's delete script.
// Usage: node approval_browser.mjs <base> <password>
import { base, check, frameOf, launchBrowser, loadsAgain, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const alerts = [];
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  const lastAlert = () => alerts[alerts.length - 1] || '';
  await signInAsSa(page);

  // An application type, added in place.
  await page.goto(base + '/sysadmin/OA_ApplyType.asp');
  await page.click('input[name=submit][value=增加]');
  check(lastAlert() === '申请名称不能为空！', 'a type needs a name');
  await page.fill('#TypeNameA', '请假');
  // The list answers the post at its own address.
  await loadsAgain(page, () => page.click('input[name=submit][value=增加]'));
  check((await page.content()).includes('<td>请假</td>'), 'the new type is listed');

  // A process set for it; the form's checks run before the post.
  await page.goto(base + '/sysadmin/OA_ChkProcess.asp?AddOrEdit=add');
  await page.click('input[name=btnOK]');
  check(lastAlert() === '请填写流程名称', 'a set needs a name');
  await page.fill('input[name=ProcessName]', '请假 流程');
  await page.click('input[name=btnOK]');
  check(lastAlert() === '流程名称不能包含空格', 'a set name holds no blank');
  await page.fill('input[name=ProcessName]', '请假流程');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  check((await page.content()).includes('新建审批流程成功'), 'the set is stored');

  // The list leads to the chart, whose add button opens the node form (the
  // sample's own set stands in the list beside the new one).
  await page.goto(base + '/sysadmin/OA_ChkProSet.asp');
  const setRow = page.locator('tr', { has: page.locator('td', { hasText: /^[\s\u00a0]*请假流程[\s\u00a0]*$/ }) }).last();
  await Promise.all([page.waitForURL(/OA_ProcessNodesDis\.asp\?OAID=\d+$/),
    setRow.locator('input[value=定义流程]').click()]);
  const oaid = new URL(page.url()).searchParams.get('OAID');
  const chartAddress = new RegExp('OA_ProcessNodesDis\\.asp\\?OAID=' + oaid + '$');
  check((await page.content()).includes('审批流程没有定义'), 'a new set has no nodes');
  await Promise.all([page.waitForURL(new RegExp('OA_ProcessNode\\.asp\\?OAID=' + oaid + '$')), page.click('#bZJ')]);
  await page.click('input[name=bBC]');
  check(lastAlert() === '请输入审批点名称！', 'a node needs a name');
  await page.fill('input[name=NodeName]', '  部门审批 ');
  await page.click('input[name=bBC]');
  check(lastAlert() === '请选择审批者职位！', 'a node needs an approver position');

  // The position chooser: two positions chosen in turn come back in that order.
  await page.click('a:has-text("定义") >> nth=1');
  const duty = await frameOf(page, /OA_NodeDuty\.asp/);
  await duty.click('#btnSave');
  check(lastAlert() === '请选择职位！', 'saving nothing is refused');
  const options = await duty.$$eval('#SourcePosition option', (os) => os.map((o) => [o.value, o.text]));
  check(options.length >= 2, 'every position is offered (' + options.length + ')');
  await duty.selectOption('#SourcePosition', options[1][0]);
  await duty.click('#bSone');
  await duty.selectOption('#SourcePosition', options[0][0]);
  await duty.dblclick('#SourcePosition option >> nth=0');
  check(await duty.locator('#TargetPosition option').count() === 2, 'both positions are chosen');
  await duty.click('#btnSave');
  await page.waitForFunction(() => document.frmNode.AuthorDuty.value !== '');
  const ids = options.map((o) => o[0].split('#')[0]);
  const chosen = await page.evaluate(() => [document.frmNode.AuthorDuty.value, document.frmNode.AuthorDutyDis.value]);
  check(chosen[0] === '*' + ids[1] + '*' + ids[0] + '*', 'the position list keeps the order of choice (' + chosen[0] + ')');
  check(chosen[1] === options[1][1] + '、' + options[0][1], 'the labels are joined (' + chosen[1] + ')');

  // The condition builder refuses a list that does not parse.
  await page.click('a:has-text("定义") >> nth=0');
  let cond = await frameOf(page, /OA_NodeEnterCondition\.asp/);
  await cond.selectOption('#ConditionPosition', { index: 1 });
  await cond.click('#bAddCondition');
  await cond.click('#bAnd');
  await cond.click('#btnSave');
  check(lastAlert() === '输入条件不合法，请检查括号及关系符号是否正确匹配', 'a connector last is refused');
  await cond.selectOption('#ConditionType', 'department');
  check(await cond.isVisible('#ConditionDepartment') && !(await cond.isVisible('#ConditionPosition')),
        'a department term offers the departments');
  await cond.selectOption('#ConditionIS', '<>');
  await cond.selectOption('#ConditionDepartment', 'all');
  await cond.click('#bAddCondition');
  const items = await cond.$$eval('#ConditionList option', (os) => os.map((o) => [o.value, o.text]));
  check(items.length === 3 && items[2][0] === 'department<>0' && items[2][1] === '申请者部门 不是 所有部门',
        'all departments compare with 0 whatever the operator (' + items[2] + ')');
  await cond.click('#btnSave');
  await page.waitForFunction(() => document.frmNode.EnterCondition.value !== '');
  const condition = await page.evaluate(() => [document.frmNode.EnterCondition.value, document.frmNode.EnterConditionDis.value]);
  check(condition[0] === ' ' + items[0][0] + '  and  department<>0 ', 'the machine form (' + condition[0] + ')');
  check(condition[1].split('\n').length === 3 || condition[1].split('\r').length === 3, 'one item a line');

  // Saved empty, the builder clears the condition.
  await page.click('a:has-text("定义") >> nth=0');
  cond = await frameOf(page, /OA_NodeEnterCondition\.asp/);
  await cond.click('#btnSave');
  await page.waitForFunction(() => document.frmNode.EnterCondition.value === '');

  await Promise.all([page.waitForURL(chartAddress), page.click('input[name=bBC]')]);
  const chart = await page.content();
  check(chart.includes('部门审批') && chart.includes('name="checkdel" value="1"'), 'the chart draws the node');

  // The chart's delete: nothing ticked is refused, a ticked node goes.
  await page.click('#bSC');
  check(lastAlert() === '请选择需要删除的流程节点！', 'a delete needs a ticked node');
  await page.check('input[name=checkdel]');
  await loadsAgain(page, () => page.click('#bSC'));
  await page.waitForURL(chartAddress);
  check((await page.content()).includes('审批流程没有定义'), 'the ticked node is deleted');

  // The set's delete: the confirm page posts to the wait page, which posts on.
  await page.goto(base + '/sysadmin/OA_ChkProSet.asp');
  await Promise.all([page.waitForURL(/OA_ChkProcessDelAlert\.asp/), setRow.locator('img[alt=删除]').click()]);
  check((await page.content()).includes('您确信要删除审批流程：请假流程吗？'), 'the confirm page names the set');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[value=删除]')]);
  check((await page.content()).includes('审批流程删除成功！'), 'the set is deleted through the wait page');

  // The type's delete asks, then posts.
  await page.goto(base + '/sysadmin/OA_ApplyType.asp');
  const typeRow = page.locator('tr', { has: page.locator('td', { hasText: /^请假$/ }) }).last();
  await loadsAgain(page, () => typeRow.locator('img[title=删除]').click());
  await page.waitForFunction(() => !document.body.innerHTML.includes('<td>请假</td>'));
  check(alerts.some((a) => a.startsWith('删除该条记录同时删除以下信息：')), 'the type delete asks first');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
