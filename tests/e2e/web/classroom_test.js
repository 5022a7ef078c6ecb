'use strict';
// The page as a classroom tool, in Debian's Chromium: dendra's folders kept across reloads
// and browser restarts, whole after a reload in the middle of a save, moved as archives
// between the page and the terminal build (and refused when they are not dendra's), a
// teacher's start link, the key strip on a touch screen, kemtab's report as the print
// layout and text file that --print-to writes, and both programs offline after one visit.
//
//   node classroom_test.js --site DIR --build DIR
// DIR of --build is a native build: its dendra, kemtab and kemtab-data.

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const { chromium } = require('playwright-core');
const { serveSite, launchChromium, waitIdle, commandOption, untilTrue } = require('./page_support');

const site = commandOption('classroom_test.js', 'site', { isPath: true });
const build = commandOption('classroom_test.js', 'build', { isPath: true });
const nativeDendra = path.join(build, 'tutor/dendra');
const nativeKemtab = path.join(build, 'chart/kemtab');
const kemtabData = path.join(build, 'kemtab-data');

let browser;
let origin;
let serving;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'classroom-test-'));
// For the persistent profiles; the sandbox cannot start as root, elsewhere it stays on.
const browserArgs = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];

before(async () => {
  ({ serving, origin } = await serveSite(site));
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (serving) serving.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// --- helpers -------------------------------------------------------------------------

// A page in a context of its own; window.print only counts, so no dialog holds the page.
async function newPage(options = {}, context = null) {
  const own = context === null;
  const used = own ? await browser.newContext({ viewport: { width: 1000, height: 760 }, acceptDownloads: true, ...options }) : context;
  const page = await used.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.addInitScript(() => { window.print = () => { window.printCalls = (window.printCalls || 0) + 1; }; });
  return { context: used, page };
}

const screenText = (page) => page.evaluate(() => (window.screenText ? window.screenText().join('\n') : ''));

async function waitForText(page, text, timeout = 30000) {
  await page.waitForFunction((wanted) => window.screenText && window.screenText().join('\n').includes(wanted), text,
                             { timeout }).catch(async (error) => {
    throw new Error(`"${text}" never showed; the screen:\n${await screenText(page)}\n${error.message}`);
  });
}

async function press(page, ...keys) {
  for (const key of keys) {
    await waitIdle(page);
    await page.keyboard.press(key);
  }
  await waitIdle(page);
}

async function openDendra(page, query = '') {
  await page.goto(`${origin}dendra.html${query}`);
  await waitForText(page, 'Version 1.0');
  await page.focus('#screen');
}

// The files of a folder as the browser's storage holds them, {NAME: Buffer}, or null.
async function storedFolder(page, name) {
  const files = await page.evaluate(async (folder) => {
    const { store } = await window.dendraStorage.FolderStore.open();
    const kept = await store.read(folder);
    if (kept === null) return null;
    const plain = {};
    for (const [file, bytes] of Object.entries(kept)) plain[file] = Array.from(bytes);
    return plain;
  }, name);
  if (files === null) return null;
  return Object.fromEntries(Object.entries(files).map(([file, bytes]) => [file, Buffer.from(bytes)]));
}

// The folder's own files, without what a save leaves only for its moment.
function dendraFiles(files) {
  return Object.fromEntries(Object.entries(files).filter(([name]) => !name.startsWith('.')));
}

function folderOnDisk(folder) {
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    if (!name.startsWith('.')) files[name] = fs.readFileSync(path.join(folder, name));
  }
  return files;
}

function assertSameFiles(actual, expected, what) {
  assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort(), `${what}: the same names`);
  for (const name of Object.keys(expected)) assert.ok(actual[name].equals(expected[name]), `${what}: ${name} differs`);
}

