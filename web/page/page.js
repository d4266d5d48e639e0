// The page of LuMaNo's web edition: the console in a terminal, the graphics window as a canvas,
// keys on the screen for touch, and the program, started afresh whenever the player asks after the
// farewell. The build stamps each file's name with the build's version, for the caches.
// The program starts as soon as its files are there, while the terminal may still be coming: what
// it writes meanwhile waits for the terminal.
const terminalModule = import('./xterm.mjs?v=@VERSION@');
terminalModule.catch(() => {});
let term = null;
const early = [];

// The sixteen console colours, in the terminal's order (its blue is the console's 1, its red 4).
const ansi = {
  black: '#000000', red: '#a80000', green: '#00a800', yellow: '#a85400',
  blue: '#0000a8', magenta: '#a800a8', cyan: '#00a8a8', white: '#a8a8a8',
  brightBlack: '#545454', brightRed: '#fc5454', brightGreen: '#54fc54', brightYellow: '#fcfc54',
  brightBlue: '#5454fc', brightMagenta: '#fc54fc', brightCyan: '#54fcfc', brightWhite: '#fcfcfc',
};
const darkScheme = matchMedia('(prefers-color-scheme: dark)');
const theme = () => darkScheme.matches
  ? { ...ansi, background: '#000000', foreground: '#a8a8a8', cursor: '#a8a8a8' }
  // On a light terminal the program draws every cell on black: a grey cursor shows on both.
  : { ...ansi, background: '#ffffff', foreground: '#000000', cursor: '#808080' };

const status = document.getElementById('status');
// A plain message in the terminal's place: what went wrong and what to do.
function fail(text) {
  status.textContent = text;
  status.className = 'failure';
  status.setAttribute('role', 'alert');
  status.hidden = false;
  page.failed = text;
}
const page = { ready: false, ended: null, runs: 0, failed: null };
window.lumanoPage = page;

// What is typed waits here, in order, from the first moment on, until the program takes it.
const typed = [];
let wake = null;
const encoder = new TextEncoder();
function deliver(data) {
  typed.push(encoder.encode(data));
  if (wake) wake();
}
// Whole chunks (one key, one paste, one answer of the terminal) up to `capacity` bytes; a chunk
// longer than that is cut.
function take(capacity) {
  const parts = [];
  let length = 0;
  while (typed.length && length + typed[0].length <= capacity) {
    const chunk = typed.shift();
    parts.push(chunk);
    length += chunk.length;
  }
  if (!length && typed.length) {
    parts.push(typed[0].subarray(0, capacity));
    typed[0] = typed[0].subarray(capacity);
    length = capacity;
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const part of parts) { bytes.set(part, at); at += part.length; }
  return bytes;
}
function takeInput(capacity, timeoutMs) {
  if (typed.length) return Promise.resolve(take(capacity));
  return new Promise((resolve) => {
    let timer = 0;
    wake = () => { wake = null; clearTimeout(timer); resolve(take(capacity)); };
    if (timeoutMs >= 0) timer = setTimeout(() => { wake = null; resolve(new Uint8Array(0)); }, timeoutMs);
  });
}

// The canvas shows the surface scaled to fit its place: by whole factors when there is room (each
// pixel exact), smoothly down when there is not, always in device pixels.
const canvas = document.getElementById('canvas');
const place = document.getElementById('graphics');
const context = canvas.getContext('2d');
const canvasLabel = canvas.getAttribute('aria-label');
const pictureText = document.getElementById('picture-text');
function fit() {
  const ratio = devicePixelRatio || 1;
  const room = place.getBoundingClientRect();
  let scale = Math.min(room.width * ratio / canvas.width, room.height * ratio / canvas.height);
  scale = scale >= 1 ? Math.floor(scale) : Math.max(scale, 0.05);
  // Nearest-neighbour scaling down would drop whole lines of pixels: below 1 it is smooth.
  canvas.style.imageRendering = scale >= 1 ? 'pixelated' : 'auto';
  canvas.style.width = `${canvas.width * scale / ratio}px`;
  canvas.style.height = `${canvas.height * scale / ratio}px`;
}
new ResizeObserver(fit).observe(place);
addEventListener('resize', fit);
fit();

