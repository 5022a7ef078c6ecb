'use strict';
// Both programs in the page, in Debian's Chromium: the same key scripts through the
// native libraries (web_screen_script) and through the page give the same screens, cell
// for cell, at every key; the files of a training run are the same bytes; and the page's
// own behaviour (browser keys, held keys, sizes, no WebAssembly, bad settings) holds.
//
//   node page_test.js --site DIR --native PATH --data DIR
// (scripts/test runs it in its web stage, with playwright-core installed beside it.)

const assert = require('node:assert/strict');
const { spawnSync, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { test, before, after } = require('node:test');
const { serveSite, launchChromium, openContext, waitIdle } = require('./page_support.js');

function option(name) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`page_test.js needs --${name}`);
  return path.resolve(process.argv[at + 1]);
}
const site = option('site');
const native = option('native');
const data = option('data');

let browser;
let origin;
let serving;

before(async () => {
  ({ serving, origin } = await serveSite(site));
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (serving) serving.kill();
});

// --- the two sides -----------------------------------------------------------------

function freshFolder(program) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `web-${program}-`));
  if (program === 'kemtab') {
    for (const name of ['element.dat', 'kemtab.bsv']) fs.copyFileSync(path.join(data, name), path.join(folder, name));
  }
  return folder;
}

// The screens of a key script on the native libraries, and the folder it worked in;
// `picture`: where to draw the last screen as the page should show it.
function runNative(program, args, keys, picture = null) {
  const folder = freshFolder(program);
  const options = picture ? [`--picture=${picture}`] : [];
  const out = execFileSync(native, [...options, program, folder, ...args, '--', ...keys], { maxBuffer: 1 << 30 });
  return { ...JSON.parse(out), folder };
}

const openPage = (query, viewport, scale) => openContext(browser, viewport, scale);

async function pageScreen(page) {
  return page.evaluate(() => ({
    text: window.screenText(), attributes: window.screenAttributes(), graphics: window.screenPixels(),
  }));
}

// The screens of the same script in the page: one as each key is pressed, and the last.
async function runPage(program, query, keys) {
  const { context, page } = await openPage();
  await page.goto(`${origin}${program}.html${query}`);
  await page.focus('#screen');
  const screens = [];
  for (const key of keys) {
    await waitIdle(page);
    screens.push(await pageScreen(page));
    await page.keyboard.press(key);
  }
  await waitIdle(page);
  screens.push(await pageScreen(page));
  assert.deepEqual(page.errors, []);
  return { screens, context, page };
}

function firstDifference(native, page) {
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < 80; ++column) {
      const a = [...native.text[row]][column];
      const b = [...page.text[row]][column];
      if (a !== b) return `row ${row + 1} column ${column + 1}: "${a}" natively, "${b}" in the page`;
      const x = native.attributes[row][column];
      const y = page.attributes[row][column];
      if (x !== y) return `row ${row + 1} column ${column + 1}: attribute ${x} natively, ${y} in the page`;
    }
  }
  if ((native.graphics === null) !== (page.graphics === null)) {
    return `graphics screen ${native.graphics ? 'shown' : 'not shown'} natively, ${page.graphics ? 'shown' : 'not'} in the page`;
  }
  if (native.graphics) {
    for (let y = 0; y < 200; ++y) {
      if (native.graphics[y] !== page.graphics[y]) return `graphics pixel row ${y} differs`;
    }
  }
  return null;
}

function assertSameScreens(nativeRun, pageScreens, keys) {
  assert.equal(pageScreens.length, nativeRun.screens.length,
               `${nativeRun.screens.length} screens natively (${nativeRun.ending}), ${pageScreens.length} in the page`);
  nativeRun.screens.forEach((screen, i) => {
    const difference = firstDifference(screen, pageScreens[i]);
    const when = i < keys.length ? `before key ${i + 1} (${keys[i]})` : 'at the end';
    assert.equal(difference, null, `${when}: ${difference}`);
  });
}

// --- same keys, same cells ---------------------------------------------------------

