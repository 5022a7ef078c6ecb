'use strict';
// Where the page's training run spends its time: Chromium's sampling profiler over one
// run to the cycle limit (no pace), the functions by their own time, the most first.
// Build the site with --profiling-funcs in the link for the WebAssembly's names.
//
//   node page_profile.js --site DIR [--top N]

const path = require('node:path');
const { serveSite, launchChromium, openContext, waitIdle } = require('../../tests/e2e/web/page_support.js');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (fallback !== undefined) return fallback;
    throw new Error(`page_profile.js needs --${name}`);
  }
  return process.argv[at + 1];
}
const site = path.resolve(option('site'));
const top = Number(option('top', '30'));

async function main() {
  const { serving, origin } = await serveSite(site);
  const browser = await launchChromium();
  try {
    const { context, page } = await openContext(browser);
    const session = await context.newCDPSession(page);
    await page.goto(`${origin}dendra.html`);
    await page.focus('#screen');
    for (const key of ['a', '8', 'a']) {
      await waitIdle(page);
      await page.keyboard.press(key);
    }
    await waitIdle(page);
    // Each turn the run gives the page: how long until the program goes on.
    await page.evaluate(() => {
      const host = window.screenHost;
      const take = host.takeTurn.bind(host);
      host.turnTimes = [];
      host.takeTurn = () => {
        const start = performance.now();
        return take().then(() => { host.turnTimes.push(performance.now() - start); });
      };
    });
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    await session.send('Profiler.start');
    await page.keyboard.press('2');
    await waitIdle(page);
    const { profile } = await session.send('Profiler.stop');
    const turns = await page.evaluate(() => window.screenHost.turnTimes);
    const runMs = await page.evaluate(() => {
      const host = window.screenHost;
      const pressed = host.keyTimes[host.keyTimes.length - 1];
      return host.waitTimes.find((t) => t > pressed) - pressed;
    });
    await context.close();
    console.log(`run ${runMs.toFixed(1)} ms; ${turns.length} turns for the page, ` +
                `${turns.reduce((a, b) => a + b, 0).toFixed(1)} ms in all, the longest ${Math.max(0, ...turns).toFixed(1)} ms`);

    // Own time per function from the samples and the gaps between them.
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const own = new Map();
    let total = 0;
    profile.samples.forEach((id, i) => {
      const delta = profile.timeDeltas[i + 1] ?? 0;
      const frame = byId.get(id).callFrame;
      const name = `${frame.functionName || '(anonymous)'} ${frame.url ? path.basename(frame.url) : ''}`;
      own.set(name, (own.get(name) ?? 0) + delta);
      total += delta;
    });
    console.log(`profiled ${(total / 1000).toFixed(1)} ms`);
    [...own.entries()].sort((a, b) => b[1] - a[1]).slice(0, top).forEach(([name, us]) => {
      console.log(`  ${(us / 1000).toFixed(2).padStart(8)} ms ${(100 * us / total).toFixed(1).padStart(5)} %  ${name}`);
    });
    // The calls between the WebAssembly and the script, by the function that made them.
    const parents = new Map();
    for (const node of profile.nodes) for (const child of node.children ?? []) parents.set(child, node);
    const crossing = new Map();
    profile.samples.forEach((id, i) => {
      const node = byId.get(id);
      if (!/^(wasm-to-js|js-to-wasm)/.test(node.callFrame.functionName)) return;
      const parent = parents.get(id);
      const key = `${node.callFrame.functionName} from ${parent ? parent.callFrame.functionName : '?'}`;
      crossing.set(key, (crossing.get(key) ?? 0) + (profile.timeDeltas[i + 1] ?? 0));
    });
    console.log('crossings by caller');
    [...crossing.entries()].sort((a, b) => b[1] - a[1]).slice(0, 10).forEach(([name, us]) => {
      console.log(`  ${(us / 1000).toFixed(2).padStart(8)} ms  ${name.slice(0, 160)}`);
    });
  } finally {
    await browser.close();
    serving.kill();
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
