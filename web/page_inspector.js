// The page's inspector: the same inspection values as the window's inspector
// (vga/inspect: every register decoded, the displayed area, the timing, the
// palette, video memory as the program addresses it; the keyboard buffer and
// the time), which the module hands over a
// few times a second while it is open (host/web/web_inspection.cpp), drawn
// here as HTML. Closed, the module is told so and makes none (docs/web.md
// says why the page draws them itself).
'use strict';

window.vgaInspector = (panel, actions) => {
  const hex2 = (v) => v.toString(16).toUpperCase().padStart(2, '0');
  const palette = document.createElement('canvas');
  palette.width = 16;
  palette.height = 16;
  palette.className = 'palette';
  palette.title = 'the DAC\'s 256 colours, 0 at the top left, 16 a row';
  const paletteContext = palette.getContext('2d');
  let open = false;
  let latest = null;
  let nextPixels = null;  // the newest inspection's video memory

  function element(tag, text, className) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  const head = element('div', undefined, 'inspector-head');
  const time = element('span', '', 'inspector-time');
  const controls = element('span', undefined, 'inspector-controls');
  for (const [label, title, action] of [
    ['Pause', 'pause or resume the whole machine (Pause, Alt+P)', actions.pause],
    ['Step', 'run one frame and pause', actions.step],
    ['Slower', 'half the speed (after 1/16, full speed again)', actions.slower],
  ]) {
    const b = element('button', label);
    b.type = 'button';
    b.title = title;
    b.tabIndex = -1;
    b.addEventListener('click', (e) => { e.currentTarget.blur(); action(); });
    controls.appendChild(b);
  }
  head.append(time, controls);
  const body = element('div', undefined, 'inspector-body');
  panel.append(head, body);

  // The tables are made once, at the first inspection; later ones change
  // only the cells whose text changed, so an open inspector costs the page
  // little layout work.
  const cells = new Map();  // "Sequencer SR02" -> { row, value, meaning }
  const facts = element('section');
  facts.appendChild(element('h3', 'Picture and beam'));
  const factLines = [element('p'), element('p'), element('p')];
  facts.append(...factLines, palette);
  body.appendChild(facts);
  let paletteShown = '';

  // Video memory as the program addresses it (the window's memory panel):
  // colour indices through the DAC, the displayed area outlined in yellow
  // (cyan below a split), the rows stored into in the last frame in magenta;
  // hovering names the pixel's address, plane and value.
  const memorySection = element('section');
  memorySection.appendChild(element('h3', 'Video memory'));
  const memoryLine = element('p');
  const memory = document.createElement('canvas');
  memory.className = 'memory';
  const memoryContext = memory.getContext('2d');
  const hoverLine = element('p', 'hover over video memory: a pixel\'s address, plane and value');
  memorySection.append(memoryLine, memory, hoverLine);
  body.appendChild(memorySection);
  let memoryPixels = null;
  let memoryShape = null;
  let colours = new Uint32Array(256);

  function hover(e) {
    if (!memoryPixels || !memoryShape) return;
    const r = memory.getBoundingClientRect();
    const m = memoryShape;
    const x = Math.min(m.width - 1, Math.max(0, Math.floor(((e.clientX - r.left) * m.width) / r.width)));
    const y = Math.min(m.height - 1, Math.max(0, Math.floor(((e.clientY - r.top) * m.height) / r.height)));
    const packed = actions.place(m.chained, m.rowBytes, x, y);
    const windowOffset = packed % 65536;
    const plane = Math.floor(packed / 65536) % 4;
    const planeOffset = Math.floor(packed / 262144);
    const hex4 = (v) => v.toString(16).toUpperCase().padStart(4, '0');
    setText(hoverLine, `pixel ${x},${y} · window offset ${hex4(windowOffset)}h · plane ${plane} ` +
      `offset ${hex4(planeOffset)}h · value ${memoryPixels[y * m.width + x]}`);
  }
  memory.addEventListener('pointermove', hover);

  function drawMemory(i, pixels) {
    const m = i.memory;
    memoryShape = m;
    memoryPixels = pixels;
    setText(memoryLine, `start ${i.area.start.toString(16).toUpperCase().padStart(4, '0')}h · ` +
      `offset ${i.area.rowBytes} bytes a row · ${m.chained ? 'chain-4' : 'unchained'}` +
      (m.lowestStore >= 0 ? ` · stores ${m.lowestStore.toString(16).toUpperCase()}h-` +
        `${m.highestStore.toString(16).toUpperCase()}h` : ''));
    if (memory.width !== m.width || memory.height !== m.height) {
      memory.width = m.width;
      memory.height = m.height;
    }
    const image = memoryContext.createImageData(m.width, m.height);
    const out = new Uint32Array(image.data.buffer);
    for (let n = 0; n < out.length && n < pixels.length; n++) out[n] = colours[pixels[n]];
    memoryContext.putImageData(image, 0, 0);
    if (m.textMode) return;
    const a = i.area;
    const perByte = m.chained ? 1 : 4;
    const band = (from, rows, colour) => {
      memoryContext.strokeStyle = colour;
      memoryContext.lineWidth = 2;
      memoryContext.strokeRect((from % m.rowBytes) * perByte + 1, Math.floor(from / m.rowBytes) + 1,
        a.width - 2, Math.max(rows, 1) - 2);
    };
    if (m.lowestStore >= 0) {
      const first = Math.floor(m.lowestStore / m.rowBytes);
      const last = Math.floor(m.highestStore / m.rowBytes);
      memoryContext.strokeStyle = '#f0f';
      memoryContext.lineWidth = 2;
      memoryContext.strokeRect(1, first + 1, m.width - 2, last - first - 1);
    }
    band(a.start, a.rows, '#ff0');
    if (a.splitRows > 0) band(0, a.splitRows, '#0ff');
  }

  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  function draw(i) {
    const speed = i.slowFactor > 1 ? `1/${i.slowFactor} speed` : 'full speed';
    setText(time, `frame ${i.displayedFrames} · loop ${i.loopFrames} · ` +
      `${i.paused ? 'paused' : 'running'} · ${speed} · ${i.writes} port writes and ` +
      `${i.stores} stores in the last beam frame`);
    let section = null;
    let table = null;
    for (const r of i.registers) {
      const key = `${r.block} ${r.name}`;
      let c = cells.get(key);
      if (!c) {
        if (!section || section.dataset.block !== r.block) {
          section = [...body.children].find((s) => s.dataset.block === r.block);
          if (!section) {
            section = element('section');
            section.dataset.block = r.block;
            section.appendChild(element('h3', r.block));
            table = element('table', undefined, 'registers');
            section.appendChild(table);
            body.appendChild(section);
          }
          table = section.querySelector('table');
        }
        const row = table.insertRow();
        row.insertCell().textContent = r.name;
        const value = row.insertCell();
        const title = row.insertCell();
        title.textContent = r.title;
        const meaning = row.insertCell();
        c = { row, value, title, meaning };
        cells.set(key, c);
      }
      setText(c.value, hex2(r.value));
      setText(c.meaning, r.meaning);
      if (c.title.title !== r.meaning) c.title.title = r.meaning;  // hover: the fields in words
      const written = r.written ? 'written' : '';
      if (c.row.className !== written) {
        c.row.className = written;
        c.row.title = r.written ? 'written in the last beam frame' : '';
      }
    }
    const a = i.area;
    const t = i.timing;
    setText(factLines[0], `${a.width}x${a.height} from ${a.start.toString(16).toUpperCase()}h, ` +
      `${a.rowBytes} bytes a row, ${a.widthBytes} shown, ${a.rows} rows` +
      (a.splitRows ? `, ${a.splitRows} below the split from 0` : ''));
    setText(factLines[1], `${t.dotClockMhz.toFixed(3)} MHz, ${t.dotsPerLine} dots x ` +
      `${t.totalLines} lines (${t.displayWidth}x${t.displayLines} shown), ` +
      `${t.lineKhz.toFixed(3)} kHz, ${t.frameHz.toFixed(3)} Hz`);
    setText(factLines[2], `keyboard buffer: ${i.keyBuffer.length
      ? i.keyBuffer.map(([c, s]) => `${hex2(s)}:${hex2(c)}`).join(' ') : 'empty'}`);
    if (i.palette !== paletteShown) {
      paletteShown = i.palette;
      colours = new Uint32Array(256);
      const image = paletteContext.createImageData(16, 16);
      for (let n = 0; n < 256; n++) {
        for (let c = 0; c < 3; c++) {
          const six = parseInt(i.palette.substr(n * 6 + c * 2, 2), 16);
          image.data[n * 4 + c] = (six << 2) | (six >> 4);
        }
        image.data[n * 4 + 3] = 255;
        colours[n] = new Uint32Array(image.data.buffer, n * 4, 1)[0];
      }
      paletteContext.putImageData(image, 0, 0);
    }
    if (nextPixels) drawMemory(i, nextPixels);
  }

  // Hovering the palette names the colour (the window's palette panel).
  palette.addEventListener('pointermove', (e) => {
    if (!paletteShown) return;
    const r = palette.getBoundingClientRect();
    const n = Math.min(15, Math.floor(((e.clientY - r.top) * 16) / r.height)) * 16 +
      Math.min(15, Math.floor(((e.clientX - r.left) * 16) / r.width));
    const part = (c) => parseInt(paletteShown.substr(n * 6 + c * 2, 2), 16);
    palette.title = `colour ${n}: red ${part(0)} green ${part(1)} blue ${part(2)} (of 63)`;
  });

  return {
    get open() { return open; },
    get latest() { return latest; },
    show(on) {
      open = on;
      panel.hidden = !on;
      if (!on) latest = null;
    },
    // A new inspection, as JSON; drawn at the next animation frame.
    take(json, pixels) {
      if (!open) return;
      const first = latest === null;
      latest = JSON.parse(json);
      nextPixels = pixels;
      if (first) draw(latest);
      else requestAnimationFrame(() => latest && draw(latest));
    },
  };
};