const menu = ['a'];
const trained = ['a', '8', 'a', '2', 'a', 'a'];
const dendraScripts = [
  { name: 'version screen', keys: [] },
  { name: 'main menu', keys: menu },
  { name: 'introduction pages', keys: ['a', '1', 'a', 'a', 'a', 'a', 'a'] },
  { name: 'standard weights (key 8)', keys: ['a', '8', 'a'] },
  { name: 'one pattern at pace 1', query: '?pace=1', args: ['--pace=1'], keys: ['a', '8', 'a', '2', 'a', 'a', 'a'] },
  { name: 'the analysis screens', keys: [...trained, '4', '1', 'a', '2', 'a', '3', 'a', '4', '3', 'a', 'a', '5', '2', 'a', 'a',
                                         '6', '1', '1', 'a', 'a', '7', '2', '2', 'a', 'a', 'Escape'] },
  { name: 'the quiz, then weight file 0 loaded', keys: [...trained, '3', 'a', '7', '0', 'a'] },
  { name: 'a graph and back', keys: [...trained, '5', '1', 'a', '5', 'a', 'Escape'] },
  { name: 'no graphics screen', query: '?graphics=none', args: ['--graphics=none'], keys: [...trained, '5', 'a'] },
];

for (const script of dendraScripts) {
  test(`dendra, ${script.name}: the page shows the native screens`, async () => {
    const nativeRun = runNative('dendra', script.args || [], script.keys);
    const { screens, context } = await runPage('dendra', script.query || '', script.keys);
    await context.close();
    assertSameScreens(nativeRun, screens, script.keys);
  });
}

test('dendra: a training run from the standard weights leaves the same files in both builds', async () => {
  const keys = ['a', '8', 'a', '2', 'a', 'a'];
  const nativeRun = runNative('dendra', [], keys);
  const { context, page } = await runPage('dendra', '', keys);
  const files = ['STATUS', 'WEIGHTS', 'GRAPHS1', 'GRAPHS2', 'GRAPHS3', 'GRAPHS4', 'ERRFUNC', 'WEIGHTS0'];
  const pageFiles = await page.evaluate((names) => names.map((name) => {
    try { return Array.from(window.Module.FS.readFile(`/dendra/${name}`)); } catch (error) { return null; }
  }), files);
  await context.close();
  files.forEach((name, i) => {
    const nativeBytes = fs.existsSync(path.join(nativeRun.folder, name)) ? fs.readFileSync(path.join(nativeRun.folder, name)) : null;
    assert.ok(nativeBytes !== null, `${name} natively`);
    assert.ok(pageFiles[i] !== null, `${name} in the page`);
    assert.ok(Buffer.from(pageFiles[i]).equals(nativeBytes), `${name} differs`);
  });
});

const kemtabScripts = [
  { name: 'default start', keys: [] },
  { name: 'start on iron', query: '?symbol=fe', args: ['fe'], keys: [] },
  { name: 'start on an unknown symbol', query: '?symbol=qq', args: ['qq'], keys: [] },
  { name: 'F1 to F4 stacked and closed', keys: ['F1', 'F2', 'F3', 'F4', 'F4', 'F3', 'F2', 'F1', 'F1', 'F2', 'F10', 'Escape'] },
  { name: 'Alt+digit as F-keys', keys: ['Alt+1', 'Alt+2', 'Alt+0'], nativeKeys: ['F1', 'F2', 'F10'] },
  { name: 'F5 prints and the page stays', keys: ['F5', 'a', 'ArrowDown', 'F5', 'Escape'] },
];

for (const script of kemtabScripts) {
  test(`kemtab, ${script.name}: the page shows the native screens`, async () => {
    const nativeRun = runNative('kemtab', script.args || [], script.nativeKeys || script.keys);
    const { screens, context, page } = await runPage('kemtab', script.query || '', script.keys);
    const url = page.url();
    await context.close();
    assert.ok(url.endsWith(`kemtab.html${script.query || ''}`), `the page went to ${url}`);
    assertSameScreens(nativeRun, screens, script.keys);
  });
}