// One tar member as `tar` writes it (ustar header with its checksum, content padded).
function tarMember(name, content, type = '0') {
  const header = Buffer.alloc(512);
  header.write(name, 0, 'latin1');
  header.write('0000644\0', 100);
  header.write('0000000\0', 108);
  header.write('0000000\0', 116);
  header.write(`${content.length.toString(8).padStart(11, '0')}\0`, 124);
  header.write('14712345670\0', 136);
  header.write(type, 156);
  header.write('ustar\x0000', 257, 'latin1');
  header.write('        ', 148);
  let sum = 0;
  for (const byte of header) sum += byte;
  header.write(`${sum.toString(8).padStart(6, '0')}\0 `, 148);
  const padding = Buffer.alloc((512 - (content.length % 512)) % 512);
  return Buffer.concat([header, Buffer.from(content), padding]);
}
const tarEnd = () => Buffer.alloc(1024);
const tarOf = (files) => Buffer.concat([...Object.entries(files).map(([name, bytes]) => tarMember(name, bytes)), tarEnd()]);

// A program of the native build in its own tmux server, 80 x 25.
function tmux(socket, ...args) {
  return spawnSync('tmux', ['-L', socket, ...args], { encoding: 'utf8' });
}
async function waitForPane(socket, text) {
  for (let i = 0; i < 200; ++i) {
    if ((tmux(socket, 'capture-pane', '-p').stdout || '').includes(text)) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`"${text}" never showed in the terminal:\n${tmux(socket, 'capture-pane', '-p').stdout}`);
}
async function nativeRun(command, steps, cwd) {
  const socket = `classroom-${process.pid}-${Math.random().toString(36).slice(2)}`;
  tmux(socket, 'new-session', '-d', '-x', '80', '-y', '25', '-c', cwd, command);
  try {
    for (const step of steps) {
      if (step.wait) {
        await waitForPane(socket, step.wait);
        // A menu empties the keys typed ahead as it starts to wait: a key is sent once it waits.
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      if (step.capture) step.capture(tmux(socket, 'capture-pane', '-p').stdout);
      if (step.keys) tmux(socket, 'send-keys', ...step.keys);
      if (step.sleep) await new Promise((resolve) => setTimeout(resolve, step.sleep));
    }
    for (let i = 0; i < 100 && tmux(socket, 'has-session').status === 0; ++i) await new Promise((r) => setTimeout(r, 50));
  } finally {
    tmux(socket, 'kill-server');
  }
}

// --- files kept ------------------------------------------------------------------------

// The quiz as the terminal build gives it on a folder of these files, straight after its start.
async function nativeQuiz(files) {
  const folder = fs.mkdtempSync(path.join(scratch, 'quiz-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
  let screen = '';
  await nativeRun(nativeDendra, [
    { wait: 'Version 1.0', keys: ['Enter'] }, { wait: 'MAIN MENU', keys: ['3'] },
    { wait: 'SCORE', capture: (text) => { screen = text; }, keys: ['Escape'] }, { keys: ['a'] },
    { wait: 'MAIN MENU', keys: ['x'] }, { wait: 'is a product of', keys: ['Enter'] },
  ], folder);
  return screen;
}

const trimmedLines = (text) => text.split('\n').map((line) => line.trimEnd()).join('\n').trimEnd();

test('a training run is kept across a reload and a browser restart: the graphs open, the quiz answers alike', async () => {
  const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  const launch = () => chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', args: browserArgs, viewport: { width: 1000, height: 760 },
  });
  let context = await launch();
  try {
    let { page } = await newPage({}, context);
    await openDendra(page, '?pace=100');
    await press(page, 'a', '2');
    await waitForText(page, 'training cycle');
    await page.waitForTimeout(1200);  // some ten cycles at 100 patterns a second
    await press(page, 'a');
    await waitForText(page, 'MAIN MENU');
    const files = dendraFiles(await storedFolder(page, 'lesson'));
    const status = files.STATUS.toString();
    assert.ok(Number(status.split(',')[1]) >= 5, `STATUS after the run: ${status}`);

    await page.reload();
    await waitForText(page, 'Version 1.0');
    await page.focus('#screen');
    await press(page, 'a', '5');
    const graphMenu = await screenText(page);
    assert.ok(!graphMenu.includes('UNAVAILABLE'), `the graphs after the reload:\n${graphMenu}`);
    await press(page, 'Escape');
    await waitForText(page, 'MAIN MENU');
    await press(page, '3');
    const quiz = await screenText(page);
    assert.match(quiz, /SCORE/);
    // The quiz works from the weights before their last change, which no file holds: a
    // start from the files answers as the terminal build does from them.
    assert.equal(trimmedLines(quiz), trimmedLines(await nativeQuiz(files)), 'the quiz after the reload');
    assert.equal(new TextDecoder().decode(await page.evaluate(() => window.Module.FS.readFile('/dendra/STATUS'))), status);
    assert.deepEqual(page.errors, []);
    await context.close();

    context = await launch();
    ({ page } = await newPage({}, context));
    await openDendra(page);
    await press(page, 'a', '3');
    assert.equal(await screenText(page), quiz, 'the quiz after the browser was closed and started again');
  } finally {
    await context.close();
  }
});

test('storage refused: dendra still runs and the page says nothing will be kept', async () => {
  const { context, page } = await newPage();
  await page.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('The user denied storage', 'SecurityError'); } });
  });
  await openDendra(page);
  const message = await page.textContent('#message');
  assert.match(message, /Nothing will be kept: the browser refused its storage/);
  await press(page, 'a', '8', 'a');
  await waitForText(page, 'MAIN MENU');
  await context.close();
});