// The program's files, fetched once for every run (the page's head has asked for them already).
const noWasm = typeof WebAssembly !== 'object';
const { wasm, data, missing } = window.lumanoFiles || {};

const again = document.getElementById('again');
const againButton = document.getElementById('again-button');

async function start() {
  if (noWasm) return;  // said by the page's own script already
  let compiled, files;
  try {
    [compiled, files] = await Promise.all([wasm, data]);
  } catch (error) {
    fail(error.message);
    return;
  }
  if (typeof createLumano !== 'function') {
    fail(missing('lumano.js', 'poslužitelj nije poslao program za učitavanje'));
    return;
  }
  page.runs += 1;
  // The program asks the terminal for its background once, at its start: the terminal keeps the
  // theme the run began with, and a change of the page's theme shows from the next run on.
  if (term) term.options.theme = theme();
  const show = (data) => {
    if (!term) {
      early.push(data);
      return;
    }
    status.hidden = true;
    term.write(data, keepFiles);
  };
  const print = (text) => show(`${text}\r\n`);
  await createLumano({
    print,
    printErr: print,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    getPreloadedPackage: () => files.slice(0),
    preRun: [() => { page.ready = true; }],
    lumanoWrite: show,
    lumanoTakeInput: takeInput,
    lumanoInputQueued: () => typed.length > 0,
    lumanoCanvasOpen(width, height) {
      canvas.width = width;
      canvas.height = height;
      context.fillStyle = '#000';
      context.fillRect(0, 0, width, height);
      canvas.classList.add('open');
      fit();
      if (term) placeTerminal();
    },
    lumanoCanvasPut(pixels, x, y, width, height) {
      context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), x, y);
    },
    // The picture in words: the canvas's name, and said once by a screen reader as it changes.
    lumanoCanvasDescribe(text) {
      canvas.setAttribute('aria-label', text);
      pictureText.textContent = text;
    },
    lumanoCanvasClose() {
      canvas.setAttribute('aria-label', canvasLabel);
      pictureText.textContent = '';
      canvas.classList.remove('open');
      context.clearRect(0, 0, canvas.width, canvas.height);
      if (term) placeTerminal();
    },
    lumanoEnded(status) {
      page.ready = false;
      // Offered once the terminal has drawn the program's last bytes.
      const offer = () => {
        page.ended = status;
        again.hidden = false;
        againButton.focus();
      };
      if (term) term.write('', offer);
      else offer();
    },
  });
}

start().then(() => {}, (error) => fail(`Igra je stala: ${error}`));

againButton.addEventListener('click', () => {
  again.hidden = true;
  page.ended = null;
  typed.length = 0;
  term.reset();
  term.focus();
  start();
});


// Once the menu is up and the page has loaded, its files are kept for a visit with no network
// (where the browser allows a service worker: only on https or localhost), and the manifest is
// named, which has the browser fetch its icons: neither takes the link's bandwidth before.
const loaded = new Promise((resolve) => {
  if (document.readyState === 'complete') resolve();
  else addEventListener('load', resolve, { once: true });
});
let kept = false;
function keepFiles() {
  if (kept) return;
  kept = true;
  loaded.then(() => {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'lumano.webmanifest';
    document.head.appendChild(manifest);
    if ('serviceWorker' in navigator && !noWasm) {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    }
  });
}

// The terminal, once its module is there; a terminal that does not come is named.
let Terminal;
try {
  ({ Terminal } = await terminalModule);
} catch {
  fail(missing ? missing('xterm.mjs', 'poslužitelj nema datoteku ili se ne javlja')
    : 'Igra se nije mogla učitati: datoteka xterm.mjs nije stigla s poslužitelja.');
  throw new Error('xterm.mjs did not come');
}
const box = document.getElementById('terminal');
const fontFamily = 'DejaVu Sans Mono, Liberation Mono, Menlo, Consolas, monospace';
// The font size that fits, from one measure of the font's cell, so that the terminal opens at
// its size (each change of size costs the terminal a new measure and a whole redraw).
function fittingFont() {
  const probe = document.createElement('span');
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;line-height:normal;' +
    `font:100px ${fontFamily}`;
  probe.textContent = 'W'.repeat(10);
  document.body.appendChild(probe);
  const cell = probe.getBoundingClientRect();
  probe.remove();
  const room = box.getBoundingClientRect();
  if (!cell.width || !room.width) return 16;
  const size = Math.min(room.width / (80 * cell.width / 1000),
    room.height / (25 * cell.height / 100));
  return Math.max(4, Math.min(16, Math.floor(size * 10) / 10));
}
term = new Terminal({
  cols: 80, rows: 25, scrollback: 0, theme: theme(), cursorBlink: false,
  fontFamily, fontSize: fittingFont(),
});
page.term = term;
term.open(box);
term.textarea.setAttribute('aria-label', 'Unos tipki za igru');

