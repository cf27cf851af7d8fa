// Reads the PNGs the native build writes (--frames-dir, screenshots) and the
// page's downloads into RGBA: 8-bit palette, grey, RGB or RGBA, not interlaced.
'use strict';

const zlib = require('zlib');

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8;
  let header = null;
  let palette = null;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
        colour: body[9], interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 6: 4 }[header.colour];
  if (header.depth !== 8 || header.interlace !== 0 || channels === undefined) {
    throw new Error(`PNG kind not read here: depth ${header.depth}, colour ${header.colour}`);
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const { width, height } = header;
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      out[i] = (line[i] + predictor) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let p = 0; p < width * height; p++) {
    if (header.colour === 3) {
      palette.copy(rgba, p * 4, rows[p] * 3, rows[p] * 3 + 3);
      rgba[p * 4 + 3] = 255;
    } else if (header.colour === 0) {
      rgba.fill(rows[p], p * 4, p * 4 + 3);
      rgba[p * 4 + 3] = 255;
    } else if (header.colour === 2) {
      rows.copy(rgba, p * 4, p * 3, p * 3 + 3);
      rgba[p * 4 + 3] = 255;
    } else {
      rows.copy(rgba, p * 4, p * 4, p * 4 + 4);
    }
  }
  return { width, height, rgba, colour: header.colour };
}

// FNV-1a over RGBA bytes, as the page's frame log has it.
function digest(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) {
    h ^= bytes[i];
    h = Math.imul(h, 0x01000193);
  }
  return (h >>> 0).toString(16).padStart(8, '0');
}

module.exports = { decodePng, digest };