test('a reload at any moment of a training and saving loop leaves a whole folder (100 reloads)', async () => {
  const { context, page } = await newPage();
  // The states a reload may bring back: STATUS and WEIGHTS whenever the program waits for a
  // key (no save is under way then), and the new set of a save whose journal stands, which
  // the next start finishes. Kept in the tab's session storage, which a reload keeps, as
  // short digests.
  await page.addInitScript(() => {
    window.stateDigest = (text) => {
      let hash = 2166136261;
      for (let i = 0; i < text.length; ++i) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619) >>> 0;
      return `${hash.toString(16)}:${text.length}`;
    };
    window.noteWhole = (status, weights) => {
      sessionStorage.setItem('whole', `${sessionStorage.getItem('whole') || ''}${window.stateDigest(`${status}\n${weights}`)},`);
    };
    // A start must not vouch for what it found: a wait counts only after the program has
    // taken a key.
    let keysTaken = 0;
    const note = (journalled) => {
      const FS = window.Module && window.Module.FS;
      if (!FS || (!journalled && keysTaken === 0)) return;
      const names = FS.readdir('/dendra');
      const text = (name) => (name && names.includes(name) ? new TextDecoder().decode(FS.readFile(`/dendra/${name}`)) : '');
      const temporary = (name) => names.find((file) => file.startsWith(`.dendra-new-${name}-`));
      if (!journalled) {
        if (names.includes('STATUS')) window.noteWhole(text('STATUS'), text('WEIGHTS'));
      } else if (names.includes('.dendra-journal') && temporary('STATUS') && temporary('WEIGHTS')) {
        window.noteWhole(text(temporary('STATUS')), text(temporary('WEIGHTS')));
      }
    };
    let startProgram;
    Object.defineProperty(window, 'startProgram', {
      configurable: true,
      set(value) { startProgram = value; },
      get() {
        return (program, data, hooks = {}) => {
          if (hooks.pageStorage) {
            const storageSynced = hooks.pageStorage.synced;
            hooks.pageStorage.synced = async () => {
              note(true);
              // Now and then the reload comes while the browser is storing the folder.
              if (window.reloadInSaves && Math.random() < 0.15) setTimeout(() => window.location.reload(), Math.random() * 3);
              return storageSynced();
            };
          }
          const started = startProgram(program, data, hooks);
          const host = window.screenHost;
          const takeKey = host.takeKey.bind(host);
          host.takeKey = () => {
            const key = takeKey();
            if (key >= 0) ++keysTaken;
            return key;
          };
          const waitForKey = host.waitForKey.bind(host);
          host.waitForKey = (milliseconds) => {
            note(false);
            return waitForKey(milliseconds);
          };
          return started;
        };
      },
    });
  });
  let seed = 12345;
  const random = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  // A reload of the page's own may come at any time: the next start is waited for.
  const startAgain = async () => {
    for (let attempt = 0; ; ++attempt) {
      try {
        await page.evaluate(() => { window.reloadInSaves = false; }).catch(() => {});
        await page.goto(`${origin}dendra.html`);
        await page.waitForFunction(() => window.screenText && window.screenText().join('\n').includes('Version 1.0'),
                                   null, { timeout: 30000 });
        return;
      } catch (error) {
        // A reload the page began itself may still be on its way.
        if (attempt === 10 || !/interrupted|context was destroyed|navigat/i.test(error.message)) throw error;
        await page.waitForTimeout(200);
      }
    }
  };
  for (let round = 0; round < 100; ++round) {
    await startAgain();
    // Start-up has run the recovery; the folder as dendra now sees it.
    const seen = await page.evaluate(() => {
      // (Read at the version screen, before any key.)
      const FS = window.Module.FS;
      const text = (name) => new TextDecoder().decode(FS.readFile(`/dendra/${name}`));
      const history = ['GRAPHS1', 'GRAPHS2', 'GRAPHS3', 'GRAPHS4', 'ERRFUNC'].map((name) => text(name).split('\r\n').length - 1);
      const digest = window.stateDigest(`${text('STATUS')}\n${text('WEIGHTS')}`);
      const known = (sessionStorage.getItem('whole') || '').split(',').includes(digest);
      // The state found counts as whole for the rounds after, as the program goes on from it.
      window.noteWhole(text('STATUS'), text('WEIGHTS'));
      return { status: text('STATUS'), weights: text('WEIGHTS'), history, known };
    });
    if (round > 0) assert.ok(seen.known, `round ${round}: STATUS and WEIGHTS of no one save:\n${seen.status}`);
    const cycle = Number(seen.status.split(',')[1]);
    assert.deepEqual(seen.history, Array(5).fill(Math.min(Math.max(cycle, 0), 1000)), `round ${round}: history against ${seen.status}`);
    // Train and save at random moments, and reload in the middle of it.
    const deadline = Date.now() + 50 + random(400);
    await page.evaluate(() => { window.reloadInSaves = true; });
    await page.focus('#screen');
    try {
      await page.keyboard.press('a');
      while (Date.now() < deadline) {
        // A training run and its save (STATUS with WEIGHTS), or new random weights (all
        // seven files as one set), so that saves never run out at the cycle limit.
        if (random(3) === 0) {
          await page.keyboard.press('9');
        } else {
          await page.keyboard.press('2');
          await page.waitForTimeout(random(120));
        }
        await page.keyboard.press('a');
        await page.waitForTimeout(random(20));
      }
    } catch (error) {
      // The page reloaded itself in a save.
      if (!/context was destroyed|navigat/i.test(error.message)) throw error;
    }
  }
  await startAgain();
  const states = await page.evaluate(() => new Set(sessionStorage.getItem('whole').split(',')).size);
  assert.ok(states > 50, `only ${states} different saves were made`);
  await context.close();
});

