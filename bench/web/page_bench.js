// Figures of the browser build in Debian's headless chromium: for each
// program, the time from the page's start to the banner, the program's loop
// frames per second against the emulated refresh rate, the frames the page
// drew, and the processor time of all the browser's processes (and of the
// page's renderer and the compositing GPU process on their own), over a run of
// SECONDS (default 20) after a key has started the program, in a browser
// window of SIZE (default 1024x768), with the page's inspector closed and
// then open (F2); then the size of the site, its icons included.
// PROGRAMS (default all five) picks some. docs/performance.md has the figures
// and the command.
//
//   node bench/web/page_bench.js build-web/site [SECONDS] [SIZE] [PROGRAMS]
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('../../tests/web/node_modules/puppeteer-core');

const site = process.argv[2];
const seconds = Number(process.argv[3] || 20);
const [viewWidth, viewHeight] = (process.argv[4] || '1024x768').split('x').map(Number);
const programs = (process.argv[5] || 'warpfield,tilepan,latchcopy,splitscroll,rasterbars').split(',');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node bench/web/page_bench.js SITE_DIR [SECONDS] (scripts/web.sh build makes build-web/site)');
  process.exit(2);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ticksPerSecond = 100;  // USER_HZ on Linux

// Processor time (user + system, in ticks) of a process and all below it:
// the total, and the page's renderer and the GPU process (which composites)
// on their own.
function treeTicks(root) {
  const parents = new Map();
  const ticks = new Map();
  const kinds = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^[0-9]+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
      const type = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
      kinds.set(Number(pid), type ? type[1] : '');
    } catch {
      // gone meanwhile
    }
  }
  const total = { all: 0, renderer: 0, gpu: 0 };
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) {
      if (p === root) {
        total.all += t;
        if (kinds.get(pid) === 'renderer') total.renderer += t;
        if (kinds.get(pid) === 'gpu-process') total.gpu += t;
        break;
      }
    }
  }
  return total;
}

function siteBytes(dir = site) {
  return fs.readdirSync(dir).reduce((sum, f) => {
    const file = path.join(dir, f);
    const stat = fs.statSync(file);
    return sum + (stat.isDirectory() ? siteBytes(file) : stat.size);
  }, 0);
}

async function main() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm', '.png': 'image/png' };
  const server = http.createServer((request, response) => {
    let name = new URL(request.url, 'http://x').pathname;
    if (name.endsWith('/')) name += 'index.html';
    fs.readFile(path.join(site, path.normalize(name)), (error, data) => {
      response.writeHead(error ? 404 : 200, { 'Content-Type': types[path.extname(name)] || 'text/plain' });
      response.end(error ? undefined : data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;

  console.log(`window ${viewWidth}x${viewHeight}, ${seconds} s a program\n`);
  console.log('| program | inspector | to banner | loop fps | emulated Hz | loop / emulated | page draws/s | browser CPU (one core) | renderer | GPU process |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  for (const program of programs) for (const inspector of ['closed', 'open']) {
    const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
      args: ['--no-sandbox', '--disable-dev-shm-usage'] });
    const page = await browser.newPage();
    await page.setViewport({ width: viewWidth, height: viewHeight });
    await page.goto(`${origin}/?program=${program}`);
    await page.waitForFunction(() => vgaPage.bannerAt !== null, { polling: 20 });
    const banner = await page.evaluate(() => vgaPage.bannerAt);
    await page.keyboard.press('x');
    await page.waitForFunction(() => vgaPage.stats().displayedFrames > 0, { polling: 50 });
    if (inspector === 'open') {
      await page.keyboard.press('F2');
      await page.waitForFunction(() => vgaPage.inspection !== null, { polling: 50 });
    }
    await sleep(2000);
    const pid = browser.process().pid;
    const take = async () => ({ wall: Date.now(), ticks: treeTicks(pid),
      ...(await page.evaluate(() => ({ now: performance.now(), ...vgaPage.stats() }))) });
    const a = await take();
    await sleep(seconds * 1000);
    const b = await take();
    const span = (b.now - a.now) / 1000;
    const loopFps = (b.loopFrames - a.loopFrames) / span;
    const share = (kind) => (b.ticks[kind] - a.ticks[kind]) / ticksPerSecond / ((b.wall - a.wall) / 1000);
    const percent = (kind) => `${(share(kind) * 100).toFixed(1)} %`;
    console.log(`| ${program} | ${inspector} | ${(banner / 1000).toFixed(2)} s | ${loopFps.toFixed(3)} | ` +
      `${b.refreshHz.toFixed(3)} | ${((loopFps / b.refreshHz) * 100).toFixed(2)} % | ` +
      `${((b.drawn - a.drawn) / span).toFixed(1)} | ${percent('all')} | ${percent('renderer')} | ` +
      `${percent('gpu')} |`);
    await browser.close();
  }
  console.log(`\nsite: ${siteBytes()} bytes (${(siteBytes() / 1024).toFixed(0)} KiB) in ${site}`);
  server.close();
}

main().catch((error) => {
  console.error(`page_bench: ${error.message}`);
  process.exit(1);
});
