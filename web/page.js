// The page of the browser build: loads the chosen program's module, draws its
// frames on the canvas, sends it the keys, and runs its buttons. The module's
// host (host/web/web_host.cpp) calls the hooks of `page` below.
'use strict';

(() => {
  const programs = {
    warpfield: [
      ['Right / Left', 'spin clockwise / anti-clockwise faster'],
      ['Up / Down', 'fly forward faster / slow down and stop the spin'],
      ['c', 'erasing off/on: stars leave trails'],
      ['b', 'blank the screen'],
      ['Escape', 'end'],
    ],
    tilepan: [
      ['Right / Left', 'glide faster right / left (the view bounces off the sides)'],
      ['Down / Up', 'glide down / up'],
      ['Space', 'stop'],
      ['Escape', 'end'],
    ],
  };

  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const stage = $('stage');
  const screen = $('screen');
  // The canvas holds the frame at its own size; the compositor enlarges it
  // (page.css: image-rendering: pixelated). Opaque, so nothing behind it is
  // blended in, and desynchronized: a frame put on it goes to the compositor
  // at once, without a rendering of the page (style, layout, paint, commit)
  // for each.
  const screenContext = screen.getContext('2d', { alpha: false, desynchronized: true });
  // The virtual clock's log: each frame at its own size, as drawn on a canvas.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d', { willReadFrequently: true });

  // ---- the address ----------------------------------------------------------
  const params = new URLSearchParams(location.search);
  const problems = [];
  let program = params.get('program') || 'warpfield';
  if (!(program in programs)) {
    problems.push(`unknown program "${program}": choose warpfield or tilepan`);
    program = 'warpfield';
  }
  const clockWord = params.get('clock') || 'real';
  if (clockWord !== 'real' && clockWord !== 'virtual') {
    problems.push(`unknown clock "${clockWord}": use clock=real or clock=virtual`);
  }
  const virtualClock = clockWord === 'virtual';

  // keys=x+60+right+300: words apart by "+" (a space in an address); a number
  // alone is a pause of that many frames, "+N" in the command line's words.
  function keyScript() {
    const raw = location.search.slice(1).split('&').find((p) => p.startsWith('keys='));
    if (raw === undefined) return null;
    return raw.slice(5).split(/\+|%20/).filter((w) => w !== '')
      .map((w) => decodeURIComponent(w))
      .map((w) => (/^[0-9]+$/.test(w) && w.length > 1 ? '+' + w : w))
      .join(' ');
  }
  const args = ['--clock', virtualClock ? 'virtual' : 'real'];
  const script = keyScript();
  if (script !== null) args.push('--keys', script);
  if (params.has('frames')) args.push('--frames', params.get('frames'));

  $('choose-' + program).classList.add('current');
  document.title = program;
  for (const [key, does] of programs[program]) {
    const row = $('key-help').insertRow();
    row.insertCell().textContent = key;
    row.insertCell().textContent = does;
  }

  // ---- what the page shows ---------------------------------------------------
  let state = 'loading';  // loading, running, paused, ended
  const messages = [];
  function say(text) {
    statusLine.textContent = [text].concat(problems, messages.slice(-3)).join('\n');
  }

  let module = null;       // the running module, once its runtime is up
  let graphics = false;    // the newest frame is a graphics frame (after the mode switch)
  let fitScheduled = false;
  let shownWaiters = [];   // frameShown() promises, resolved at the next animation frame
  const counts = { presented: 0, drawn: 0 };
  let bannerAt = null;     // ms from the page's start to the first drawing of the banner
  const frameLog = [];     // virtual clock: a digest of every frame drawn

  // FNV-1a over the canvas's RGBA bytes: what the tests compare with the
  // native build's frames.
  function digest(bytes) {
    let h = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) {
      h ^= bytes[i];
      h = Math.imul(h, 0x01000193);
    }
    return (h >>> 0).toString(16).padStart(8, '0');
  }

  // The largest 4:3 picture that fits, centred, as a monitor shows any mode;
  // after a change of the page's size only, as it asks the browser for the
  // page's layout. The canvas keeps the frame's own size: the browser's
  // compositor enlarges it to this box (image-rendering: pixelated), each
  // pixel of the frame a block of whole pixels of the display.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const areaW = Math.floor(stage.clientWidth * ratio);
    const areaH = Math.floor(stage.clientHeight * ratio);
    let w = areaW;
    let h = Math.floor((areaW * 3) / 4);
    if (h > areaH) {
      h = areaH;
      w = Math.floor((areaH * 4) / 3);
    }
    w = Math.max(w, 4);
    h = Math.max(h, 3);
    screen.style.width = `${w / ratio}px`;
    screen.style.height = `${h / ratio}px`;
    screen.style.left = `${Math.floor((stage.clientWidth - w / ratio) / 2)}px`;
    screen.style.top = `${Math.floor((stage.clientHeight - h / ratio) / 2)}px`;
  }

  // A new frame from the module, at its own size: the rectangle that changed
  // is put on the canvas as it comes (image is null when nothing did); the
  // browser shows the canvas as it is at its next display frame.
  function paint(image, x, y, w, h) {
    if (image) {
      if (screen.width !== image.width || screen.height !== image.height) {
        screen.width = image.width;
        screen.height = image.height;
      }
      screenContext.putImageData(image, 0, 0, x, y, w, h);
      counts.drawn++;
    }
    if (bannerAt === null && !graphics) bannerAt = performance.now();
  }

  function animationFrame() {
    if (fitScheduled) fit();
    fitScheduled = false;
    const waiters = shownWaiters;
    shownWaiters = [];
    waiters.forEach((resolve) => resolve());
  }

  function refit() {
    if (!fitScheduled) {
      fitScheduled = true;
      requestAnimationFrame(animationFrame);
    }
  }
  window.addEventListener('resize', refit);
  document.addEventListener('fullscreenchange', refit);
  fit();

  // ---- keys ----------------------------------------------------------------------
  // Named keys (host/pc_keys.hpp's PcKey order) by KeyboardEvent.code.
  const named = {
    Escape: 0, Backspace: 1, Tab: 2, Enter: 3,
    F1: 5, F2: 6, F3: 7, F4: 8, F5: 9, F6: 10, F7: 11, F8: 12, F9: 13, F10: 14, F11: 15, F12: 16,
    Insert: 17, Home: 18, PageUp: 19, Delete: 20, End: 21, PageDown: 22,
    ArrowUp: 23, ArrowLeft: 24, ArrowDown: 25, ArrowRight: 26,
    NumpadEnter: 37,
  };
  // The keypad with NumLock off: a second cursor block.
  const keypad = {
    Insert: 27, Home: 28, PageUp: 29, Delete: 30, End: 31, PageDown: 32,
    ArrowUp: 33, ArrowLeft: 34, ArrowDown: 35, ArrowRight: 36,
  };
  const namedKeyBit = 0x100;
  const keyQueue = [];
  let requests = 0;  // 1: pause or resume, 2: screenshot
  let wake = null;   // ends the module's current wait early

  function held(e) {
    return e.altKey ? 3 : e.ctrlKey ? 2 : e.shiftKey ? 1 : 0;
  }
  function pcKey(e) {
    if (e.code.startsWith('Numpad') && e.key in keypad) return namedKeyBit | keypad[e.key];
    if (e.code in named) return (held(e) << 16) | namedKeyBit | named[e.code];
    if (e.key.length === 1 && e.key >= ' ' && e.key <= '~') {
      // Shift is in the character already.
      const h = e.altKey ? 3 : e.ctrlKey ? 2 : 0;
      return (h << 16) | e.key.charCodeAt(0);
    }
    return -1;
  }
  function request(bit) {
    requests ^= bit === 1 ? 1 : 0;
    if (bit === 2) requests |= 2;
    if (wake) wake();
  }

  window.addEventListener('keydown', (e) => {
    if (state === 'ended') {
      if (e.key === 'Enter') {
        e.preventDefault();
        start();
      }
      return;
    }
    // The page's own keys, which never reach the program.
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    if (e.key === 'Pause' || (e.altKey && e.code === 'KeyP')) {
      e.preventDefault();
      request(1);
      return;
    }
    if (e.key === 'F12' || (e.ctrlKey && e.key === 'F5')) {
      e.preventDefault();
      request(2);
      return;
    }
    if (e.metaKey || (e.ctrlKey && !e.altKey && /^[a-z]$/i.test(e.key) && e.key !== 'c')) {
      return;  // the browser's shortcuts (Ctrl+R, Ctrl+W ...) stay the browser's
    }
    const packed = pcKey(e);
    if (packed < 0 || state !== 'running') return;
    e.preventDefault();  // arrows and Space must not scroll the page
    keyQueue.push(packed);
    if (wake) wake();
  }, true);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => say('the browser refused full screen'));
    }
  }
  function buttonDoes(id, action) {
    $(id).addEventListener('click', (e) => {
      e.currentTarget.blur();
      action();
    });
  }
  buttonDoes('pause', () => request(1));
  buttonDoes('screenshot', () => request(2));
  buttonDoes('fullscreen', toggleFullscreen);
  buttonDoes('restart', () => start());

  // ---- the module's hooks ------------------------------------------------------
  let screenshots = 0;
  const page = {
    frameReady(image, x, y, w, h, isGraphics) {
      counts.presented++;
      if (isGraphics && !graphics && state === 'running') {
        say(`${program} running: Escape ends it`);
      }
      graphics = isGraphics;
      paint(image, x, y, w, h);
    },
    // The virtual clock: every frame at its own size, drawn on a canvas and
    // read back, for the log the tests compare with the native build.
    present(pixels, width, height, isGraphics) {
      if (source.width !== width || source.height !== height) {
        source.width = width;
        source.height = height;
      }
      sourceContext.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
      const drawn = sourceContext.getImageData(0, 0, width, height).data;
      frameLog.push({ graphics: isGraphics, width, height, digest: digest(drawn) });
    },
    frameShown() {
      return new Promise((resolve) => {
        if (shownWaiters.push(resolve) === 1 && !fitScheduled) {
          requestAnimationFrame(animationFrame);
        }
      });
    },
    takeKey() {
      return keyQueue.length ? keyQueue.shift() : -1;
    },
    takeRequests() {
      const r = requests;
      requests = 0;
      return r;
    },
    wait(ms) {
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
        // Whole milliseconds, rounded up: a timer never ends the wait early.
        const timer = setTimeout(done, Math.ceil(ms));
        wake = done;
      });
    },
    paused(on) {
      state = on ? 'paused' : 'running';
      $('pause').textContent = on ? 'Resume' : 'Pause';
      say(on ? `${program} paused: Pause, Alt+P or the button resumes` : `${program} running`);
    },
    ended() {},
    savePicture(rgba, width, height, name) {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer),
        width, height), 0, 0);
      const number = ++screenshots;
      const file = `${name}-${String(number).padStart(4, '0')}.png`;
      canvas.toBlob((blob) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = file;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      }, 'image/png');
      return number;
    },
  };

  // ---- a run -----------------------------------------------------------------------
  let run = 0;
  function start() {
    const thisRun = ++run;
    state = 'running';
    keyQueue.length = 0;
    requests = 0;
    frameLog.length = 0;
    module = null;
    graphics = false;
    $('ended').hidden = true;
    $('pause').textContent = 'Pause';
    say(`${program}: press a key to start`);
    const factory = window[`vga_${program}`];
    factory({
      arguments: args,
      page,
      onRuntimeInitialized() {
        if (thisRun === run) module = this;
      },
      print: (line) => console.log(line),
      printErr: (line) => {
        console.warn(line);
        messages.push(line);
        say(statusLine.textContent.split('\n')[0]);
      },
      onExit: (status) => {
        if (thisRun !== run) return;
        state = 'ended';
        const how = status === 0 ? 'ended' : `ended with status ${status}`;
        $('ended-text').textContent = `${program} ${how}.`;
        $('ended').hidden = false;
        say(`${program} ${how}: Start again, or Enter`);
      },
    }).then(() => {}, (error) => {
      state = 'ended';
      say(`${program} could not start: ${error}`);
    });
  }

  // For the tests and the figures: the state, the counts and the frames.
  window.vgaPage = {
    program,
    get state() { return state; },
    get bannerAt() { return bannerAt; },
    frames: frameLog,
    stats() {
      return {
        loopFrames: module ? module._web_loop_frames() : 0,
        displayedFrames: module ? module._web_displayed_frames() : 0,
        refreshHz: module ? module._web_refresh_hz() : 0,
        ...counts,
      };
    },
    // The newest frame at its own size: width, height and RGBA in base64.
    picture() {
      const size = module ? module._web_picture_size() : 0;
      if (size === 0) return null;
      const width = size >>> 16;
      const height = size & 0xffff;
      const pointer = module._web_picture();
      const data = module.HEAPU8.subarray(pointer, pointer + width * height * 4);
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return { width, height, graphics, rgba: btoa(text) };
    },
  };

  // The module ends a run by throwing its ExitStatus out of the wait it was
  // resumed from; onExit has said what there is to say.
  window.addEventListener('unhandledrejection', (e) => {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });

  say('Loading…');
  const loader = document.createElement('script');
  loader.src = `${program}.js`;
  loader.onload = start;
  loader.onerror = () => say(`could not load ${program}.js: is the site built (scripts/web.sh build)?`);
  document.head.appendChild(loader);
})();