// --- several folders, moving work ------------------------------------------------------

test('the folder list makes, renames, opens and deletes folders', async () => {
  const { context, page } = await newPage();
  await page.goto(`${origin}folders.html`);
  await page.fill('#new-folder-name', 'class 3');
  await page.click('#make-folder button');
  await page.waitForSelector('tr[data-folder="class 3"]');
  await page.fill('#new-folder-name', '../up');
  await page.click('#make-folder button');
  await page.waitForSelector('#folder-message .problem');
  assert.match(await page.textContent('#folder-message'), /letters, digits/);

  page.once('dialog', (dialog) => dialog.accept('class 4'));
  await page.click('tr[data-folder="class 3"] button:text("Rename")');
  await page.waitForSelector('tr[data-folder="class 4"]');
  await page.click('tr[data-folder="class 4"] a');
  await waitForText(page, 'Version 1.0');
  assert.equal(await page.textContent('#folder-name'), 'class 4');
  await page.focus('#screen');
  await press(page, 'a', '8', 'a');
  await waitForText(page, 'MAIN MENU');
  assert.equal((await storedFolder(page, 'class 4')).STATUS.toString(), '0,0,0,0,0,0,0\r\n');
  assert.equal(await storedFolder(page, 'lesson'), null, 'the first folder is not touched');

  await page.goto(`${origin}folders.html`);
  await page.click('tr[data-folder="class 4"] button:text("Delete")');
  await page.click('tr[data-folder="class 4"] button:text("Really delete")');
  await page.waitForSelector('tr[data-folder="class 4"]', { state: 'detached' });
  assert.equal(await storedFolder(page, 'class 4'), null);
  await context.close();
});

