'use strict';
// The classroom's figures in the page, each beside its yardstick from the same run:
// - a save made durable: from the program's last write of a save (it syncs its folder) to
//   the browser reporting the folder on disk, beside a bare strict IndexedDB write of a
//   few bytes in the same page, the browser's own floor;
// - dendra's start-up to the version screen from the offline copy with no network, beside
//   the first load of the same profile over the network.
// Each round is a fresh profile; the ratio per round, then their median and spread.
//
//   node classroom_bench.js --site DIR [--rounds N]
// (scripts/bench --web runs it after the page's figures.)

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { serveSite, launchChromium, openContext, waitIdle, commandOption, untilTrue } =
  require('../../tests/e2e/web/page_support.js');

const site = commandOption('classroom_bench.js', 'site', { isPath: true });
const rounds = Number(commandOption('classroom_bench.js', 'rounds', { fallback: '5' }));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(2)} to ${Math.max(...values).toFixed(2)}`;

async function untilVersion(page) {
  await page.waitForFunction(() => window.screenText && window.screenText().join('\n').includes('Version 1.0'),
                             null, { timeout: 60000 });
}

// Milliseconds of a strict write of a few bytes to a database of its own, `count` times.
function bareWrites(page, count) {
  return page.evaluate(async (n) => {
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open('bench-yardstick', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('bytes');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const times = [];
    for (let i = 0; i < n; ++i) {
      const started = performance.now();
      const transaction = database.transaction('bytes', 'readwrite', { durability: 'strict' });
      transaction.objectStore('bytes').put(new Uint8Array(32), 'k');
      await new Promise((resolve, reject) => { transaction.oncomplete = resolve; transaction.onerror = reject; });
      times.push(performance.now() - started);
    }
    return times;
  }, count);
}

async function main() {
  const { serving, origin } = await serveSite(site);
  const browser = await launchChromium();
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  try {
    const durableRatios = [];
    const durableMs = [];
    const bareMs = [];
    for (let round = 0; round < rounds; ++round) {
      const { context, page } = await openContext(browser);
      await page.goto(`${origin}dendra.html?pace=1000`);
      await untilVersion(page);
      await page.focus('#screen');
      // Ten training runs, each saved by its key: two syncs of the folder a save.
      await page.keyboard.press('a');
      for (let run = 0; run < 10; ++run) {
        await waitIdle(page);
        await page.keyboard.press('2');
        await page.waitForTimeout(100);
        await page.keyboard.press('a');
      }
      await waitIdle(page);
      const saves = await page.evaluate(() => window.storageTimings.slice());
      const bare = await bareWrites(page, 20);
      await context.close();
      durableMs.push(median(saves));
      bareMs.push(median(bare));
      durableRatios.push(median(saves) / median(bare));
    }

    const startRatios = [];
    const firstMs = [];
    const cachedMs = [];
    for (let round = 0; round < rounds; ++round) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-profile-'));
      const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', args });
      try {
        const page = await context.newPage();
        let started = performance.now();
        await page.goto(`${origin}dendra.html`);
        await untilVersion(page);
        const first = performance.now() - started;
        // The offline copy whole and in charge of the page.
        await untilTrue(page, async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return Boolean(registration && registration.active && registration.active.state === 'activated' &&
                         navigator.serviceWorker.controller && (await caches.match('dendra.wasm')));
        });
        await context.setOffline(true);
        started = performance.now();
        await page.goto(`${origin}dendra.html?dir=offline`);
        await untilVersion(page);
        const cached = performance.now() - started;
        firstMs.push(first);
        cachedMs.push(cached);
        startRatios.push(cached / first);
      } finally {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }

    console.log(`save made durable in the browser's storage: median ${median(durableMs).toFixed(2)} ms a sync, ` +
                `beside a bare strict write of ${median(bareMs).toFixed(2)} ms: ratio median ` +
                `${median(durableRatios).toFixed(2)} (rounds ${spread(durableRatios)})`);
    console.log(`dendra's start from the offline copy: median ${median(cachedMs).toFixed(0)} ms, beside a first load ` +
                `of ${median(firstMs).toFixed(0)} ms: ratio median ${median(startRatios).toFixed(2)} ` +
                `(rounds ${spread(startRatios)})`);
  } finally {
    await browser.close();
    serving.kill();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
