// The browser build in Debian's headless chromium, as a user meets it: the
// page loads, the banner shows (the native build's banner, pixel for pixel),
// a key starts the program, frames advance, arrow keys move the picture
// without scrolling the page, pause holds the machine, the screenshot button
// downloads the picture, Escape ends the run and the page starts it again.
// With the virtual clock and a key script in the address, every frame drawn
// on the canvas equals the native headless build's frame (--frames-dir).
// Every program is on the site and animates; on a touch screen a tap starts
// and the on-screen keys steer; a shared link replays a run to its last
// frame; every bad address gets its line; the inspector shows the registers.
//
//   node page_test.js SITE_DIR WARPFIELD_BINARY TILEPAN_BINARY
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { decodePng, digest } = require('./png');

const [site, warpfieldBinary, tilepanBinary] = process.argv.slice(2);
const natives = { warpfield: warpfieldBinary, tilepan: tilepanBinary };
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!site || !warpfieldBinary || !tilepanBinary) {
  console.error('usage: node page_test.js SITE_DIR WARPFIELD_BINARY TILEPAN_BINARY');
  process.exit(2);
}

let server;
let origin;
let browser;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));

// The site as a static web server gives it.
function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm' };
  server = http.createServer((request, response) => {
    let name = new URL(request.url, 'http://x').pathname;
    if (name.endsWith('/')) name += 'index.html';
    fs.readFile(path.join(site, path.normalize(name)), (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'text/plain' });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    origin = `http://127.0.0.1:${server.address().port}`;
    resolve();
  }));
}