// Every arrow from every element: a walk that presses each arrow once at each element,
// travelling between elements on the moves it has already seen.
test('kemtab: every arrow from every element moves as natively', async () => {
  const { context, page } = await openPage();
  await page.goto(`${origin}kemtab.html`);
  await page.focus('#screen');
  const arrows = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];
  const element = async () => {
    await waitIdle(page);
    const text = await page.evaluate(() => window.screenText());
    const line = text.find((row) => /Atomic no/.test(row));
    return Number(/Atomic no\s+(\d+)/.exec(line)[1]);
  };
  const moves = new Map();  // element -> Map(arrow -> element)
  const keys = [];
  const screens = [];
  let at = await element();
  for (;;) {
    if (!moves.has(at)) moves.set(at, new Map());
    let arrow = arrows.find((a) => !moves.get(at).has(a));
    if (arrow === undefined) {
      // The nearest element with an arrow not yet pressed, over the known moves.
      const previous = new Map([[at, null]]);
      const queue = [at];
      let goal = null;
      while (queue.length > 0 && goal === null) {
        const from = queue.shift();
        for (const [a, to] of moves.get(from) || []) {
          if (previous.has(to)) continue;
          previous.set(to, [from, a]);
          if (!moves.has(to) || arrows.some((b) => !moves.get(to).has(b))) { goal = to; break; }
          queue.push(to);
        }
      }
      if (goal === null) break;
      let step = goal;
      while (previous.get(step)[0] !== at) step = previous.get(step)[0];
      arrow = previous.get(step)[1];
    }
    screens.push(await pageScreen(page));
    keys.push(arrow);
    await page.keyboard.press(arrow);
    const to = await element();
    moves.get(at).set(arrow, to);
    at = to;
  }
  screens.push(await pageScreen(page));
  await context.close();
  assert.equal(moves.size, 107, 'every element reached');
  const nativeRun = runNative('kemtab', [], keys);
  assertSameScreens(nativeRun, screens, keys);
});

// --- pixels ------------------------------------------------------------------------

// A PNG as Chromium writes its screenshots (8-bit RGB or RGBA, not interlaced) as RGB.
function decodePng(buffer) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, '8-bit PNG');
      assert.equal(body[12], 0, 'not interlaced');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) pixels.copy(rgb, 3 * i, channels * i, channels * i + 3);
  return { width, height, rgb };
}

function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.toString('latin1', 0, 32));
  return { width: Number(header[1]), height: Number(header[2]), rgb: bytes.subarray(header[0].length) };
}

function pixelDifference(expected, shot) {
  if (expected.width !== shot.width || expected.height !== shot.height) {
    return `${shot.width} x ${shot.height} pixels, not ${expected.width} x ${expected.height}`;
  }
  for (let i = 0; i < expected.width * expected.height; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (expected.rgb[3 * i + c] !== shot.rgb[3 * i + c]) {
        return `pixel (${i % expected.width}, ${Math.floor(i / expected.width)}) differs`;
      }
    }
  }
  return null;
}

for (const shot of [{ name: 'the main menu', keys: menu }, { name: 'a graph', keys: [...trained, '5', '1'] }]) {
  test(`a screenshot of ${shot.name} is the picture drawn from the native screen with the page's font`, async () => {
    const picture = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'web-picture-')), 'expected.ppm');
    runNative('dendra', [], shot.keys, picture);
    const expected = readPpm(picture);
    const { context, page } = await runPage('dendra', '', shot.keys);
    // A blinking character may be hidden at the moment of the shot: a few tries.
    let difference = null;
    for (let attempt = 0; attempt < 4; ++attempt) {
      difference = pixelDifference(expected, decodePng(await page.locator('#screen').screenshot()));
      if (difference === null) break;
      await page.waitForTimeout(120);
    }
    await context.close();
    assert.equal(difference, null);
  });
}

// --- the page itself ---------------------------------------------------------------

test('a bad pace or an unknown setting: the command line\'s message in the page, no program', async () => {
  for (const [query, argument] of [['?pace=0', '--pace=0'], ['?pace=fast', '--pace=fast'], ['?colour=red', '--colour=red']]) {
    const { context, page } = await openPage();
    await page.goto(`${origin}dendra.html${query}`);
    await page.waitForFunction(() => /ended|cannot be opened/.test(document.getElementById('message').textContent));
    const message = await page.evaluate(() => document.getElementById('message').firstChild.textContent);
    const nativeRun = spawnSync(native, ['dendra', os.tmpdir(), argument, '--']);
    assert.equal(nativeRun.status, 2);
    assert.equal(message, String(nativeRun.stderr).split('\n')[0]);
    assert.equal((await page.evaluate(() => window.screenText())).join('').trim(), '', 'no screen drawn');
    await context.close();
  }
});