// The screen's text for screen readers: a live region of the 25 rows, of which only the rows
// that changed are replaced, so that a reader says what is new. (The terminal's own screen reader
// mode would drop a soft keyboard's text.)
const reader = document.getElementById('screen-text');
const readerRows = Array.from({ length: 25 },
  () => reader.appendChild(document.createElement('div')));
let readerTimer = 0;
function readScreen() {
  readerTimer = 0;
  const buffer = term.buffer.active;
  readerRows.forEach((row, y) => {
    const text = buffer.getLine(buffer.viewportY + y)?.translateToString(true).trimEnd() ?? '';
    if (row.textContent !== text) row.textContent = text;
  });
}
term.onWriteParsed(() => {
  if (!readerTimer) readerTimer = setTimeout(readScreen, 100);
});
// The terminal takes keys from its hidden input field, and draws its own cursor. Read-only, the
// field blinks no caret of its own, which would wake the page twice a second while it waits; it
// takes text (a soft keyboard's, an IME's) only while the player has asked for the keyboard.
term.textarea.readOnly = true;

// The terminal's font is the largest (up to 16 px) at which its 80 x 25 cells fit the box the
// style sheet made for them, found by measuring what the terminal draws: its rows are whole
// device pixels high, so the height goes up by steps as the size does.
const screenElement = () => term.element.querySelector('.xterm-screen');
function setFont(size) {
  if (term.options.fontSize !== size) term.options.fontSize = size;
  const shown = screenElement().getBoundingClientRect();
  return { width: shown.width, height: shown.height };
}
// The largest size, in tenths of a pixel from 4 to `max`, whose drawn screen `fits`: each try's
// measure narrows the sizes between the largest that fitted and the smallest that did not.
function largestFont(fits, max) {
  let size = Math.min(max, term.options.fontSize);
  let best = 0;
  let worst = Infinity;
  for (let i = 0; i < 12; ++i) {
    const drawn = setFont(size);
    if (!drawn.width || !drawn.height) return;
    const ratio = fits(drawn);
    if (ratio >= 1) best = Math.max(best, size);
    else worst = Math.min(worst, size);
    const tenth = (v) => Math.round(v * 10) / 10;
    let next = Math.min(max, Math.floor(size * ratio * 10) / 10);
    if (next <= best) next = tenth(best + 0.1);
    if (next >= worst) next = tenth(worst - 0.1);
    if (next <= best || next >= worst || next > max || next < 4) break;
    size = next;
  }
  setFont(best || 4);
}