before(async () => {
  await serve();
  browser = await puppeteer.launch({ executablePath: chromium, headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/?${query}`);
  return { page, errors };
}

async function picture(page) {
  const p = await page.evaluate(() => vgaPage.picture());
  if (!p) return null;
  return { width: p.width, height: p.height, graphics: p.graphics,
    rgba: Buffer.from(p.rgba, 'base64') };
}

async function stats(page) {
  return page.evaluate(() => vgaPage.stats());
}

// Polls until check(page) is true.
async function until(page, what, check, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check(page)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// The native build's frames for a key script: every displayed frame, text
// screen and graphics, as --frames-dir writes them.
function nativeFrames(program, script) {
  const dir = fs.mkdtempSync(path.join(scratch, `${program}-`));
  const run = spawnSync(natives[program],
    ['--display', 'none', '--keys', script, '--frames-dir', path.join(dir, 'frames')],
    { encoding: 'utf8' });
  assert.equal(run.status, 0, `native ${program} failed: ${run.stderr}`);
  return fs.readdirSync(path.join(dir, 'frames')).sort().map((name) => {
    const png = decodePng(fs.readFileSync(path.join(dir, 'frames', name)));
    return { width: png.width, height: png.height, digest: digest(png.rgba) };
  });
}

const textWidth = 720;

// Consecutive repeats taken out: the page is given the text screen when it
// changes, the frames folder every frame.
function changes(digests) {
  return digests.filter((d, i) => i === 0 || d !== digests[i - 1]);
}

// Where the same picture shows dx pixels further left (the view moved right).
function shiftLeft(before, after) {
  const { width, height } = before;
  for (let dx = 1; dx < width / 2; dx++) {
    let same = true;
    for (let y = 20; y < height - 20 && same; y += 7) {
      for (let x = 0; x + dx < width && same; x += 3) {
        const a = ((y * width) + x) * 4;
        const b = ((y * width) + x + dx) * 4;
        same = after.rgba.readUInt32LE(a) === before.rgba.readUInt32LE(b);
      }
    }
    if (same) return dx;
  }
  return 0;
}

for (const program of ['warpfield', 'tilepan']) {
  test(`${program}: banner, keys, pause, screenshot, Escape and again, on the real clock`,
    async () => {
      // The banner as the native build shows it, cursor on and off.
      const native = nativeFrames(program, '+20 x +1');
      const banners = new Set(native.filter((f) => f.width === textWidth).slice(-16)
        .map((f) => f.digest));
      const { page, errors } = await openPage(`program=${program}`);

      await until(page, 'the banner', async () => {
        const p = await picture(page);
        return p !== null && !p.graphics && banners.has(digest(p.rgba));
      });
      assert.equal((await stats(page)).displayedFrames, 0, 'no graphics before a key');

      // A page taller than the window: arrows and Space must not scroll it.
      await page.evaluate(() => {
        document.body.style.minHeight = '4000px';
        window.scrollTo(0, 0);
      });

      // tilepan drifts right from the start, unless Left is the key that
      // starts it (its scan code is the loop's first key): then it is at rest.
      await page.keyboard.press(program === 'tilepan' ? 'ArrowLeft' : 'x');
      await until(page, 'the first graphics frame', async () => (await picture(page))?.graphics);
      const started = await stats(page);
      await sleep(500);
      const later = await stats(page);
      assert.ok(later.displayedFrames - started.displayedFrames >= 10,
        `frames advance: ${started.displayedFrames} then ${later.displayedFrames} after 0.5 s`);
      assert.ok(later.loopFrames > started.loopFrames, 'the program loops');

      if (program === 'tilepan') {
        // At rest the view stands still; Right glides it right, 4 pixels a
        // frame, so the picture moves left.
        const still1 = await picture(page);
        await sleep(300);
        const still2 = await picture(page);
        assert.ok(still1.rgba.equals(still2.rgba), 'the view stands still before a key');
        await page.keyboard.press('ArrowRight');
        await sleep(400);
        const moving1 = await picture(page);
        await sleep(200);
        const moving2 = await picture(page);
        assert.ok(!moving1.rgba.equals(moving2.rgba), 'Right sets the view moving');
        assert.ok(shiftLeft(moving1, moving2) > 0, 'the picture moves left as the view glides right');
        await page.keyboard.press('Space');
      }
      for (const key of ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Space']) {
        await page.keyboard.press(key);
      }
      await sleep(100);
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page did not scroll');

      // Pause holds the whole machine; the screenshot then is the picture shown.
      await page.click('#pause');
      await until(page, 'the pause', async () => (await page.evaluate(() => vgaPage.state)) === 'paused');
      const held = await stats(page);
      await sleep(300);
      assert.equal((await stats(page)).displayedFrames, held.displayedFrames, 'paused: no frames');
      const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await page.click('#screenshot');
      const saved = path.join(downloads, `${program}-0001.png`);
      await until(page, saved, async () => fs.existsSync(saved));
      const shown = await picture(page);
      // The picture on the display, as the browser composites it: 4:3, and
      // every pixel of the frame a block of its colour (every display pixel
      // wholly inside a pixel's block is that pixel's colour).
      const box = await page.$eval('#screen', (c) => {
        const r = c.getBoundingClientRect();
        return { x: r.left, y: r.top, width: r.width, height: r.height };
      });
      const onScreen = decodePng(await page.screenshot({ clip: box, captureBeyondViewport: false }));
      const screen = { width: onScreen.width, height: onScreen.height };
      assert.ok(Math.abs(screen.width * 3 - screen.height * 4) <= 4, `4:3: ${screen.width}x${screen.height}`);
      assert.ok(screen.width > shown.width, 'the picture is enlarged');
      const screenPixels = onScreen.rgba;
      // The first and the last display pixel wholly inside pixel s's block,
      // if there are: those a smoothing scaler blends the most with the
      // neighbours.
      const inside = (s, from, to) => {
        const first = Math.ceil((s * to) / from);
        const last = Math.floor(((s + 1) * to) / from) - 1;
        return first <= last ? [first, last] : [];
      };
      let compared = 0;
      let unlike = 0;
      for (let sy = 0; sy < shown.height; sy++) {
        const rows = inside(sy, shown.height, screen.height);
        for (let sx = 0; sx < shown.width; sx++) {
          const colour = shown.rgba.readUInt32LE((sy * shown.width + sx) * 4);
          for (const cy of rows) {
            for (const cx of inside(sx, shown.width, screen.width)) {
              compared++;
              if (screenPixels.readUInt32LE((cy * screen.width + cx) * 4) !== colour) unlike++;
            }
          }
        }
      }
      assert.ok(compared > 10000, `pixels compared: ${compared}`);
      assert.equal(unlike, 0, `each block shows its pixel (${unlike} of ${compared} do not)`);
      const shot = decodePng(fs.readFileSync(saved));
      assert.deepEqual([shot.width, shot.height], [shown.width, shown.height]);
      assert.equal(shot.colour, 2, 'an RGB PNG (IHDR colour type 2), as docs/web.md says');
      assert.ok(shot.rgba.equals(shown.rgba), 'the download is the picture on the screen');
      await page.click('#pause');
      await until(page, 'the resume', async () => (await page.evaluate(() => vgaPage.state)) === 'running');
      const resumed = (await stats(page)).displayedFrames;
      await sleep(300);
      assert.ok((await stats(page)).displayedFrames > resumed, 'frames advance after the pause');

      await page.keyboard.press('Escape');
      await until(page, 'the end', async () => (await page.evaluate(() => vgaPage.state)) === 'ended');
      assert.equal(await page.$eval('#ended', (e) => e.hidden), false, 'the page says it ended');
      await page.click('#restart');
      await until(page, 'the banner again', async () => {
        const p = await picture(page);
        return (await page.evaluate(() => vgaPage.state)) === 'running' && p !== null &&
          !p.graphics && banners.has(digest(p.rgba));
      });
      assert.deepEqual(errors, []);
      await page.close();
    });
}

// Scripts with every arrow, in the address's words and the command line's.
const scripts = {
  warpfield: ['x+30+right+right+45+up+30+left+30+down+20+c+20', 'x +30 right right +45 up +30 left +30 down +20 c +20'],
  tilepan: ['x+20+right+right+40+down+30+left+30+up+20+space+10', 'x +20 right right +40 down +30 left +30 up +20 space +10'],
};

for (const [program, [address, script]] of Object.entries(scripts)) {
  test(`${program}: the virtual clock's frames are the native build's`, async () => {
    const native = nativeFrames(program, script);
    const { page, errors } = await openPage(`program=${program}&keys=${address}&clock=virtual`);
    await until(page, 'the scripted run to end',
      async () => (await page.evaluate(() => vgaPage.state)) === 'ended', 120000);
    const drawn = await page.evaluate(() => vgaPage.frames);
    const nativeGraphics = native.filter((f) => f.width !== textWidth).map((f) => f.digest);
    const webGraphics = drawn.filter((f) => f.graphics).map((f) => f.digest);
    assert.ok(nativeGraphics.length > 100, `a run of frames: ${nativeGraphics.length}`);
    assert.deepEqual(webGraphics, nativeGraphics, 'every graphics frame, in order');
    assert.deepEqual(changes(drawn.filter((f) => !f.graphics).map((f) => f.digest)),
      changes(native.filter((f) => f.width === textWidth).map((f) => f.digest)),
      'the text screen as it changed');
    assert.deepEqual(errors, []);
    await page.close();
  });
}

// ---- every program, touch, a shared link, the addresses, the inspector ----------------------

async function state(page) {
  return page.evaluate(() => vgaPage.state);
}
async function graphicsDigest(page) {
  const p = await picture(page);
  return p && p.graphics ? digest(p.rgba) : null;
}

// The keys that start each program and set it moving where it does not move by itself.
const starts = {
  warpfield: ['x'], tilepan: ['x'], latchcopy: ['x'], splitscroll: ['x', 'ArrowRight'],
  rasterbars: ['x'],
};
for (const [program, startKeys] of Object.entries(starts)) {
  test(`${program}: on the site, with its key help; a key starts it and it animates`, async () => {
    const { page, errors } = await openPage(`program=${program}`);
    await until(page, 'the banner', async () => {
      const p = await picture(page);
      return p !== null && !p.graphics;
    });
    assert.equal(await page.$eval(`#choose-${program}`, (a) => a.classList.contains('current')), true);
    const help = await page.$$eval('#key-help tr', (rows) => rows.map((r) => r.cells[0].textContent));
    assert.ok(help.includes('Escape'), `the manual's key table: ${help}`);
    assert.equal(await page.$eval('#favicon', (l) => l.getAttribute('href')), `icons/${program}.png`);
    for (const key of startKeys) await page.keyboard.press(key);
    await until(page, 'the first graphics frame', async () => (await picture(page))?.graphics);
    const seen = new Set();
    const end = Date.now() + 3000;
    while (seen.size < 3 && Date.now() < end) {
      seen.add(await graphicsDigest(page));
      await sleep(150);
    }
    assert.ok(seen.size >= 3, `the picture changes: ${seen.size} pictures in 3 s`);
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test('touch: on a 412x915 phone a tap starts tilepan and its on-screen keys steer it', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.emulate({ viewport: { width: 412, height: 915, deviceScaleFactor: 1, isMobile: true,
    hasTouch: true }, userAgent: '' });
  await page.goto(`${origin}/?program=tilepan`);
  await until(page, 'the banner', async () => (await picture(page)) !== null);
  // The banner's 720 columns in 412 pixels: scaled down smoothly, the whole of it in view.
  const banner = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, right: r.right, smooth: c.classList.contains('smooth') };
  });
  assert.ok(banner.smooth && banner.left >= 0 && banner.right <= 412, JSON.stringify(banner));
  // Keys a thumb can press, all on the screen.
  const keysShown = await page.$$eval('#touch-keys button', (bs) => bs.map((b) => {
    const r = b.getBoundingClientRect();
    return { label: b.textContent, width: r.width, height: r.height, right: r.right };
  }));
  assert.deepEqual(keysShown.map((k) => k.label), ['→', '←', '↓', '↑', 'Space', 'Esc']);
  for (const k of keysShown) {
    assert.ok(k.width >= 44 && k.height >= 44 && k.right <= 412, JSON.stringify(k));
  }
  await page.tap('#screen');
  await until(page, 'the first graphics frame', async () => (await picture(page))?.graphics);
  // Space stops the view; the on-screen Right glides it right, so the picture moves left.
  await page.tap('#touch-keys button[title^="Space"]');
  await sleep(400);
  const still1 = await picture(page);
  await sleep(300);
  const still2 = await picture(page);
  assert.ok(still1.rgba.equals(still2.rgba), 'Space on screen stopped the view');
  await page.tap('#touch-keys button[title^="Right"]');
  await sleep(400);
  const moving1 = await picture(page);
  await sleep(200);
  const moving2 = await picture(page);
  assert.ok(shiftLeft(moving1, moving2) > 0, 'Right on screen glides the view right');
  await page.close();
});