// A folder of the page after a training run, exported through the folder list.
async function trainedFolderExported(page, name) {
  await openDendra(page, `?dir=${encodeURIComponent(name)}&pace=100`);
  await press(page, 'a', '2');
  await page.waitForTimeout(800);
  await press(page, 'a', '6', '4', 'a');
  await page.goto(`${origin}folders.html`);
  const [download] = await Promise.all([
    page.waitForEvent('download'), page.click(`tr[data-folder="${name}"] button:text("Export")`),
  ]);
  assert.equal(download.suggestedFilename(), `${name}.tar`);
  const file = path.join(scratch, `${name}-${Date.now()}.tar`);
  await download.saveAs(file);
  return file;
}

async function importArchive(page, file, name) {
  await page.goto(`${origin}folders.html`);
  await page.setInputFiles('#import-file', file);
  await page.fill('#import-folder-name', name);
  await page.click('#import-folder button');
  await page.waitForSelector('#folder-message p');
  return page.textContent('#folder-message');
}

test('a folder exported from the page imports byte for byte, into the page and into the terminal build', async () => {
  const { context, page } = await newPage();
  const archive = await trainedFolderExported(page, 'run');
  const original = dendraFiles(await storedFolder(page, 'run'));
  assert.ok(original.WEIGHTS4, 'the saved weight file is in the folder');
  assert.equal(await importArchive(page, archive, 'copy'), 'The archive is in the folder "copy".');
  assertSameFiles(dendraFiles(await storedFolder(page, 'copy')), original, 'imported in the page');

  // The terminal build takes the page's archive, and `tar` unpacks the same files.
  const terminal = fs.mkdtempSync(path.join(scratch, 'terminal-'));
  execFileSync(nativeDendra, ['--dir', path.join(terminal, 'in'), '--import', archive]);
  assertSameFiles(folderOnDisk(path.join(terminal, 'in')), original, 'imported by the terminal build');
  fs.mkdirSync(path.join(terminal, 'unpacked'));
  execFileSync('tar', ['xf', archive, '-C', path.join(terminal, 'unpacked')]);
  assertSameFiles(folderOnDisk(path.join(terminal, 'unpacked')), original, 'unpacked by tar');
  await context.close();
});

test('a folder of the terminal build exported with --export opens in the page', async () => {
  const folder = fs.mkdtempSync(path.join(scratch, 'native-'));
  await nativeRun(`${nativeDendra} --dir run --pace 100`, [
    { wait: 'Version 1.0', keys: ['Enter'] }, { wait: 'MAIN MENU', keys: ['2'], sleep: 800 },
    { keys: ['a'] }, { wait: 'MAIN MENU', keys: ['x'] }, { wait: 'is a product of', keys: ['Enter'] },
  ], folder);
  execFileSync(nativeDendra, ['--dir', 'run', '--export', 'run.tar'], { cwd: folder });
  const original = folderOnDisk(path.join(folder, 'run'));
  assert.ok(Number(original.STATUS.toString().split(',')[1]) >= 5, `STATUS of the terminal: ${original.STATUS}`);

  const { context, page } = await newPage();
  assert.equal(await importArchive(page, path.join(folder, 'run.tar'), 'from terminal'),
               'The archive is in the folder "from terminal".');
  assertSameFiles(dendraFiles(await storedFolder(page, 'from terminal')), original, 'imported in the page');
  await openDendra(page, '?dir=from%20terminal');
  await press(page, 'a', '5');
  assert.ok(!(await screenText(page)).includes('UNAVAILABLE'), 'the graphs of the terminal run open in the page');
  await context.close();
});

