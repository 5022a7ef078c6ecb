'use strict';
// What the page tests and the page benchmarks share: the site served on a free port of
// the loopback address, Debian's Chromium, a fresh page, and the wait for a program that
// waits for a key.

const path = require('node:path');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');

const server = path.join(__dirname, '../../../console/web/serve.py');

// The site's server, started on a port the system picks; resolves to it and its address.
function serveSite(site) {
  const serving = spawn('python3', [server, site, '--port', '0', '--quiet'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    serving.stdout.once('data', (line) => {
      const found = /http:\/\/[0-9.:]+\//.exec(String(line));
      if (found) resolve({ serving, origin: found[0] }); else reject(new Error(`no address from the server: ${line}`));
    });
    serving.once('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

// The sandbox cannot start as root; elsewhere it stays on.
function launchChromium() {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: '/usr/bin/chromium', args });
}

// A page of its own (its own storage, so every program starts afresh); page.errors
// collects the script errors it has.
async function openContext(browser, viewport = { width: 1000, height: 700 }, scale = 1) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  return { context, page };
}

async function waitIdle(page) {
  await page.waitForFunction(() => window.screenIdle && window.screenIdle(), null, { timeout: 60000 });
  // One more frame, so what the canvas shows is what was presented.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

// Polls `question(argument)` (which may be async) in the page until it answers true; waitForFunction
// would take the promise of an async one for a true answer at once.
async function untilTrue(page, question, argument = null, timeout = 60000) {
  const deadline = Date.now() + timeout;
  while (!(await page.evaluate(question, argument))) {
    if (Date.now() > deadline) throw new Error(`the page never answered true to ${question}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The value after --NAME on the command line (a path made absolute when `isPath`), else
// `fallback`; without either the script stops, naming what it needs.
function commandOption(script, name, { fallback, isPath = false } = {}) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (fallback !== undefined) return fallback;
    throw new Error(`${script} needs --${name}`);
  }
  return isPath ? path.resolve(process.argv[at + 1]) : process.argv[at + 1];
}

module.exports = { serveSite, launchChromium, openContext, waitIdle, commandOption, untilTrue };