test('touch, landscape: on a 915x412 phone the picture keeps the height and the keys are beside it', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.emulate({ viewport: { width: 915, height: 412, deviceScaleFactor: 1, isMobile: true,
    hasTouch: true }, userAgent: '' });
  await page.goto(`${origin}/?program=warpfield`);
  await until(page, 'the banner', async () => (await picture(page)) !== null);
  await page.tap('#stage');
  await until(page, 'the first graphics frame', async () => (await picture(page))?.graphics);
  await sleep(200);
  const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
  const stageBox = await page.$eval('#stage', (c) => c.getBoundingClientRect().toJSON());
  assert.ok(box.height >= 200, `the picture's height: ${JSON.stringify(box)}`);
  assert.ok(box.top >= stageBox.top && box.bottom <= stageBox.bottom + 1 && stageBox.bottom <= 412,
    `inside the stage, in view: ${JSON.stringify({ box, stageBox })}`);
  const keysShown = await page.$$eval('#touch-keys button', (bs) => bs.map((b) =>
    b.getBoundingClientRect().toJSON()));
  assert.equal(keysShown.length, 7, 'warpfield: four arrows, c, b and Escape');
  for (const k of keysShown) {
    assert.ok(k.left >= box.right && k.bottom <= 412 && k.width >= 44, JSON.stringify(k));
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the banner keeps all 720 columns at whole display pixels in a 1280x900 window', async () => {
  const { page, errors } = await openPage('program=warpfield');
  await page.setViewport({ width: 1280, height: 900 });
  await until(page, 'the banner', async () => (await picture(page)) !== null);
  await sleep(200);
  const box = await page.$eval('#screen', (c) => ({ width: c.getBoundingClientRect().width,
    smooth: c.classList.contains('smooth') }));
  assert.equal(box.smooth, false);
  assert.equal(box.width % 720, 0, `a whole number of pixels per column: ${box.width}`);
  assert.deepEqual(errors, []);
  await page.close();
});