test('an archive that is not a folder of dendra is refused, naming the member, and the folder stays as it was', async () => {
  const { context, page } = await newPage();
  const archive = await trainedFolderExported(page, 'target');
  const before = await storedFolder(page, 'target');
  const files = {};
  for (const [name, bytes] of Object.entries(dendraFiles(before))) files[name] = bytes;
  const cases = [
    { what: 'extra names', members: { ...files, 'notes.txt': Buffer.from('hello') }, says: /notes\.txt is not one of dendra's files/ },
    { what: 'a path with ..', archive: Buffer.concat([tarMember('../WEIGHTS2', files.WEIGHTS), tarEnd()]), says: /\.\.\/WEIGHTS2 is a path/ },
    { what: 'a 10 MB file', archive: Buffer.concat([tarMember('WEIGHTS2', Buffer.alloc(10 << 20, 0x31)), tarEnd()]), says: /WEIGHTS2 is 10485760 bytes/ },
    { what: 'a truncated STATUS', members: { ...files, STATUS: Buffer.from('3,3,2\r\n') }, says: /STATUS refused as dendra would read it: Input past end/ },
  ];
  for (const c of cases) {
    const file = path.join(scratch, `refused-${cases.indexOf(c)}.tar`);
    fs.writeFileSync(file, c.archive || tarOf(c.members));
    // Into the folder as it is, and into a new one.
    await page.goto(`${origin}folders.html`);
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'), page.click('tr[data-folder="target"] button:text("Import into")'),
    ]);
    await chooser.setFiles(file);
    await page.waitForSelector('#folder-message .problem');
    assert.match(await page.textContent('#folder-message'), c.says, c.what);
    assert.deepEqual(Object.keys(await storedFolder(page, 'target')).sort(), Object.keys(before).sort(), c.what);
    assertSameFiles(await storedFolder(page, 'target'), before, `${c.what}: the folder`);
    assert.match(await importArchive(page, file, 'fresh'), c.says, c.what);
    assert.equal(await storedFolder(page, 'fresh'), null, `${c.what}: no new folder`);
  }
  fs.rmSync(archive);
  await context.close();
});

test('a teacher\'s link brings a weight file from the site as WEIGHTS1, and only from the site', async () => {
  // The site's files come from the routes below, which a service worker's fetches pass by.
  const { context, page } = await newPage({ serviceWorkers: 'block' });
  let weights = '';
  for (let k = 0; k < 62; ++k) weights += `${['.5', '-.25', '1.5', '-2', '.125'][k % 5]}\r\n`;
  await page.route('**/lessons/start-weights', (route) => route.fulfill({ status: 200, body: weights }));
  await page.route('**/lessons/broken-weights', (route) => route.fulfill({ status: 200, body: '1\r\n2\r\nthree\r\n' }));
  await page.goto(`${origin}dendra.html?weights=lessons/start-weights`);
  await page.click('#message button:text("Keep as WEIGHTS1")');
  await waitForText(page, 'Version 1.0');
  assert.match(await page.textContent('#message'), /press 7, then 1/);
  await page.focus('#screen');
  await press(page, 'a', '7', '1');
  await waitForText(page, 'TRAINED WEIGHTS FILE 1 LOADED');
  assert.equal((await storedFolder(page, 'lesson')).WEIGHTS1.toString(), weights);
  assert.equal((await storedFolder(page, 'lesson')).WEIGHTS.toString(), weights);

  await page.goto(`${origin}dendra.html?weights=http://example.com/weights`);
  await waitForText(page, 'Version 1.0');
  assert.match(await page.textContent('#message'), /only from its own site/);
  await page.goto(`${origin}dendra.html?weights=lessons/broken-weights`);
  await page.click('#message button:text("Keep as WEIGHTS1")');
  await waitForText(page, 'Version 1.0');
  assert.match(await page.textContent('#message'), /not taken: WEIGHTS1 refused as dendra would read it: Bad file data/);
  assert.equal((await storedFolder(page, 'lesson')).WEIGHTS1.toString(), weights, 'the good one stays');
  await context.close();
});

// --- the key strip -----------------------------------------------------------------------

