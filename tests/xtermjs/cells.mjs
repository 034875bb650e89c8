// Feeds updates of terminal bytes to a headless xterm.js and prints every cell after each one.
//
//   node cells.mjs FILE COLUMNS ROWS
//
// FILE holds updates one after another, each as its length in decimal, a
// newline, then that many bytes. After each update has been parsed (the
// write's callback) the script prints a line "update N X Y HIDDEN REPLY"
// (the cursor's column and row from 1; 1 when it is hidden, 0 when shown,
// - when xterm.js does not say; the bytes the terminal answered while
// reading the update, in hex, - for none), then one line a cell, row by
// row:
//
//   CODEPOINT WIDTH FGMODE FG BGMODE BG BLINK BOLD INVERSE UNDERLINE ITALIC DIM
//
// CODEPOINT is the cell's first character (0 for an erased cell), a colour
// mode is d (default), p (16-colour palette, SGR 30-37 and 90-97), P (256
// colours, SGR 38;5) or r (24-bit, FG or BG as 0xRRGGBB in decimal), the
// flags 0 or 1. Exit status 2 is a usage or input fault, with its reason.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

function fail(why) {
  process.stderr.write(`cells.mjs: ${why}\n`);
  process.exit(2);
}

const [file, columnsArg, rowsArg] = process.argv.slice(2);
const columns = Number(columnsArg);
const rows = Number(rowsArg);
if (!file || !(columns > 0) || !(rows > 0)) fail('usage: node cells.mjs FILE COLUMNS ROWS');

let Terminal;
try {
  ({ Terminal } = require('@xterm/headless'));
} catch (error) {
  fail(`@xterm/headless not found (npm ci --prefix tests/xtermjs): ${error.message}`);
}

// The updates in the file, each a slice of its bytes.
function splitUpdates(bytes) {
  const updates = [];
  let at = 0;
  while (at < bytes.length) {
    const newline = bytes.indexOf(0x0a, at);
    if (newline < 0) fail(`no length at byte ${at}`);
    const length = Number(bytes.subarray(at, newline).toString('latin1'));
    if (!Number.isInteger(length) || length < 0 || newline + 1 + length > bytes.length)
      fail(`bad length at byte ${at}`);
    updates.push(bytes.subarray(newline + 1, newline + 1 + length));
    at = newline + 1 + length;
  }
  return updates;
}

function colour(mode, isDefault, isPalette, isRgb, value, is256) {
  if (isDefault) return `d ${value}`;
  if (isRgb) return `r ${value}`;
  if (isPalette) return `${is256 ? 'P' : 'p'} ${value}`;
  return `? ${mode}`;
}

// xterm.js tells the two palettes apart by the colour mode: 16 colours
// (SGR 30-37, 90-97) or 256 (SGR 38;5).
const kModeP256 = 0x2000000;

function describe(cell) {
  const chars = cell.getChars();
  const codepoint = chars.length === 0 ? 0 : chars.codePointAt(0);
  const fgMode = cell.getFgColorMode();
  const bgMode = cell.getBgColorMode();
  const fg = colour(fgMode, cell.isFgDefault(), cell.isFgPalette(), cell.isFgRGB(),
                    cell.getFgColor(), fgMode === kModeP256);
  const bg = colour(bgMode, cell.isBgDefault(), cell.isBgPalette(), cell.isBgRGB(),
                    cell.getBgColor(), bgMode === kModeP256);
  const flag = (value) => (value ? 1 : 0);
  return `${codepoint} ${cell.getWidth()} ${fg} ${bg} ${flag(cell.isBlink())} ` +
         `${flag(cell.isBold())} ${flag(cell.isInverse())} ${flag(cell.isUnderline())} ` +
         `${flag(cell.isItalic())} ${flag(cell.isDim())}`;
}

function dump(terminal, index, reply) {
  const buffer = terminal.buffer.active;
  // Whether the cursor is hidden (DECTCEM) is not in the public interface.
  const hidden = terminal._core?.coreService?.isCursorHidden;
  const answered = reply.length === 0 ? '-' : Buffer.from(reply, 'utf8').toString('hex');
  const lines = [`update ${index} ${buffer.cursorX + 1} ${buffer.cursorY + 1} ` +
                 `${hidden === undefined ? '-' : hidden ? 1 : 0} ${answered}`];
  const cell = buffer.getNullCell();
  for (let row = 0; row < rows; ++row) {
    const line = buffer.getLine(buffer.viewportY + row);
    for (let column = 0; column < columns; ++column) {
      if (!line || !line.getCell(column, cell)) fail(`no cell at ${column + 1},${row + 1}`);
      lines.push(describe(cell));
    }
  }
  return lines.join('\n') + '\n';
}

const updates = splitUpdates(readFileSync(file));
const terminal = new Terminal({ cols: columns, rows, allowProposedApi: true, scrollback: 0 });
// What the terminal answers (cursor reports, device attributes) comes
// through onData, as it would go back to the program.
let reply = '';
terminal.onData((data) => { reply += data; });
const out = [];
for (let i = 0; i < updates.length; ++i) {
  await new Promise((resolve) => terminal.write(updates[i], resolve));
  out.push(dump(terminal, i, reply));
  reply = '';
}
process.stdout.write(out.join(''));