test('no setting of the page reaches a folder or a printer outside the page', async () => {
  for (const [program, query, expected] of [
    // ?dir= names one of the page's own folders: a path is no such name.
    ['dendra', '?dir=/tmp', 'The page\'s folder "/tmp" cannot be opened: a folder name has letters, digits, blanks, "-", "_" and "." (not first) only.'],
    ['kemtab', '?print-to=/tmp/report.txt', 'kemtab: the page keeps F5\'s reports itself; it takes no printer'],
    ['kemtab', '?printer=lp', 'kemtab: the page keeps F5\'s reports itself; it takes no printer'],
  ]) {
    const { context, page } = await openPage();
    await page.goto(`${origin}${program}.html${query}`);
    await page.waitForFunction(() => /ended|cannot be opened/.test(document.getElementById('message').textContent));
    assert.equal(await page.evaluate(() => document.getElementById('message').firstChild.textContent), expected);
    await context.close();
  }
});

test('kemtab in the page reads the very bytes the native build made', async () => {
  const { context, page } = await openPage();
  await page.goto(`${origin}kemtab.html`);
  await waitIdle(page);
  for (const name of ['element.dat', 'kemtab.bsv']) {
    const bytes = await page.evaluate((file) => Array.from(window.Module.FS.readFile(`/kemtab/${file}`)), name);
    assert.ok(Buffer.from(bytes).equals(fs.readFileSync(path.join(data, name))), name);
  }
  await context.close();
});

test('a page without WebAssembly says so', async () => {
  const { context, page } = await openPage();
  await page.addInitScript(() => { delete window.WebAssembly; });
  await page.goto(`${origin}dendra.html`);
  await page.waitForFunction(() => document.getElementById('message').textContent.length > 0);
  assert.match(await page.evaluate(() => document.getElementById('message').textContent), /WebAssembly/);
  await context.close();
});

test('a file that does not load is named with the reason', async () => {
  const { context, page } = await openPage();
  await page.route('**/kemtab.bsv', (route) => route.fulfill({ status: 404, body: 'gone' }));
  await page.goto(`${origin}kemtab.html`);
  await page.waitForFunction(() => document.getElementById('message').textContent.length > 0);
  assert.match(await page.evaluate(() => document.getElementById('message').textContent), /kemtab\.bsv.*404/);
  await context.close();
});

test('a key held down does not run ahead of the program', async () => {
  const { context, page } = await openPage();
  await page.goto(`${origin}kemtab.html`);
  await page.focus('#screen');
  await waitIdle(page);
  // Sixty repeats of a held arrow, as fast as the browser takes them.
  for (let i = 0; i < 60; ++i) {
    await page.dispatchEvent('#screen', 'keydown', { key: 'ArrowRight', code: 'ArrowRight', repeat: i > 0 });
  }
  const queued = await page.evaluate(() => window.screenHost.keys.length);
  assert.ok(queued <= 1, `${queued} keys queued`);
  await context.close();
});

test('resize and zoom keep the screen whole and in whole pixels', async () => {
  for (const [width, height, scale] of [[1000, 700, 1], [1600, 1000, 1], [700, 500, 1], [1000, 700, 2], [900, 650, 1.5]]) {
    const { context, page } = await openPage('', { width, height }, scale);
    await page.goto(`${origin}dendra.html`);
    await waitIdle(page);
    const box = await page.evaluate(() => {
      const rect = document.getElementById('screen-frame').getBoundingClientRect();
      const canvas = document.getElementById('screen').getBoundingClientRect();
      return { right: rect.right, bottom: rect.bottom, width: canvas.width, ratio: window.devicePixelRatio };
    });
    assert.ok(box.right <= width && box.bottom <= height, `the screen fits ${width} x ${height}`);
    // CSS pixels are rounded to 1/64: a whole multiple lands within that of it.
    const devicePixels = box.width * box.ratio;
    const multiple = Math.round(devicePixels / 640);
    if (devicePixels >= 640) assert.ok(Math.abs(devicePixels - 640 * multiple) < 0.1, `${devicePixels} device pixels for 640`);
    await context.close();
  }
});

test('F5, F1 and F10 stay with the program while the screen has the focus', async () => {
  const { context, page } = await openPage();
  let reloaded = false;
  await page.goto(`${origin}kemtab.html`);
  page.on('framenavigated', () => { reloaded = true; });
  await page.focus('#screen');
  await waitIdle(page);
  for (const key of ['F1', 'F10', 'F5', 'a']) {
    await page.keyboard.press(key);
    await waitIdle(page);
  }
  await page.waitForTimeout(300);
  assert.equal(reloaded, false);
  assert.equal(await page.evaluate(() => window.screenHost.reports.length), 1, 'one report printed');
  await context.close();
});