for (const program of ['tilepan', 'latchcopy']) {
  test(`${program}: a shared link replays the run to its last frame`, async () => {
    const { page, errors } = await openPage(`program=${program}`);
    await until(page, 'the banner', async () => (await picture(page)) !== null);
    await sleep(300);
    await page.keyboard.press('x');
    await until(page, 'the first graphics frame', async () => (await picture(page))?.graphics);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown', 'Space', 'ArrowLeft', 'ArrowUp']) {
      await sleep(150 + Math.floor(Math.random() * 200));
      await page.keyboard.press(key);
    }
    await sleep(300);
    await page.click('#pause');
    await until(page, 'the pause', async () => (await state(page)) === 'paused');
    await sleep(200);
    const last = await graphicsDigest(page);
    const shownAt = await page.evaluate(() => vgaPage.shownAtLoop);
    await page.click('#share');
    const link = await page.$eval('#share-link', (i) => i.value);
    assert.equal(link, await page.evaluate(() => vgaPage.shareLink()));
    assert.match(link, /\?program=[a-z]+&run=x\+[0-9]+\+right\+.*\+[0-9]+$/);
    const replay = await browser.newPage();
    await replay.setViewport({ width: 1024, height: 768 });
    replay.on('pageerror', (error) => errors.push(error.message));
    await replay.goto(link);
    await until(replay, 'the replay to end', async () => (await state(replay)) === 'ended', 120000);
    const drawn = await replay.evaluate(() => vgaPage.frames.filter((f) => f.graphics));
    assert.equal(drawn[drawn.length - 1].loops, shownAt, 'it ends at the run\'s loop frame');
    assert.equal(drawn[drawn.length - 1].digest, last, 'the last frame is the run\'s last frame');
    assert.deepEqual(errors, []);
    await replay.close();
    await page.close();
  });
}

