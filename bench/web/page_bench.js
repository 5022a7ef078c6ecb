'use strict';
// The page's figures, each beside its yardstick from the same run:
// - a whole training run (the standard weights to the cycle limit, no pace) in the page,
//   beside the same run of the native libraries: the ratio per round, median and spread;
// - page load to the version screen beside the native start to it, and the bytes sent
//   (each file and its gzip size);
// - the page's main thread while dendra waits for a key, beside a page with no program;
// - main-thread time per drawn frame of a run at 20 patterns a second, beside the frame
//   budget of a 60 Hz display.
//
//   node page_bench.js --site DIR --native PATH [--rounds N] [--training-only]
// (scripts/bench --web runs it with a Release build of both.)

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { serveSite, launchChromium, openContext, waitIdle } = require('../../tests/e2e/web/page_support.js');

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (fallback !== undefined) return fallback;
    throw new Error(`page_bench.js needs --${name}`);
  }
  return process.argv[at + 1];
}
const site = path.resolve(option('site'));
const native = path.resolve(option('native'));
const rounds = Number(option('rounds', '5'));
const trainingOnly = process.argv.includes('--training-only');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(2)} to ${Math.max(...values).toFixed(2)}`;

function nativeRun(keys) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-dendra-'));
  const out = JSON.parse(execFileSync(native, ['dendra', folder, '--', ...keys], { maxBuffer: 1 << 30 }));
  fs.rmSync(folder, { recursive: true, force: true });
  return out;
}

// Milliseconds of the page's main thread (script, layout, paint) so far.
async function mainThreadMs(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
}

async function main() {
  const { serving, origin } = await serveSite(site);
  const browser = await launchChromium();
  try {
    // A training run, from pressing 2 to the wait after its last pattern.
    const keys = ['a', '8', 'a', '2'];
    const trainingRatios = [];
    const trainingTimes = [];
    for (let round = 0; round < rounds; ++round) {
      const run = nativeRun([...keys, 'a']);
      const nativeMs = run.keyTimes[4] - run.keyTimes[3];
      const { context, page } = await openContext(browser);
      await page.goto(`${origin}dendra.html`);
      await page.focus('#screen');
      for (const key of keys) {
        await waitIdle(page);
        await page.keyboard.press(key);
      }
      await waitIdle(page);
      const pageMs = await page.evaluate(() => {
        const host = window.screenHost;
        const pressed = host.keyTimes[host.keyTimes.length - 1];
        return host.waitTimes.find((t) => t > pressed) - pressed;
      });
      await context.close();
      trainingRatios.push(pageMs / nativeMs);
      trainingTimes.push([pageMs, nativeMs]);
    }
    console.log('training run to the cycle limit, page / native');
    trainingTimes.forEach(([p, n], i) => console.log(`  round ${i + 1}: ${p.toFixed(1)} ms / ${n.toFixed(1)} ms = ${trainingRatios[i].toFixed(2)}`));
    console.log(`  median ratio ${median(trainingRatios).toFixed(2)}, spread ${spread(trainingRatios)} (goal: within 2)`);
    if (trainingOnly) return;

    // Load to the version screen.
    const loadRatios = [];
    const loadTimes = [];
    for (let round = 0; round < rounds; ++round) {
      const run = nativeRun(['a']);
      const { context, page } = await openContext(browser);
      await page.goto(`${origin}dendra.html`);
      await waitIdle(page);
      const pageMs = await page.evaluate(() => window.screenHost.waitTimes[0]);
      await context.close();
      loadRatios.push(pageMs / run.keyTimes[0]);
      loadTimes.push([pageMs, run.keyTimes[0]]);
    }
    console.log('page load to the version screen (localhost), page / native start to it');
    loadTimes.forEach(([p, n], i) => console.log(`  round ${i + 1}: ${p.toFixed(1)} ms / ${n.toFixed(2)} ms = ${loadRatios[i].toFixed(0)}`));
    console.log(`  median page load ${median(loadTimes.map(([p]) => p)).toFixed(1)} ms; ratio median ${median(loadRatios).toFixed(0)}, spread ${spread(loadRatios)}`);
    console.log('bytes sent for dendra (file, bytes, gzip)');
    let total = 0;
    let totalGzip = 0;
    for (const name of ['dendra.html', 'page.css', 'screen.js', 'dendra.js', 'dendra.wasm']) {
      const bytes = fs.readFileSync(path.join(site, name));
      const gzip = zlib.gzipSync(bytes, { level: 9 }).length;
      total += bytes.length;
      totalGzip += gzip;
      console.log(`  ${name.padEnd(12)} ${String(bytes.length).padStart(8)} ${String(gzip).padStart(8)}`);
    }
    console.log(`  ${'all'.padEnd(12)} ${String(total).padStart(8)} ${String(totalGzip).padStart(8)}`);
    console.log('  kemtab adds: ' + ['kemtab.html', 'kemtab.js', 'kemtab.wasm', 'element.dat', 'kemtab.bsv'].map((name) => {
      const bytes = fs.readFileSync(path.join(site, name));
      return `${name} ${bytes.length} (${zlib.gzipSync(bytes, { level: 9 }).length})`;
    }).join(', '));

    // The main thread while the program waits, beside a page without a program.
    const idleFractions = [];
    for (const [name, url] of [['dendra waiting at its main menu', 'dendra.html'], ['help page, no program', 'help.html']]) {
      const { context, page } = await openContext(browser);
      const session = await context.newCDPSession(page);
      await session.send('Performance.enable');
      await page.goto(`${origin}${url}`);
      if (url === 'dendra.html') {
        await page.focus('#screen');
        await waitIdle(page);
        await page.keyboard.press('a');
        await waitIdle(page);
      }
      await page.waitForTimeout(500);
      const before = await mainThreadMs(session);
      await page.waitForTimeout(3000);
      const fraction = (await mainThreadMs(session) - before) / 3000;
      idleFractions.push(fraction);
      console.log(`main thread while idle, ${name}: ${(fraction * 100).toFixed(3)} % of the time`);
      await context.close();
    }

    // A paced run: main-thread time per drawn frame.
    {
      const { context, page } = await openContext(browser);
      const session = await context.newCDPSession(page);
      await session.send('Performance.enable');
      await page.goto(`${origin}dendra.html?pace=20`);
      await page.focus('#screen');
      for (const key of ['a', '8', 'a', '2']) {
        await waitIdle(page);
        await page.keyboard.press(key);
      }
      await page.waitForTimeout(500);
      const before = await mainThreadMs(session);
      const framesBefore = await page.evaluate(() => window.screenHost.framesDrawn);
      await page.waitForTimeout(4000);
      const used = await mainThreadMs(session) - before;
      const frames = await page.evaluate(() => window.screenHost.framesDrawn) - framesBefore;
      await context.close();
      const perFrame = used / Math.max(frames, 1);
      console.log(`paced run (20 patterns a second): ${frames} frames in 4 s, ${perFrame.toFixed(3)} ms of main thread each; ` +
                  `ratio to the 16.7 ms frame budget ${(perFrame / (1000 / 60)).toFixed(3)}`);
    }
  } finally {
    await browser.close();
    serving.kill();
  }
}

main().catch((error) => { console.error(error); process.exit(1); });
