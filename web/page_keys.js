// The page's keys: the PC key codes the module takes (host/pc_keys.hpp's
// PcKey order, packed as host/web/web_host.cpp reads them), from a keyboard
// event or from an on-screen key, and the on-screen keys made from a
// program's key table (its manual's KEYS, manuals.js).
'use strict';

window.vgaKeys = (() => {
  // Named keys by KeyboardEvent.code.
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
  // The key script's word for each named key (platform/key_script.cpp).
  const scriptWords = ['esc', 'backspace', 'tab', 'enter', null,
    'f1', 'f2', 'f3', 'f4', 'f5', 'f6', 'f7', 'f8', 'f9', 'f10', 'f11', 'f12',
    'insert', 'home', 'page-up', 'delete', 'end', 'page-down', 'up', 'left', 'down', 'right',
    null, null, null, null, null, null, 'kp-up', 'kp-left', 'kp-down', 'kp-right', null];
  const heldWords = ['', 'shift-', 'ctrl-', 'alt-'];

  function held(e) {
    return e.altKey ? 3 : e.ctrlKey ? 2 : e.shiftKey ? 1 : 0;
  }
  function fromEvent(e) {
    if (e.code.startsWith('Numpad') && e.key in keypad) return namedKeyBit | keypad[e.key];
    if (Object.hasOwn(named, e.code)) return (held(e) << 16) | namedKeyBit | named[e.code];
    if (e.key.length === 1 && e.key >= ' ' && e.key <= '~') {
      // Shift is in the character already.
      const h = e.altKey ? 3 : e.ctrlKey ? 2 : 0;
      return (h << 16) | e.key.charCodeAt(0);
    }
    return -1;
  }
  // A packed key as a key script word (space is "space": a script's words
  // are apart by spaces); null for one a script cannot type.
  function scriptWord(packed) {
    const h = heldWords[(packed >> 16) & 3];
    const value = packed & 0xff;
    if (packed & namedKeyBit) {
      const word = scriptWords[value];
      return word ? h + word : null;
    }
    const c = String.fromCharCode(value);
    return h + (c === ' ' ? 'space' : c);
  }

  // A key script word (as scriptWord makes them) as a packed key; -1 for a
  // word it does not make.
  function fromWord(text) {
    let word = text.toLowerCase();
    let h = 0;
    const prefix = /^(shift|ctrl|alt)-(.+)$/.exec(text.length > 1 ? word : '');
    if (prefix) {
      h = heldWords.indexOf(prefix[1] + '-');
      word = prefix[2];
      text = text.slice(prefix[1].length + 1);
    }
    if (text.length === 1 && text >= '!' && text <= '~') return (h << 16) | text.charCodeAt(0);
    if (word === 'space') return (h << 16) | 32;
    const named = scriptWords.indexOf(word);
    return named >= 0 ? (h << 16) | namedKeyBit | named : -1;
  }

  // A key column's names (the manuals' words) as on-screen keys.
  const byName = {
    Right: ['→', named.ArrowRight], Left: ['←', named.ArrowLeft],
    Up: ['↑', named.ArrowUp], Down: ['↓', named.ArrowDown],
    Space: ['Space', -1, 32], Escape: ['Esc', named.Escape], Backspace: ['⌫', named.Backspace],
    Enter: ['Enter', named.Enter], Tab: ['Tab', named.Tab],
  };
  // [[label, packed, title], ...] from a key table's rows.
  function screenKeys(rows) {
    const keys = [];
    for (const [column, does] of rows) {
      for (const name of column.split(/,\s*|\s+\/\s+/)) {
        if (Object.hasOwn(byName, name)) {
          const [label, code, character] = byName[name];
          keys.push([label, code >= 0 ? namedKeyBit | code : character, `${name}: ${does}`]);
        } else if (name.length === 1) {
          keys.push([name, name.charCodeAt(0), `${name}: ${does}`]);
        }
      }
    }
    return keys;
  }

  return { fromEvent, scriptWord, fromWord, screenKeys, namedKeyBit };
})();