// Each address shows its line under the picture, never a hang or an uncaught error.
const badAddresses = [
  ['program=toString', /no program "toString"/],
  ['program=constructor', /no program "constructor"/],
  ['program=__proto__', /no program "__proto__"/],
  ['program=hasOwnProperty', /no program "hasOwnProperty"/],
  ['program=%E0%A4', /no program/],
  ['keys=%', /keys=: "%" is not a word an address can hold/],
  ['keys=%E0%A4%A', /keys=: "%E0%A4%A" is not a word/],
  ['keys=x+%ZZ', /"%ZZ" is not a word/],
  ['keys=rigth', /could not start: .*unknown key 'rigth'.*did you mean 'right'/],
  ['keys=ctrl-1', /could not start: .*ctrl-1/],
  ['clock=wall', /clock "wall" is not one the page has/],
  ['clock=', /press a key to start/],
  ['frames=', /frames= is not a number of frames/],
  ['frames=abc', /frames=abc is not a number of frames/],
  ['frames=-5', /frames=-5 is not/],
  ['frames=0', /frames=0 is not/],
  ['frames=99999999999999999999', /is not a number of frames/],
  ['program=splitscroll&keys=x+5+esc', /splitscroll ended/],
  ['run=5+x', /run=: a shared run starts with a key/],
  ['run=x+5+zork+5', /run=: "zork" is not a key the page can type/],
  ['run=%', /run=: "%" is not a word an address can hold/],
  ['run=x+5&keys=x', /keys= and run= are both in the address/],
];
test('every address either works or says what is wrong with it, in one line', async () => {
  for (const [query, expected] of badAddresses) {
    const { page, errors } = await openPage(query);
    let text = '';
    await until(page, `the line for ${query}`, async () => {
      text = await page.$eval('#status', (e) => e.textContent);
      return expected.test(text);
    }, 15000).catch((error) => {
      throw new Error(`${query}: ${error.message}; the page says "${text}"`);
    });
    assert.doesNotMatch(text, /--help|Loading/, `${query}: ${text}`);
    assert.deepEqual(errors, [], query);
    await page.close();
  }
});

test('x+5+esc: a one-digit number is that many frames, as +5 is to --keys', async () => {
  const { page } = await openPage('program=warpfield&keys=x+5+esc&clock=virtual');
  await until(page, 'the end', async () => (await state(page)) === 'ended', 60000);
  const pages = await page.evaluate(() => vgaPage.frames.filter((f) => f.graphics).length);
  const native = nativeFrames('warpfield', 'x +5 esc').filter((f) => f.width !== textWidth);
  assert.equal(pages, native.length, 'as many graphics frames as the native +5');
  await page.close();
});