async function assertWholeScreenVisible(page, what) {
  const { frame, strip, viewport } = await page.evaluate(() => {
    const box = (element) => { const r = element.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; };
    return { frame: box(document.getElementById('screen-frame')), strip: box(document.getElementById('key-strip')),
             viewport: { width: window.innerWidth, height: window.innerHeight } };
  });
  for (const [name, r] of [['the screen', frame], ['the key strip', strip]]) {
    assert.ok(r.top >= 0 && r.left >= 0 && r.bottom <= viewport.height + 0.5 && r.right <= viewport.width + 0.5,
              `${what}: ${name} ${JSON.stringify(r)} in ${JSON.stringify(viewport)}`);
  }
  assert.ok(frame.right - frame.left > viewport.width * 0.5, `${what}: the screen is a usable size`);
}

test('on a touch screen the key strip shows, its taps are keys, and the whole screen stays in view', async () => {
  const { context, page } = await newPage({ viewport: { width: 810, height: 1080 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  // Paced, so that the tap that stops the run comes before any truth cycle could end it.
  await page.goto(`${origin}dendra.html?pace=20`);
  await waitForText(page, 'Version 1.0');
  assert.equal(await page.isVisible('#key-strip'), true, 'shown on a touch screen');
  await assertWholeScreenVisible(page, 'portrait');
  await page.tap('#key-strip button[data-key="Enter"]');
  await waitForText(page, 'MAIN MENU');
  await page.tap('#key-strip button[data-key="2"]');
  await waitForText(page, 'training cycle');
  await page.tap('#key-strip button[data-key="1"]');
  await waitForText(page, 'MAIN MENU');
  await page.tap('#key-strip button[data-key="4"]');
  await waitForText(page, 'NUMERICAL ANALYSIS');
  await page.tap('#key-strip button[data-key="4"]');
  await waitIdle(page);
  const calculation = await screenText(page);
  await page.tap('#key-strip button[data-key="Esc"]');
  await waitIdle(page);
  assert.notEqual(await screenText(page), calculation, 'Esc left the calculation screen');
  await waitForText(page, 'NUMERICAL ANALYSIS');

  await page.setViewportSize({ width: 1080, height: 810 });
  await page.waitForTimeout(200);
  await assertWholeScreenVisible(page, 'landscape');
  await context.close();

  // Without touch it waits to be asked for.
  const desk = await newPage();
  await desk.page.goto(`${origin}kemtab.html`);
  await waitForText(desk.page, 'F1-units');
  assert.equal(await desk.page.isVisible('#key-strip'), false);
  await desk.page.click('#key-strip-toggle');
  assert.equal(await desk.page.isVisible('#key-strip'), true);
  await desk.page.click('#key-strip button[data-key="F1"]');
  await waitIdle(desk.page);
  assert.match(await screenText(desk.page), /UNITS/i);
  await desk.context.close();
});

// --- kemtab's report -----------------------------------------------------------------------

test('kemtab\'s F5 in the page: the print layout and the saved text are what --print-to writes', async () => {
  for (const symbol of ['fe', 'h', 'u']) {
    const folder = fs.mkdtempSync(path.join(scratch, `report-${symbol}-`));
    for (const name of ['element.dat', 'kemtab.bsv']) fs.copyFileSync(path.join(kemtabData, name), path.join(folder, name));
    await nativeRun(`${nativeKemtab} --print-to report.txt ${symbol}`, [
      { wait: 'F1-units', keys: ['F5'] }, { wait: 'ESC to end', keys: ['Space'] }, { wait: 'F1-units', keys: ['Escape'] },
    ], folder);
    const expected = fs.readFileSync(path.join(folder, 'report.txt'), 'utf8');

    const { context, page } = await newPage();
    await page.goto(`${origin}kemtab.html?symbol=${symbol}`);
    await waitForText(page, 'F1-units');
    await page.focus('#screen');
    await press(page, 'F5', 'Space');
    await page.waitForFunction(() => window.printCalls === 1);
    const sheets = await page.$$eval('#print-document pre.sheet', (pres) => pres.map((pre) => pre.textContent));
    assert.equal(sheets.length, 1, `${symbol}: one sheet`);
    const laidOut = sheets.map((sheet) => `${sheet.split('\n').join('\r\n')}\r\n\f\r\n`).join('');
    assert.equal(laidOut, expected, `${symbol}: the print layout`);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-report')]);
    const saved = path.join(folder, 'saved.txt');
    await download.saveAs(saved);
    assert.equal(fs.readFileSync(saved, 'utf8'), expected, `${symbol}: the text file`);
    assert.equal(download.suggestedFilename(), `kemtab-report-${symbol[0].toUpperCase()}${symbol.slice(1)}.txt`);
    const font = await page.$eval('#print-document pre.sheet', (pre) => {
      const media = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules]).find((rule) => rule.media && rule.media.mediaText === 'print');
      return media ? media.cssText : '';
    });
    assert.match(font, /monospace/, 'a fixed-width font on paper');
    await context.close();
  }
});

// --- offline and installable -------------------------------------------------------------

test('after one visit both programs start with no network, and the site is installable', async () => {
  // A profile of its own: a private window's site cannot be installed.
  const context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(scratch, 'profile-')), {
    executablePath: '/usr/bin/chromium', args: browserArgs, viewport: { width: 1000, height: 760 },
  });
  try {
    const { page } = await newPage({}, context);
    await page.goto(`${origin}index.html`);
    // The offline copy whole and in charge of the page.
    await untilTrue(page, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return Boolean(registration && registration.active && registration.active.state === 'activated' &&
                     navigator.serviceWorker.controller && (await caches.match('dendra.wasm')) &&
                     (await caches.match('kemtab.wasm')));
    });
    const session = await context.newCDPSession(page);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'installable');

    await context.setOffline(true);
    await openDendra(page, '?dir=offline');
    await press(page, 'a', '8', 'a');
    await waitForText(page, 'MAIN MENU');
    await page.goto(`${origin}kemtab.html?symbol=fe`);
    await waitForText(page, 'Iron');
    await page.goto(`${origin}folders.html`);
    await page.waitForSelector('tr[data-folder="offline"]');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});