// On an upright phone the box shows the part of the screen that holds text (every cell that is
// not blank, and the cursor), as large as the width allows up to `zoomFont`; the whole 80 x 25
// when the player asks for it. The terminal keeps its font and is scaled, so that nothing of
// the page moves under the player's fingers.
const zoomQuery = matchMedia('(orientation: portrait) and (max-width: 599px) and (pointer: coarse)');
const zoomFont = 20;
const view = { whole: false, scale: 1, region: null };
page.view = view;
function textRegion() {
  const buffer = term.buffer.active;
  let left = 80, right = -1, top = 25, bottom = -1;
  const take = (x0, x1, y) => {
    left = Math.min(left, x0); right = Math.max(right, x1);
    top = Math.min(top, y); bottom = Math.max(bottom, y);
  };
  for (let y = 0; y < 25; ++y) {
    const text = buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? '';
    const first = text.search(/\S/);
    if (first >= 0) take(first, text.trimEnd().length - 1, y);
  }
  // The program hides the cursor only where it waits for nothing (a private flag of the pinned
  // terminal's; without it the cursor counts as shown).
  if (!term._core?.coreService?.isCursorHidden) take(buffer.cursorX, buffer.cursorX, buffer.cursorY);
  return right < 0 ? null : { left, right, top, bottom };
}
function placeTerminal() {
  const room = box.getBoundingClientRect();
  const screen = screenElement();
  if (!room.width || !room.height || !screen) return;
  const zoomed = zoomQuery.matches && !view.whole;
  let width = room.width;
  let height = room.height;
  if (zoomed && canvas.classList.contains('open')) {
    height = Math.max(height / 3, canvas.getBoundingClientRect().top - room.top - 4);
  }
  const cellWidth = screen.offsetWidth / 80;
  const cellHeight = screen.offsetHeight / 25;
  let region = { left: 0, right: 79, top: 0, bottom: 24 };
  if (zoomed) region = textRegion() || view.region || region;
  view.region = region;
  const cols = region.right - region.left + 1;
  const rows = region.bottom - region.top + 1;
  // A pixel to spare, so that placing on whole device pixels never puts an edge outside the box.
  const scale = !zoomed ? 1 : Math.max(1, Math.min((width - 1) / (cols * cellWidth),
    (height - 1) / (rows * cellHeight), zoomFont / term.options.fontSize));
  // Centred, on whole device pixels that keep the region's first cell inside the box.
  const ratio = devicePixelRatio || 1;
  const snap = (room, size, first) => {
    const at = (room - size) / 2 - first;
    const snapped = Math.round(at * ratio) / ratio;
    return snapped + first < 0 ? Math.ceil(at * ratio) / ratio : snapped;
  };
  const x = snap(width, cols * cellWidth * scale, region.left * cellWidth * scale);
  const y = snap(height, rows * cellHeight * scale, region.top * cellHeight * scale);
  view.scale = scale;
  term.element.style.transform = `translate(${x}px, ${y}px) scale(${scale})`;
}
function fitTerminal() {
  const room = box.getBoundingClientRect();
  if (!room.width || !screenElement()) return;
  largestFont((drawn) => Math.min(room.width / drawn.width, room.height / drawn.height), 16);
  placeTerminal();
}
// First called once the page is laid out: a measure now would lay it out in this task.
new ResizeObserver(fitTerminal).observe(box);
zoomQuery.addEventListener('change', fitTerminal);
// The view follows the screen once the terminal has drawn what was written.
let placing = 0;
term.onWriteParsed(() => {
  if (!placing) placing = requestAnimationFrame(() => { placing = 0; placeTerminal(); });
});
// Every key typed into the page is the terminal's: a click beside it (on the canvas, on the page)
// leaves the keys with it. Only the offer of a fresh run takes them once the program has ended.
// A press of the mouse beside the terminal keeps the focus where it is, so a key typed right
// after the click cannot reach the page before the focus is back; the blur handler is for what
// still takes it away (another window, the keyboard's own ways).
document.addEventListener('mousedown', (event) => {
  const target = event.target instanceof Element ? event.target : null;
  // The keys on the screen leave the keyboard (and a soft keyboard that is up) where it is.
  if (target && target.closest('#keys')) {
    event.preventDefault();
    return;
  }
  if (target && target.closest('#terminal, button, a, input, select, textarea')) return;
  event.preventDefault();
});
term.textarea.addEventListener('blur', () => setTimeout(() => {
  if (document.activeElement === document.body || document.activeElement === null) term.focus();
}));
term.focus();

// A keyboard that composes words (a phone's, an IME) hands the terminal its text only once the
// word is committed: each letter goes to the game as it comes into the composition instead, and
// of the committed text only what was not sent yet. A letter the keyboard changes afterwards has
// been played and stays played.
const ime = { sent: '', commit: false };
term.textarea.addEventListener('compositionstart', () => {
  ime.sent = '';
  ime.commit = true;
});
term.textarea.addEventListener('compositionupdate', (event) => {
  const text = event.data || '';
  if (text.length > ime.sent.length && text.startsWith(ime.sent)) {
    deliver(text.slice(ime.sent.length));
    ime.sent = text;
  }
});
// The terminal sends the committed text in a task of its own right after the composition's end
// (or at once, when a key ends it); a composition given up sends nothing, and this forgets it.
term.textarea.addEventListener('compositionend', () => setTimeout(() => { ime.commit = false; }));
term.onData((data) => {
  if (ime.commit) {
    ime.commit = false;
    if (!data.startsWith(ime.sent)) return;  // the keyboard's correction of letters played
    data = data.slice(ime.sent.length);
    if (!data) return;
  }
  deliver(data);
});
// What the program wrote before the terminal was there.
if (early.length) status.hidden = true;
for (const bytes of early.splice(0)) term.write(bytes, keepFiles);

