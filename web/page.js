// The page of the browser build: loads the chosen program's module, draws its
// frames on the canvas, sends it the keys, and runs its buttons. The module's
// host (host/web/web_host.cpp) calls the hooks of `page` below.
'use strict';

(() => {
  // Every program's key table, from its manual (manuals.js, made at build time).
  const manuals = window.vgaManuals;
  const programNames = Object.keys(manuals);
  const keys = window.vgaKeys;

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
  // Every value either works or gives one line here, under the picture; a
  // value that cannot be used is left out, and the rest of the address runs.
  const params = new URLSearchParams(location.search);
  const problems = [];
  let program = params.get('program') || 'warpfield';
  if (!Object.hasOwn(manuals, program)) {
    problems.push(`There is no program "${program}" here: choose one of ${programNames.join(', ')} ` +
      '(?program=tilepan); warpfield runs meanwhile.');
    program = 'warpfield';
  }
  const clockWord = params.get('clock') || 'real';
  if (clockWord !== 'real' && clockWord !== 'virtual') {
    problems.push(`The clock "${clockWord}" is not one the page has: use clock=real or clock=virtual; ` +
      'the real clock runs meanwhile.');
  }
  const virtualClock = clockWord === 'virtual';
  const framesWord = params.get('frames');
  let frames = null;
  if (framesWord !== null) {
    if (/^[0-9]{1,9}$/.test(framesWord) && Number(framesWord) > 0) {
      frames = Number(framesWord);
    } else {
      problems.push(`frames=${framesWord} is not a number of frames: give a whole number from 1 ` +
        '(frames=600); the run goes on until Escape meanwhile.');
    }
  }

  // An address's words, apart by "+" (a space in an address) or %20, each
  // decoded; a word that is not valid in an address throws, naming it.
  function addressWords(name) {
    const raw = location.search.slice(1).split('&').filter((p) => p.startsWith(`${name}=`)).pop();
    if (raw === undefined) return null;
    const words = [];
    for (const word of raw.slice(name.length + 1).split(/\+|%20/i).filter((w) => w !== '')) {
      try {
        words.push(decodeURIComponent(word));
      } catch {
        throw new Error(`${name}=: "${word}" is not a word an address can hold (a % is followed by ` +
          `two hex digits, and spells UTF-8): write it again, or leave ${name}= out`);
      }
    }
    return words;
  }

  // keys=x+60+right+300: the words of --keys, apart by "+" (a space in an
  // address); a number alone is a pause of that many frames, --keys's "+N"
  // (a "+" itself, %2B, is allowed too: %2B60 is the same). So a digit key
  // has no spelling here; no program takes one.
  function keyScript() {
    const words = addressWords('keys');
    return words && words.map((w) => (/^[0-9]+$/.test(w) ? '+' + w : w)).join(' ');
  }

  // run=x+21+right+12+right+40: a shared run (the Share button's link), on
  // the virtual clock: its first key at once, then each number the program's
  // loop frames (its keyboard polls) before the next key, the last number the
  // loop frames before it ends. Loop frames, not retraces: at its start a
  // program draws for some retraces without a poll, fewer on the real clock
  // than on the virtual one, so only the loop frames replay a real run
  // exactly. The page hands the keys on itself, at the retraces where the
  // program has made that many loop frames.
  let replay = null;  // { keys: [[loopFrame, packed], ...], end: loopFrame }
  function sharedRun() {
    const words = addressWords('run');
    if (words === null) return;
    if (!words.length || /^[0-9]+$/.test(words[0])) {
      throw new Error('run=: a shared run starts with a key (run=x+21+right+40)');
    }
    let at = 0;
    const keys = [];
    for (const w of words) {
      if (/^[0-9]{1,9}$/.test(w)) {
        at += Number(w);
        continue;
      }
      const packed = window.vgaKeys.fromWord(w);
      if (packed < 0) throw new Error(`run=: "${w}" is not a key the page can type`);
      keys.push([at, packed, w]);
    }
    replay = { first: keys.shift()[2], keys, end: at };
  }
  try {
    sharedRun();
  } catch (error) {
    problems.push(`${error.message}; the run is not replayed.`);
  }
  if (replay && params.has('keys')) {
    problems.push('keys= and run= are both in the address: run= is replayed, keys= left out.');
  }

  const args = ['--clock', virtualClock || replay ? 'virtual' : 'real'];
  if (replay) {
    // The first key as a script's (the banner takes it at once), and no end
    // by the headless rules: the page types Escape at the run's end.
    args.push('--keys', replay.first, '--frames', '1000000000');
  } else {
    try {
      const script = keyScript();
      if (script !== null) args.push('--keys', script);
    } catch (error) {
      problems.push(`${error.message}; the run has no key script meanwhile.`);
    }
    if (frames !== null) args.push('--frames', String(frames));
  }

  // The programs at the top, each with its icon.
  const nav = $('programs');
  for (const name of programNames) {
    const link = document.createElement('a');
    link.id = `choose-${name}`;
    link.href = `?program=${name}`;
    const icon = document.createElement('img');
    icon.src = `icons/${name}.png`;
    icon.alt = '';
    icon.width = 16;
    icon.height = 16;
    link.append(icon, name);
    nav.appendChild(link);
  }
  $('favicon').href = `icons/${program}.png`;
  $('choose-' + program).classList.add('current');
  document.title = program;
  for (const [key, does] of manuals[program]) {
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
  let graphicsFrames = 0;  // graphics frames drawn in this run
  let shownAtLoop = 0;     // the loop frames when the newest graphics frame came
  let fitScheduled = false;
  let shownWaiters = [];   // frameShown() promises, resolved at the next animation frame
  const counts = { presented: 0, drawn: 0, inspections: 0 };  // inspections: the module's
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

  // The picture's box, after a change of the page's size or of the frame's
  // (it asks the browser for the page's layout). The canvas keeps the frame's
  // own size and the browser's compositor enlarges it to this box.
  // - A frame no larger than the box's 4:3 shape (320x200, 320x240) takes the
  //   largest 4:3 box, as a monitor shows any mode: blocks of whole display
  //   pixels (image-rendering: pixelated), one pixel apart where the scale is
  //   not a whole number.
  // - The banner's 720x400 text screen takes a whole number of display
  //   pixels per pixel across (a pixelated 690 or 852 would drop or double
  //   columns unevenly) and at least as many down, as near 4:3 as the area
  //   allows: at 1280x900, 720x540.
  // - Where even one display pixel per pixel does not fit (a phone's portrait
  //   screen), the 4:3 box is smaller than the frame and the browser scales
  //   it down smoothly: columns blend, none is lost.
  let frameWidth = 320;
  let frameHeight = 240;
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const areaW = Math.floor(stage.clientWidth * ratio);
    // The part of the stage in view: a page scrolled or taller than the
    // window keeps the picture in the window.
    const shownH = Math.min(stage.clientHeight, window.innerHeight - Math.max(0, stage.offsetTop));
    const areaH = Math.floor(Math.max(shownH, 60) * ratio);
    let w = areaW;
    let h = Math.floor((areaW * 3) / 4);
    if (h > areaH) {
      h = areaH;
      w = Math.floor((areaH * 4) / 3);
    }
    let smooth = false;
    if (frameWidth > frameHeight * 1.5 || w < frameWidth || h < frameHeight) {
      const across = Math.min(Math.floor(areaW / frameWidth), Math.floor(areaH / frameHeight));
      if (across >= 1) {
        w = across * frameWidth;
        h = Math.max(across * frameHeight, Math.min(areaH, Math.floor((w * 3) / 4)));
      } else {
        smooth = true;
      }
    }
    w = Math.max(w, 4);
    h = Math.max(h, 3);
    screen.classList.toggle('smooth', smooth);
    screen.style.width = `${w / ratio}px`;
    screen.style.height = `${h / ratio}px`;
    screen.style.left = `${Math.floor((stage.clientWidth - w / ratio) / 2)}px`;
    screen.style.top = `${Math.floor((shownH - h / ratio) / 2)}px`;
  }

  // A new frame from the module, at its own size: the rectangle that changed
  // is put on the canvas as it comes (image is null when nothing did); the
  // browser shows the canvas as it is at its next display frame.
  function paint(image, x, y, w, h) {
    if (image) {
      if (screen.width !== image.width || screen.height !== image.height) {
        screen.width = image.width;
        screen.height = image.height;
        frameWidth = image.width;
        frameHeight = image.height;
        fit();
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
  const keyQueue = [];
  let requests = 0;  // 1: pause or resume, 2: screenshot, 4: one frame, 8: slower
  let wake = null;   // ends the module's current wait early
  // The run's keys as the machine took them, each at its retrace: the shared
  // link's key script (host/web/web_host.cpp hands keys on at retraces only).
  const typed = [];
  let replayed = null;  // a shared run's keys handed on so far

  function request(bit) {
    if (bit === 1) requests ^= 1;
    else requests |= bit;
    if (wake) wake();
  }
  function typeKey(packed) {
    if (packed < 0 || state !== 'running') return;
    keyQueue.push(packed);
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
    if (e.key === 'F2' && !e.altKey && !e.ctrlKey && !e.shiftKey) {
      e.preventDefault();
      toggleInspector();
      return;
    }
    const packed = keys.fromEvent(e);
    if (packed < 0) return;
    e.preventDefault();  // arrows and Space must not scroll the page
    typeKey(packed);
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
  buttonDoes('share', share);
  buttonDoes('inspect', toggleInspector);
  buttonDoes('show-keys', () => { touchKeys.hidden = !touchKeys.hidden; refit(); });

  // ---- touch and pointer -------------------------------------------------------
  // A tap or a click on the picture is a key (Enter): at the banner it starts
  // the program (any key does), and after the end it starts it again.
  // Anywhere on the stage, the black around the picture too: a thumb need not aim.
  stage.addEventListener('pointerdown', (e) => {
    if (e.target.closest('#ended') || e.button > 0) return;
    e.preventDefault();
    if (state === 'ended') start();
    else if (!graphics) typeKey(keys.namedKeyBit | 3);  // Enter
  });
  // The program's keys on screen, from its key table, each at least a thumb
  // wide; shown at once where the pointer is a finger.
  const touchKeys = $('touch-keys');
  for (const [label, packed, title] of keys.screenKeys(manuals[program])) {
    const b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;
    b.textContent = label;
    b.title = title;
    b.dataset.key = String(packed);
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      typeKey(packed);
    });
    touchKeys.appendChild(b);
  }
  touchKeys.hidden = !matchMedia('(pointer: coarse)').matches;
  // On a short screen (a phone on its side) the picture needs the height:
  // the help starts folded, a tap on "Keys" unfolds it.
  if (window.innerHeight < 500) $('help').open = false;

  // ---- sharing a run -----------------------------------------------------------
  // The link replays what this run showed: its keys at the program's loop
  // frames the machine took them at, ending at the loop frame of now (run=,
  // above, says why loop frames).
  // The run's last frame is the newest one drawn, which came after
  // shownAtLoop loop frames: a key the machine took since has not shown yet.
  function shareLink() {
    const end = shownAtLoop;
    const words = [];
    let at = typed.length ? typed[0][0] : 0;
    for (const [loop, word] of typed) {
      if (loop > end) break;
      if (loop > at) words.push(String(loop - at));
      at = loop;
      words.push(encodeURIComponent(word));
    }
    if (end > at) words.push(String(end - at));
    return `${location.origin}${location.pathname}?program=${program}&run=${words.join('+')}`;
  }
  function share() {
    if (replay) {
      // A replay's link is its own address.
      $('share-link').value = location.href;
      $('share-box').hidden = false;
      say(`${program}: this replay's link is its address, in the box below`);
      return;
    }
    if (typed.length === 0 || graphicsFrames === 0) {
      say(`${program}: nothing to share yet: start the program first`);
      return;
    }
    const link = shareLink();
    $('share-link').value = link;
    $('share-box').hidden = false;
    const copied = navigator.clipboard && navigator.clipboard.writeText
      ? navigator.clipboard.writeText(link) : Promise.reject(new Error('no clipboard'));
    copied.then(() => say(`${program}: the link is copied; it replays this run to its frame ` +
      `${graphicsFrames}`), () => {
      $('share-link').select();
      say(`${program}: the browser did not let the page copy: the link is selected, copy it by hand`);
    });
  }

  // ---- the inspector -------------------------------------------------------------
  const inspector = window.vgaInspector($('inspector'), {
    pause: () => request(1),
    step: () => request(4),
    slower: () => request(8),
    place: (chained, rowBytes, x, y) =>
      (module ? module._web_pixel_place(chained, rowBytes, x, y) : 0),
  });
  function toggleInspector() {
    inspector.show(!inspector.open);
    $('inspect').classList.toggle('on', inspector.open);
    if (module) module._web_set_inspecting(inspector.open ? 1 : 0);
    refit();
  }

  // ---- the module's hooks ------------------------------------------------------
  let screenshots = 0;
  const page = {
    frameReady(image, x, y, w, h, isGraphics) {
      if (replayed && replayed.ended) return;
      counts.presented++;
      if (isGraphics && !graphics && state === 'running') {
        say(`${program} running: Escape ends it`);
      }
      graphics = isGraphics;
      if (isGraphics) {
        graphicsFrames++;
        shownAtLoop = module ? module._web_loop_frames() : 0;
      }
      paint(image, x, y, w, h);
    },
    // The virtual clock: every frame at its own size, drawn on a canvas and
    // read back, for the log the tests compare with the native build.
    present(pixels, width, height, isGraphics) {
      if (replayed && replayed.ended) return;
      if (source.width !== width || source.height !== height) {
        source.width = width;
        source.height = height;
      }
      sourceContext.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
      const drawn = sourceContext.getImageData(0, 0, width, height).data;
      frameLog.push({ graphics: isGraphics, width, height, digest: digest(drawn),
        loops: module ? module._web_loop_frames() : 0 });
    },
    frameShown() {
      return new Promise((resolve) => {
        if (shownWaiters.push(resolve) === 1 && !fitScheduled) {
          requestAnimationFrame(animationFrame);
        }
      });
    },
    // Called at a retrace only (the machine's pump there).
    takeKey() {
      if (replayed) {
        const loops = module ? module._web_loop_frames() : 0;
        if (replayed.next < replay.keys.length && replay.keys[replayed.next][0] <= loops) {
          return replay.keys[replayed.next++][1];
        }
        if (replayed.next === replay.keys.length && replay.end <= loops) {
          // Escape: the shared run ends here. What the program shows as it
          // ends is not the run's (it went on), and is not drawn.
          replayed.next++;
          replayed.ended = true;
          return keys.namedKeyBit;
        }
        return -1;
      }
      if (!keyQueue.length) return -1;
      const packed = keyQueue.shift();
      const word = keys.scriptWord(packed);
      if (word !== null && module) typed.push([module._web_loop_frames(), word]);
      return packed;
    },
    inspection(json, memory) {
      counts.inspections++;
      inspector.take(json, memory);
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
      // Opaque, as the picture is: the browser's encoder then writes an RGB
      // PNG, without an alpha channel the picture never has.
      canvas.getContext('2d', { alpha: false }).putImageData(
        new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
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
    typed.length = 0;
    replayed = replay ? { next: 0 } : null;
    module = null;
    graphics = false;
    graphicsFrames = 0;
    $('share-box').hidden = true;
    $('ended').hidden = true;
    $('pause').textContent = 'Pause';
    say(replay ? `${program}: replaying a shared run (the keys are the run's)`
      : `${program}: press a key to start`);
    window.vga_programs({
      thisProgram: program,
      arguments: args,
      page,
      onRuntimeInitialized() {
        if (thisRun !== run) return;
        module = this;
        if (inspector.open) module._web_set_inspecting(1);
      },
      print: (line) => console.log(line),
      printErr: (text) => {
        console.warn(text);
        // The option words the page passed are the address's words to its visitor.
        const line = text.replace(/: see --help$/, ': see the address options under the picture');
        messages.push(line);
        say(statusLine.textContent.split('\n')[0]);
      },
      onExit: (status) => {
        if (thisRun !== run) return;
        state = 'ended';
        // A word of the address the program refused (status 2) is the one line to show.
        const refused = status === 2 && messages.length ? messages.splice(-1)[0] : null;
        const how = status === 0 ? 'ended' : refused ? `could not start: ${refused}`
          : `ended with status ${status}`;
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
    get graphicsFrames() { return graphicsFrames; },
    get shownAtLoop() { return shownAtLoop; },
    get inspection() { return inspector.latest; },
    shareLink,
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
  loader.src = 'programs.js';
  loader.onload = start;
  loader.onerror = () => say('could not load programs.js: is the site built (scripts/web.sh build)?');
  document.head.appendChild(loader);
})();
