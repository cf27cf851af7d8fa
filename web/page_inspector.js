// The page's inspector: the same inspection values as the window's inspector
// (vga/inspect: every register decoded, the displayed area, the timing, the
// palette; the keyboard buffer and the time), which the module hands over a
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
      const image = paletteContext.createImageData(16, 16);
      for (let n = 0; n < 256; n++) {
        for (let c = 0; c < 3; c++) {
          const six = parseInt(i.palette.substr(n * 6 + c * 2, 2), 16);
          image.data[n * 4 + c] = (six << 2) | (six >> 4);
        }
        image.data[n * 4 + 3] = 255;
      }
      paletteContext.putImageData(image, 0, 0);
    }
  }

  return {
    get open() { return open; },
    get latest() { return latest; },
    show(on) {
      open = on;
      panel.hidden = !on;
      if (!on) latest = null;
    },
    // A new inspection, as JSON; drawn at the next animation frame.
    take(json) {
      if (!open) return;
      const first = latest === null;
      latest = JSON.parse(json);
      if (first) draw(latest);
      else requestAnimationFrame(() => latest && draw(latest));
    },
  };
};
