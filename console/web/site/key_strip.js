'use strict';
// The on-screen key strip, for a tablet or a keyboard without F-keys: the keys the two
// programs take, large enough for a finger. A tap is the key, as the keyboard gives it.
// Shown on touch screens and with ?keys=1, hidden with ?keys=0; the link under the screen
// shows or hides it.
(function () {
  const extendedBase = 256;
  const rowsOfKeys = [
    [['1', 0x31], ['2', 0x32], ['3', 0x33], ['4', 0x34], ['5', 0x35], ['6', 0x36], ['7', 0x37], ['8', 0x38],
     ['9', 0x39], ['0', 0x30], ['X', 0x58]],
    [['Esc', 27], ['Enter', 13], ['\u2190', extendedBase + 75], ['\u2191', extendedBase + 72],
     ['\u2193', extendedBase + 80], ['\u2192', extendedBase + 77], ['F1', extendedBase + 59],
     ['F2', extendedBase + 60], ['F3', extendedBase + 61], ['F4', extendedBase + 62], ['F5', extendedBase + 63],
     ['F10', extendedBase + 68]],
  ];
  const names = { '\u2190': 'Left', '\u2191': 'Up', '\u2193': 'Down', '\u2192': 'Right' };

  function wanted() {
    const setting = new URLSearchParams(window.location.search).get('keys');
    if (setting === '1') return true;
    if (setting === '0') return false;
    return window.matchMedia('(pointer: coarse)').matches;
  }

  function build() {
    const strip = document.createElement('div');
    strip.id = 'key-strip';
    strip.setAttribute('role', 'group');
    strip.setAttribute('aria-label', 'Keys');
    for (const keys of rowsOfKeys) {
      const row = document.createElement('div');
      row.className = 'key-row';
      for (const [label, code] of keys) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.dataset.key = label;
        button.setAttribute('aria-label', names[label] || label);
        // On the press, not the release: no wait for a double tap, and the screen keeps
        // the focus so the keyboard goes on working too.
        button.addEventListener('pointerdown', (event) => {
          event.preventDefault();
          if (window.screenHost) window.screenHost.pressKey(code);
        });
        button.addEventListener('click', (event) => {
          // A click without a pointer press: the keyboard's Enter or Space on the button.
          if (event.detail === 0 && window.screenHost) window.screenHost.pressKey(code);
        });
        row.appendChild(button);
      }
      strip.appendChild(row);
    }
    return strip;
  }

  function show(on) {
    const strip = document.getElementById('key-strip');
    strip.hidden = !on;
    const toggle = document.getElementById('key-strip-toggle');
    if (toggle) toggle.textContent = on ? 'Hide the keys' : 'Keys on the screen';
    if (window.screenHost) window.screenHost.fit();
  }

  function install() {
    const below = document.getElementById('below-screen');
    if (!below) return;
    below.insertBefore(build(), below.firstChild);
    const toggle = document.createElement('a');
    toggle.id = 'key-strip-toggle';
    toggle.href = '#';
    toggle.addEventListener('click', (event) => {
      event.preventDefault();
      show(document.getElementById('key-strip').hidden);
    });
    const links = below.querySelector(':scope > p:last-of-type') || below;
    links.append(' \u00b7 ', toggle);
    show(wanted());
    // A tablet turned round: the screen is fitted again with the strip below it.
    window.addEventListener('orientationchange', () => setTimeout(() => window.screenHost && window.screenHost.fit(), 100));
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', install);
  else install();
})();
