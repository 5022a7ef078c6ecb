'use strict';
// The page's side of the programs' device: it draws the cells and pixels the program
// presents, hands keys in, plays tones and keeps kemtab's reports. Every screen, text,
// number and key rule is the program's own; nothing of them is repeated here.
(function () {
  const columns = 80;
  const rows = 25;
  const glyphWidth = 8;
  const glyphHeight = 16;
  const textWidth = columns * glyphWidth;   // 640
  const textHeight = rows * glyphHeight;    // 400
  const graphicsWidth = 640;
  const graphicsHeight = 200;
  // The graphics screen is shown at 4:3: its 200 rows in 480 (the program says which
  // pixel row each shows).
  const graphicsShownHeight = 480;
  // The surround, in screen pixels, on each side of the text area.
  const borderPixels = 16;
  // A blinking character is shown for 16 frames of a 70 Hz display, then hidden for 16.
  const blinkPhaseMs = 16 * 1000 / 70;
  const extendedBase = 256;

  // The 16 colours of the text palette, as the program gives them.
  let palette = Array.from({ length: 16 }, () => [0, 0, 0]);
  const cssColour = (c) => `rgb(${palette[c][0]},${palette[c][1]},${palette[c][2]})`;

  const extendedKeys = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
    Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  const ordinaryKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  function remember(list, value) {
    list.push(value);
    if (list.length > 500) list.shift();
  }

  function messageArea() { return document.getElementById('message'); }

  function say(text) {
    const area = messageArea();
    const line = document.createElement('p');
    line.textContent = text;
    area.appendChild(line);
  }

  class ScreenHost {
    constructor(frame, canvas) {
      this.frame = frame;
      this.canvas = canvas;
      this.context = canvas.getContext('2d', { alpha: false });
      this.cells = new Uint8Array(columns * rows * 2);
      this.drawn = new Int32Array(columns * rows).fill(-1);
      this.border = 0;
      this.mode = 'none';
      this.keys = [];
      this.waiting = null;
      this.ended_ = false;
      this.blinkOn = true;
      this.frameRequested = false;
      this.framesDrawn = 0;
      this.reports = [];
      // When keys came and waits began (performance.now()), for the benchmarks: the last
      // few hundred of each.
      this.keyTimes = [];
      this.waitTimes = [];
      this.audio = null;
      this.font = null;
      this.unicode = null;
      this.cp437 = new Map();
      this.altDigits = false;
      this.textImage = this.context.createImageData(textWidth, textHeight);
      this.graphicsImage = null;
      const turn = new MessageChannel();
      this.turnWaiters = [];
      turn.port1.onmessage = () => { const waiter = this.turnWaiters.shift(); if (waiter) waiter(); };
      this.turnPort = turn.port2;
      setInterval(() => this.toggleBlink(), blinkPhaseMs);
      window.addEventListener('resize', () => this.fit());
      canvas.addEventListener('keydown', (event) => this.keyDown(event));
      canvas.addEventListener('keyup', (event) => { if (event.key === 'Alt' || event.key === 'F10') event.preventDefault(); });
      canvas.addEventListener('mousedown', () => canvas.focus());
    }

    // --- from the program -------------------------------------------------------------

    configure(altDigits, font, unicode, colours, graphicsRows) {
      palette = Array.from({ length: 16 }, (_, c) => Array.from(colours.subarray(3 * c, 3 * c + 3)));
      this.graphicsRows = graphicsRows;
      this.drawn.fill(-1);
      if (this.mode === 'text') this.frame.style.backgroundColor = cssColour(this.border);
      this.altDigits = altDigits;
      this.font = font;
      this.unicode = unicode;
      for (let code = 0; code < 256; ++code) {
        if (unicode[code] !== 0 && !this.cp437.has(unicode[code])) this.cp437.set(unicode[code], code);
      }
    }

    presentText(cells, border) {
      if (this.mode !== 'text') {
        this.mode = 'text';
        this.canvas.width = textWidth;
        this.canvas.height = textHeight;
        this.drawn.fill(-1);
        this.fit();
      }
      this.cells.set(cells);
      if (border !== this.border) {
        this.border = border;
        this.frame.style.backgroundColor = cssColour(border);
      }
      this.requestFrame();
    }

    presentGraphics(pixels) {
      if (this.mode !== 'graphics') {
        this.mode = 'graphics';
        this.canvas.width = graphicsWidth;
        this.canvas.height = graphicsShownHeight;
        this.graphicsImage = this.context.createImageData(graphicsWidth, graphicsShownHeight);
        this.frame.style.backgroundColor = cssColour(0);
        this.border = 0;
        this.fit();
      }
      this.pixels = pixels.slice();
      const data = this.graphicsImage.data;
      const [off, on] = [palette[0], palette[15]];
      for (let row = 0; row < graphicsShownHeight; ++row) {
        const source = this.graphicsRows[row] * graphicsWidth;
        for (let x = 0; x < graphicsWidth; ++x) {
          const colour = pixels[source + x] ? on : off;
          const at = 4 * (row * graphicsWidth + x);
          data[at] = colour[0];
          data[at + 1] = colour[1];
          data[at + 2] = colour[2];
          data[at + 3] = 255;
        }
      }
      this.graphicsDirty = true;
      this.requestFrame();
    }

    takeKey() {
      if (this.keys.length === 0) return -1;
      return this.keys.shift();
    }

    keyWaiting() { return this.keys.length > 0; }

    waitForKey(milliseconds) {
      if (this.keys.length > 0) return Promise.resolve(true);
      remember(this.waitTimes, performance.now());
      return new Promise((resolve) => {
        const timer = setTimeout(() => { this.waiting = null; resolve(false); }, milliseconds);
        this.waiting = () => { clearTimeout(timer); this.waiting = null; resolve(true); };
      });
    }

    // A turn for the page while the program works flat out: drawing and keys.
    takeTurn() {
      return new Promise((resolve) => { this.turnWaiters.push(resolve); this.turnPort.postMessage(0); });
    }

    tone(frequency, seconds) {
      if (this.audio === null || !(frequency > 0) || !(seconds > 0)) return;
      const now = this.audio.currentTime;
      const oscillator = this.audio.createOscillator();
      const gain = this.audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = Math.min(frequency, 20000);
      gain.gain.value = 0.08;
      oscillator.connect(gain).connect(this.audio.destination);
      oscillator.start(now);
      oscillator.stop(now + Math.min(seconds, 5));
    }

    message(text) { say(text); }

    print(text, layout) {
      this.reports.push(text);
      if (window.printReport) {
        window.printReport(text, layout);
        return;
      }
      const list = document.getElementById('reports');
      if (!list) return;
      list.hidden = false;
      const pre = document.createElement('pre');
      pre.textContent = text;
      list.appendChild(pre);
    }

    ended(status) {
      this.ended_ = true;
      this.status = status;
      const name = document.body.dataset.program;
      say(`${name} has ended${status === 0 ? '' : ` (status ${status})`}. Reload the page to start it again.`);
    }

    // --- keys ------------------------------------------------------------------------

    keyDown(event) {
      if (this.ended_) return;
      const code = this.keyCode(event);
      if (code === null) return;
      // The browser's own use of the key (help, reload, menu, find) does not happen.
      event.preventDefault();
      if (this.audio === null && window.AudioContext) this.audio = new AudioContext();
      // A key held down repeats only as fast as the program takes it.
      if (event.repeat && this.keys.length > 0) return;
      this.pressKey(code);
    }

    // A key for the program, from the keyboard or the page's key strip.
    pressKey(code) {
      if (this.ended_) return;
      this.keys.push(code);
      remember(this.keyTimes, performance.now());
      if (this.waiting) this.waiting();
    }

    keyCode(event) {
      if (event.altKey && /^Digit[0-9]$/.test(event.code)) {
        const digit = Number(event.code.slice(5));
        if (this.altDigits) return extendedBase + (digit === 0 ? extendedKeys.F10 : extendedKeys.F1 + digit - 1);
        return 0x30 + digit;
      }
      if (event.ctrlKey || event.metaKey) return null;
      if (event.key in extendedKeys) return extendedBase + extendedKeys[event.key];
      if (event.key in ordinaryKeys) return ordinaryKeys[event.key];
      if (event.key.length === 1 || (event.key.length === 2 && event.key.codePointAt(0) > 0xffff)) {
        const unicode = event.key.codePointAt(0);
        if (unicode < 0x80) return unicode;
        const code = this.cp437.get(unicode);
        return code === undefined ? null : code;
      }
      return null;
    }

    // --- drawing ---------------------------------------------------------------------

    requestFrame() {
      if (this.frameRequested) return;
      this.frameRequested = true;
      requestAnimationFrame(() => { this.frameRequested = false; this.draw(); });
    }

    toggleBlink() {
      this.blinkOn = !this.blinkOn;
      if (this.mode !== 'text') return;
      let blinking = false;
      for (let i = 0; i < columns * rows; ++i) {
        if (this.cells[2 * i + 1] & 0x80) {
          this.drawn[i] = -1;
          blinking = true;
        }
      }
      // A screen without a blinking character costs nothing here.
      if (blinking) this.requestFrame();
    }

    draw() {
      if (this.mode === 'graphics') {
        if (this.graphicsDirty) this.context.putImageData(this.graphicsImage, 0, 0);
        this.graphicsDirty = false;
        ++this.framesDrawn;
        return;
      }
      if (this.mode !== 'text' || this.font === null) return;
      const data = this.textImage.data;
      let top = rows;
      let bottom = -1;
      for (let i = 0; i < columns * rows; ++i) {
        const character = this.cells[2 * i];
        const attribute = this.cells[2 * i + 1];
        const shown = (attribute & 0x80) && !this.blinkOn ? attribute & 0x70 : attribute;
        const key = (character << 8) | shown;
        if (this.drawn[i] === key) continue;
        this.drawn[i] = key;
        const row = Math.floor(i / columns);
        const column = i % columns;
        top = Math.min(top, row);
        bottom = Math.max(bottom, row);
        const visible = !((attribute & 0x80) && !this.blinkOn);
        const fg = palette[attribute & 0x0f];
        const bg = palette[(attribute >> 4) & 0x07];
        for (let line = 0; line < glyphHeight; ++line) {
          const bits = visible ? this.font[character * glyphHeight + line] : 0;
          let at = 4 * ((row * glyphHeight + line) * textWidth + column * glyphWidth);
          for (let bit = 0; bit < glyphWidth; ++bit, at += 4) {
            const colour = (bits >> (7 - bit)) & 1 ? fg : bg;
            data[at] = colour[0];
            data[at + 1] = colour[1];
            data[at + 2] = colour[2];
            data[at + 3] = 255;
          }
        }
      }
      if (bottom >= 0) {
        this.context.putImageData(this.textImage, 0, 0, 0, top * glyphHeight, textWidth,
                                  (bottom - top + 1) * glyphHeight);
      }
      ++this.framesDrawn;
    }

    // The screen as large as the window allows: whole multiples of the screen's pixels in
    // device pixels where they fit, so every pixel stays sharp.
    fit() {
      const ratio = window.devicePixelRatio || 1;
      const reserved = document.getElementById('below-screen');
      const spareHeight = Math.max(100, window.innerHeight - (reserved ? reserved.offsetHeight : 0) - 8);
      const width = window.innerWidth * ratio;
      const height = spareHeight * ratio;
      const outerWidth = textWidth + 2 * borderPixels;
      const shownRows = this.mode === 'graphics' ? graphicsShownHeight : textHeight;
      const outerHeight = shownRows + 2 * borderPixels;
      let scale = Math.floor(Math.min(width / outerWidth, height / outerHeight));
      if (scale < 1) scale = Math.min(width / outerWidth, height / outerHeight);
      const shownWidth = textWidth * scale / ratio;
      // The graphics screen is shown at 4:3, in the text screen's width.
      const shownHeight = shownRows * scale / ratio;
      this.canvas.style.width = `${shownWidth}px`;
      this.canvas.style.height = `${shownHeight}px`;
      this.frame.style.padding = `${borderPixels * scale / ratio}px`;
      this.scale = scale;
    }

    // --- for the tests ---------------------------------------------------------------

    text() {
      const lines = [];
      for (let row = 0; row < rows; ++row) {
        let line = '';
        for (let column = 0; column < columns; ++column) {
          const code = this.cells[2 * (row * columns + column)];
          const unicode = this.unicode ? this.unicode[code] : 0x20;
          line += String.fromCodePoint(unicode === 0 ? 0x20 : unicode);
        }
        lines.push(line);
      }
      return lines;
    }

    // The graphics screen's 200 rows of 640 pixels as "0" and "1", or null while the text
    // screen shows.
    graphicsPixels() {
      if (this.mode !== 'graphics') return null;
      const lines = [];
      for (let y = 0; y < graphicsHeight; ++y) {
        lines.push(Array.from(this.pixels.subarray(y * graphicsWidth, (y + 1) * graphicsWidth)).join(''));
      }
      return lines;
    }

    attributes() {
      const lines = [];
      for (let row = 0; row < rows; ++row) {
        const line = [];
        for (let column = 0; column < columns; ++column) line.push(this.cells[2 * (row * columns + column) + 1]);
        lines.push(line);
      }
      return lines;
    }

    // The program waits for a key with none waiting, and the page has drawn what it showed.
    idle() { return (this.waiting !== null || this.ended_) && this.keys.length === 0 && !this.frameRequested; }
  }

  async function fetchBytes(name) {
    let response;
    try {
      response = await fetch(name);
    } catch (error) {
      throw new Error(`${name}: could not be loaded (${error.message})`);
    }
    if (!response.ok) throw new Error(`${name}: could not be loaded (${response.status} ${response.statusText})`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The page's settings as the program's command line: name=value is --name=value, and
  // kemtab's symbol is the command tail. The program's own reading judges them.
  function commandLine(program) {
    const words = [];
    for (const [name, value] of new URLSearchParams(window.location.search)) {
      // The page's own settings: its folder, a teacher's start, the key strip.
      if (['dir', 'weights', 'keys'].includes(name)) continue;
      if (program === 'kemtab' && name === 'symbol') {
        if (value !== '') words.push(value);
      } else {
        words.push(`--${name}=${value}`);
      }
    }
    return words;
  }

  // `hooks.beforeMain(FS)` puts files in place before the program starts; the program's
  // synced folders go to `hooks.pageStorage.synced()`.
  async function startProgram(program, dataFiles, hooks = {}) {
    const frame = document.getElementById('screen-frame');
    const canvas = document.getElementById('screen');
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      say(`${program} needs a browser with WebAssembly, which this one does not have or has turned off.`);
      return;
    }
    const host = new ScreenHost(frame, canvas);
    window.screenText = () => host.text();
    window.screenAttributes = () => host.attributes();
    window.screenIdle = () => host.idle();
    window.screenPixels = () => host.graphicsPixels();
    window.screenHost = host;
    host.fit();
    canvas.focus();
    let wasm;
    let script;
    const data = {};
    try {
      [wasm, script] = await Promise.all([fetchBytes(`${program}.wasm`), fetchBytes(`${program}.js`)]);
      for (const name of dataFiles) data[name] = await fetchBytes(name);
    } catch (error) {
      say(error.message);
      return;
    }
    window.Module = {
      screenHost: host,
      pageStorage: hooks.pageStorage,
      wasmBinary: wasm,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => say(`${program} stopped: ${what}`),
      onRuntimeInitialized: () => {
        const FS = window.Module.FS;
        if (dataFiles.length > 0) {
          FS.mkdir(`/${program}`);
          for (const name of dataFiles) FS.writeFile(`/${program}/${name}`, data[name]);
        }
        if (hooks.beforeMain) hooks.beforeMain(FS);
        window.Module.callMain(commandLine(program));
      },
    };
    const element = document.createElement('script');
    element.textContent = new TextDecoder().decode(script);
    document.body.appendChild(element);
  }

  window.startProgram = startProgram;
})();