test('the inspector opens with F2 and the button and shows the running program\'s registers', async () => {
  const { page, errors } = await openPage('program=splitscroll');
  await until(page, 'the banner', async () => (await picture(page)) !== null);
  await page.keyboard.press('x');
  await until(page, 'the first graphics frame', async () => (await picture(page))?.graphics);
  assert.equal(await page.$eval('#inspector', (e) => e.hidden), true, 'closed at first');
  await sleep(500);
  assert.equal((await stats(page)).inspections, 0, 'closed, the module makes no inspection');
  await page.keyboard.press('F2');
  await until(page, 'an inspection', async () => (await page.evaluate(() => vgaPage.inspection)) !== null);
  const inspection = await page.evaluate(() => vgaPage.inspection);
  const register = (name) => inspection.registers.find((r) => r.name === name);
  // splitscroll's split: the line compare (CR18, FreeVGA) below the 176-line view, scanned twice.
  assert.equal(inspection.area.width, 320);
  assert.ok(inspection.area.splitRows > 0, `the split: ${JSON.stringify(inspection.area)}`);
  assert.ok(register('CR18') && register('CR13'), 'the CRT controller\'s registers');
  assert.equal(register('SR04').value & 0x08, 0, 'unchained: chain 4 (SR04 bit 3) off');
  // The rows stored into: none (-1) or inside the 64 KiB window, never an unsigned -1 (FFFFFFFFh).
  assert.ok(inspection.memory.lowestStore >= -1 && inspection.memory.highestStore < 65536,
    JSON.stringify(inspection.memory));
  const shown = await page.$eval('#inspector', (e) => e.textContent);
  assert.match(shown, /CR18/);
  assert.match(shown, /line compare/i);
  // Video memory as the program addresses it, unchained: a row of the
  // window's bytes is four times as many pixels, one from each plane.
  const memory = await page.$eval('canvas.memory', (c) => ({ width: c.width, height: c.height }));
  assert.equal(memory.width, 4 * inspection.area.rowBytes);
  assert.equal(memory.height, Math.ceil(65536 / inspection.area.rowBytes),
    'the whole 64 KiB window, a plane byte a pixel');
  // Hover names the pixel's place: pixel 5 of row 0 is plane 1, offset 1 (unchained).
  await page.evaluate(() => document.querySelector('canvas.memory').scrollIntoView());
  const box2 = await page.$eval('canvas.memory', (c) => c.getBoundingClientRect().toJSON());
  await page.mouse.move(box2.left + (5.5 * box2.width) / memory.width,
    box2.top + (0.5 * box2.height) / memory.height);
  await until(page, 'the hover line', async () => /pixel 5,0 · window offset 0001h · plane 1 offset 0001h/
    .test(await page.$eval('#inspector', (e) => e.textContent)));

  // Step: the machine pauses and one frame passes.
  await page.click('#inspector button[title^="run one frame"]');
  await until(page, 'the pause', async () => (await state(page)) === 'paused');
  const frame = await page.evaluate(() => vgaPage.stats().displayedFrames);
  await page.click('#inspector button[title^="run one frame"]');
  await until(page, 'one frame on', async () =>
    (await page.evaluate(() => vgaPage.stats().displayedFrames)) === frame + 1);
  // The button closes it and the module makes no more inspections.
  await page.click('#pause');  // on again, so that frames pass
  await until(page, 'the resume', async () => (await state(page)) === 'running');
  await page.click('#inspect');
  assert.equal(await page.$eval('#inspector', (e) => e.hidden), true);
  assert.equal(await page.evaluate(() => vgaPage.inspection), null);
  await sleep(100);  // an inspection the machine had begun at the last retrace may still come
  const made = (await stats(page)).inspections;
  const frames = (await stats(page)).displayedFrames;
  await sleep(600);
  assert.ok((await stats(page)).displayedFrames > frames + 10, 'running');
  assert.equal((await stats(page)).inspections, made, 'closed again, none');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the site asks for no file it does not have (the favicon included)', async () => {
  const missing = [];
  const page = await browser.newPage();
  page.on('response', (r) => { if (r.status() >= 400) missing.push(r.url()); });
  await page.goto(`${origin}/?program=rasterbars`);
  await until(page, 'the banner', async () => (await picture(page)) !== null);
  await sleep(300);
  assert.deepEqual(missing, []);
  await page.close();
});