test('a new version of the site replaces the kept one at the next visit, and the folders stay', async () => {
  const copy = path.join(scratch, 'published');
  fs.cpSync(site, copy, { recursive: true });
  const published = await serveSite(copy);
  const { context, page } = await newPage();
  try {
    const address = published.origin;
    await page.goto(`${address}folders.html`);
    await page.fill('#new-folder-name', 'kept');
    await page.click('#make-folder button');
    await page.waitForSelector('tr[data-folder="kept"]');
    const active = async (name) => {
      const registration = await navigator.serviceWorker.getRegistration();
      const names = await caches.keys();
      return Boolean(registration && registration.active && registration.active.state === 'activated' &&
                     (name === null || (names.length === 1 && names[0] === name)) &&
                     (await caches.match('kemtab.wasm')));
    };
    await untilTrue(page, active, null);

    // Published: a changed page, and the worker the build writes for it, later than the
    // first visit (the server's dates count whole seconds).
    fs.writeFileSync(path.join(copy, 'index.html'),
                     fs.readFileSync(path.join(copy, 'index.html'), 'utf8').replace('</h1>', '</h1><p id="new-version">new</p>'));
    const worker = path.join(copy, 'service-worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const version = '[0-9a-f]+';/, "const version = 'published';"));
    const later = Date.now() / 1000 + 60;
    for (const file of [worker, path.join(copy, 'index.html')]) fs.utimesSync(file, later, later);

    await page.goto(`${address}index.html`);
    assert.equal(await page.$('#new-version'), null, 'this visit still shows the kept version');
    await untilTrue(page, active, 'dendra-kemtab-published');
    await page.goto(`${address}index.html`);
    assert.equal(await page.textContent('#new-version'), 'new', 'the next visit shows the new version');
    await page.goto(`${address}folders.html`);
    await page.waitForSelector('tr[data-folder="kept"]');
    assert.deepEqual(await storedFolder(page, 'kept'), {}, 'the folder stays');
  } finally {
    await context.close();
    published.serving.kill();
  }
});