// The keys on the screen send exactly what the keyboard's keys send: the arrows as the terminal
// sends them in its present cursor key mode, Enter as CR, Backspace as DEL.
const keyBytes = {
  enter: () => '\r',
  backspace: () => '\x7f',
  up: () => arrow('A'), down: () => arrow('B'), right: () => arrow('C'), left: () => arrow('D'),
};
function arrow(final) {
  return `${term.modes.applicationCursorKeysMode ? '\x1bO' : '\x1b['}${final}`;
}
function press(name) {
  if (page.ended !== null) return;
  term.input(keyBytes[name] ? keyBytes[name]() : name, true);
}
// A key goes as the finger comes down: a tap right after a swipe is no click for the browser,
// which takes it for the end of the swipe. A click counts only from the keyboard (Enter, Space).
const keys = document.getElementById('keys');
const keyOf = (event) =>
  (event.target instanceof Element ? event.target.closest('[data-key]') : null);
keys.addEventListener('pointerdown', (event) => {
  const key = keyOf(event);
  if (!key || !event.isPrimary || event.button > 0) return;
  event.preventDefault();
  press(key.dataset.key);
});
keys.addEventListener('click', (event) => {
  const key = keyOf(event);
  if (key && event.detail === 0) press(key.dataset.key);
});
// The system's keyboard comes up for the terminal's input field only when it takes text.
const softKeyboard = document.getElementById('soft-keyboard');
softKeyboard.addEventListener('click', () => {
  const on = term.textarea.readOnly;
  term.textarea.readOnly = !on;
  softKeyboard.setAttribute('aria-pressed', String(on));
  if (on) {
    term.focus();
  } else {
    term.textarea.blur();
    setTimeout(() => term.focus());
  }
});
// The whole 80 x 25 at once, or again the part that holds text: the key for it, or a double tap
// on the terminal.
const wholeScreen = document.getElementById('whole-screen');
function toggleWhole() {
  view.whole = !view.whole;
  wholeScreen.setAttribute('aria-pressed', String(view.whole));
  placeTerminal();
}
wholeScreen.addEventListener('click', toggleWhole);
// With a keyboard at hand the keys on the screen can go, and come back.
const root = document.documentElement;
function showKeys(shown) {
  root.classList.toggle('keys-hidden', !shown);
  try { localStorage.setItem('lumano-keys', shown ? 'shown' : 'hidden'); } catch { /* private */ }
}
try {
  if (localStorage.getItem('lumano-keys') === 'hidden') root.classList.add('keys-hidden');
} catch { /* private */ }
document.getElementById('keys-hide').addEventListener('click', () => showKeys(false));
document.getElementById('keys-show').addEventListener('click', () => showKeys(true));

// A swipe across the terminal is an arrow (for Sokoban and the labyrinth); a tap stays a tap.
let swipe = null;
let lastTap = -Infinity;
const consoleBox = document.getElementById('console');
consoleBox.addEventListener('touchstart', (event) => {
  const touch = event.touches[0];
  swipe = event.touches.length === 1 ? { x: touch.clientX, y: touch.clientY } : null;
}, { passive: true });
consoleBox.addEventListener('touchend', (event) => {
  const touch = event.changedTouches[0];
  if (!swipe || !touch) return;
  const dx = touch.clientX - swipe.x;
  const dy = touch.clientY - swipe.y;
  swipe = null;
  if (Math.max(Math.abs(dx), Math.abs(dy)) < 24) {
    if (Math.max(Math.abs(dx), Math.abs(dy)) < 10) {
      const now = event.timeStamp;
      if (now - lastTap < 350) {
        lastTap = -Infinity;
        toggleWhole();
      } else {
        lastTap = now;
      }
    }
    return;
  }
  if (Math.abs(dx) > Math.abs(dy)) press(dx > 0 ? 'right' : 'left');
  else press(dy > 0 ? 'down' : 'up');
}, { passive: true });
