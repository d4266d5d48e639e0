// The page of LuMaNo's web edition: the console in a terminal, the graphics window as a canvas, and
// the program, started afresh whenever the player asks after the farewell.
import { Terminal } from './xterm.mjs';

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

const term = new Terminal({
  cols: 80, rows: 25, scrollback: 0, theme: theme(), cursorBlink: false,
  fontFamily: 'DejaVu Sans Mono, Liberation Mono, Menlo, Consolas, monospace', fontSize: 16,
});
term.open(document.getElementById('terminal'));
// The terminal takes keys from its hidden input field, and draws its own cursor. Read-only, the
// field blinks no caret of its own, which would wake the page twice a second while it waits.
term.textarea.readOnly = true;
// Every key typed into the page is the terminal's: a click beside it (on the canvas, on the page)
// leaves the keys with it. Only the offer of a fresh run takes them once the program has ended.
// A press of the mouse beside the terminal keeps the focus where it is, so a key typed right
// after the click cannot reach the page before the focus is back; the blur handler is for what
// still takes it away (another window, the keyboard's own ways).
document.addEventListener('mousedown', (event) => {
  const target = event.target instanceof Element ? event.target : null;
  if (target && target.closest('#terminal, button, a, input, select, textarea')) return;
  event.preventDefault();
});
term.textarea.addEventListener('blur', () => setTimeout(() => {
  if (document.activeElement === document.body || document.activeElement === null) term.focus();
}));
term.focus();

// What is typed waits here, in order, from the first moment on, until the program takes it.
const typed = [];
let wake = null;
const encoder = new TextEncoder();
term.onData((data) => {
  typed.push(encoder.encode(data));
  if (wake) wake();
});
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

// The program's files, fetched once for every run.
const wasm = WebAssembly.compileStreaming(fetch('lumano.wasm'));
const data = fetch('lumano.data').then((response) => response.arrayBuffer());

const again = document.getElementById('again');
const againButton = document.getElementById('again-button');
const page = { term, ready: false, ended: null, runs: 0 };
window.lumanoPage = page;

async function start() {
  const [compiled, files] = await Promise.all([wasm, data]);
  page.runs += 1;
  // The program asks the terminal for its background once, at its start: the terminal keeps the
  // theme the run began with, and a change of the page's theme shows from the next run on.
  term.options.theme = theme();
  const print = (text) => term.write(`${text}\r\n`);
  await createLumano({
    print,
    printErr: print,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    getPreloadedPackage: () => files.slice(0),
    preRun: [() => { page.ready = true; }],
    lumanoWrite: (bytes) => term.write(bytes),
    lumanoTakeInput: takeInput,
    lumanoInputQueued: () => typed.length > 0,
    lumanoCanvasOpen(width, height) {
      canvas.width = width;
      canvas.height = height;
      context.fillStyle = '#000';
      context.fillRect(0, 0, width, height);
      canvas.classList.add('open');
      fit();
    },
    lumanoCanvasPut(pixels, x, y, width, height) {
      context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), x, y);
    },
    lumanoCanvasClose() {
      canvas.classList.remove('open');
      context.clearRect(0, 0, canvas.width, canvas.height);
    },
    lumanoEnded(status) {
      page.ready = false;
      // Offered once the terminal has drawn the program's last bytes.
      term.write('', () => {
        page.ended = status;
        again.hidden = false;
        againButton.focus();
      });
    },
  });
}

againButton.addEventListener('click', () => {
  again.hidden = true;
  page.ended = null;
  typed.length = 0;
  term.reset();
  term.focus();
  start();
});

start();
