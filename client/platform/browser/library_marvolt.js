// The page side of the client: the DOM patch interpreter and the browser APIs behind the ports.
// Linked into the Emscripten output as a JS library; everything else is C++.
mergeInto(LibraryManager.library, {
  $MV: {
    nodes: [],
    atoms: [''],
    shapes: [],  // templates, by number
    root: null,
    prerendered: false,
    applying: false,
    decoder: null,  // made at start: library values are serialised when the client is built
    sockets: {},
    timers: {},
    dead: false,
    depth: 0,
    // Every call into the WebAssembly goes through here. Whatever escapes it (a trap, the
    // engine's stack running out) has left the module's memory in doubt: nothing runs on it
    // again, and the page shows the error screen, whose buttons load the page anew.
    enter: function (f) {
      if (MV.dead) return 0;
      MV.depth++;
      try {
        return f();
      } catch (e) {
        MV.fail(e);
        if (MV.depth > 1) throw e;  // the outer calls into the module end too
        return 0;
      } finally {
        MV.depth--;
      }
    },
    fail: function (e) {
      if (MV.dead) return;
      MV.dead = true;
      // The engine's stack may have run out just above here: what cannot be done on what is
      // left of it is done again on a fresh one.
      try { MV.stop(e); } catch (x) { setTimeout(function () { MV.stop(e); }, 0); }
    },
    stop: function (e) {
      for (var id in MV.timers) { clearTimeout(MV.timers[id]); clearInterval(MV.timers[id]); }
      for (var s in MV.sockets) { try { MV.sockets[s].onmessage = MV.sockets[s].onclose = null; MV.sockets[s].close(); } catch (x) {} }
      try { console.error('the client stopped:', e); } catch (x) {}
      var root = document.getElementById('root'), screen = document.getElementById('mv-fatal');
      if (!root || !screen) return;
      root.textContent = '';
      root.appendChild(screen.content.cloneNode(true));
      var pre = root.querySelector('pre');
      if (pre) pre.textContent = String((e && e.message) || e);
      var buttons = root.querySelectorAll('button');
      for (var k = 0; k < buttons.length; k++) buttons[k].addEventListener('click', function () { location.reload(); });
    },
    // A JS string handed to C++ in memory it owns (and frees).
    str: function (s) {
      s = s == null ? '' : String(s);
      var n = lengthBytesUTF8(s) + 1;
      var p = _malloc(n);
      stringToUTF8(s, p, n);
      return p;
    },
    // Delivers a DOM event to the runtime: the ids from the target up to the container.
    deliver: function (type, path, e) {
      if (!path.length) return 0;
      var t = e.target || {};
      var value = typeof t.value === 'string' ? t.value : '';
      var key = typeof e.key === 'string' ? e.key : '';
      var flags = (e.ctrlKey ? 1 : 0) | (e.shiftKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) | (t.checked ? 16 : 0);
      var vBytes = lengthBytesUTF8(value), kBytes = lengthBytesUTF8(key);
      var ptr = _mv_scratch(path.length * 4 + vBytes + kBytes + 2);
      HEAP32.set(path, ptr >> 2);
      var vp = ptr + path.length * 4, kp = vp + vBytes + 1;
      stringToUTF8(value, vp, vBytes + 1);
      stringToUTF8(key, kp, kBytes + 1);
      return _mv_dispatch(type, ptr, path.length, flags, e.button | 0, vp, vBytes, kp, kBytes);
    },
    ids: function (els) {
      var path = [];
      for (var k = 0; k < els.length; k++) {
        var el = els[k];
        if (el.$i === undefined || MV.nodes[el.$i] !== el) { if (k === 0) return []; continue; }
        path.push(el.$i);
      }
      return path;
    },
    // A list left empty. A long one is emptied while out of the document, which spares the
    // browser a layout invalidation per child; one holding the focus stays in place.
    empty: function (el) {
      var parent = el.parentNode;
      if (!parent || el.childNodes.length <= 64 || el.contains(document.activeElement)) { el.textContent = ''; return; }
      var next = el.nextSibling;
      parent.removeChild(el);
      el.textContent = '';
      parent.insertBefore(el, next);
    },
    // A copy of a template; its tracked nodes take the ids that follow, in document order. A
    // negated id marks an element whose content is a text: the walk does not go into it.
    cloneShape: function (w, i) {
      var node = MV.shapes[w[i]].cloneNode(true), count = w[i + 1], nodes = MV.nodes, id, k = i + 2, end = k + count;
      for (;;) {
        id = w[k++];
        if (id < 0) id = -id;
        nodes[id] = node;
        node.$i = id;
        if (k === end) return end;
        if (w[k - 1] > 0 && node.firstChild) node = node.firstChild;
        else {
          while (!node.nextSibling) node = node.parentNode;
          node = node.nextSibling;
        }
      }
    },
    listen: function (type) {
      MV.root.addEventListener(MV.atoms[type], function (e) {
        if (MV.dead) return;
        var els = [];
        for (var el = e.target; el && el !== MV.root; el = el.parentNode) if (el.$i !== undefined) els.push(el);
        if (!els.length) return;
        // Events raised by the DOM changes themselves (a removed field losing focus) wait until
        // the patch is done, so the runtime never sees a half-applied frame. By then a node may
        // have left and its id gone to another: the ids are read at delivery, from the nodes
        // that still hold them, and an event whose target has left is for nothing.
        if (MV.applying) { queueMicrotask(function () { MV.enter(function () { return MV.deliver(type, MV.ids(els), e); }); }); return; }
        if (MV.enter(function () { return MV.deliver(type, MV.ids(els), e); }) & 1) e.preventDefault();
      }, { capture: true });
    },
  },

  mv_dom_init__deps: ['$MV'],
  mv_dom_init: function (idPtr) {
    MV.root = document.getElementById(UTF8ToString(idPtr));
    MV.decoder = new TextDecoder();
    MV.nodes[0] = MV.root;
    // The page's own copy of the first screen, shown until the client draws its first frame.
    MV.prerendered = !!(MV.root && MV.root.firstChild);
    return MV.root ? 1 : 0;
  },

  mv_dom_apply__deps: ['$MV'],
  mv_dom_apply: function (wordsPtr, count, arenaPtr, arenaLen, spansPtr) {
    var w = HEAP32, sp = HEAPU32, nodes = MV.nodes, atoms = MV.atoms;
    var text = arenaLen ? MV.decoder.decode(HEAPU8.subarray(arenaPtr, arenaPtr + arenaLen)) : '';
    var s0 = spansPtr >> 2;
    function str(k) { var b = s0 + k * 4; return text.substring(sp[b], sp[b] + sp[b + 1]); }
    var i = wordsPtr >> 2, end = i + count, after = [], n, el;
    // Cleared in the same task as the first frame's nodes go in: no paint falls between.
    if (MV.prerendered) { MV.root.textContent = ''; MV.prerendered = false; }
    MV.applying = true;
    try {
      while (i < end) {
        switch (w[i++]) {
          case 1: atoms[w[i]] = str(w[i + 1]); i += 2; break;
          case 2: MV.listen(w[i++]); break;
          case 3: el = document.createElement(atoms[w[i + 1]]); el.$i = w[i]; nodes[w[i]] = el; i += 2; break;
          case 4: el = document.createElementNS('http://www.w3.org/2000/svg', atoms[w[i + 1]]); el.$i = w[i]; nodes[w[i]] = el; i += 2; break;
          case 5: nodes[w[i]] = document.createTextNode(str(w[i + 1])); i += 2; break;
          case 6: nodes[w[i]].setAttribute(atoms[w[i + 1]], str(w[i + 2])); i += 3; break;
          case 7: nodes[w[i]].removeAttribute(atoms[w[i + 1]]); i += 2; break;
          case 8: el = nodes[w[i]]; if (el.namespaceURI === 'http://www.w3.org/2000/svg') el.setAttribute('class', str(w[i + 1])); else el.className = str(w[i + 1]); i += 2; break;
          case 9: nodes[w[i]].style.cssText = str(w[i + 1]); i += 2; break;
          case 10: // a text's data in place, as the browser redoes less for it than for a new text node
            el = nodes[w[i]]; n = str(w[i + 1]); i += 2;
            if (el.nodeType === 3) el.data = n;
            else if (n && el.firstChild && el.firstChild.nodeType === 3 && !el.firstChild.nextSibling) el.firstChild.data = n;
            else el.textContent = n;
            break;
          case 11: el = nodes[w[i]]; n = str(w[i + 1]); if (el.value !== n) el.value = n; i += 2; break;
          case 12: nodes[w[i]].checked = w[i + 1] !== 0; i += 2; break;
          case 13: nodes[w[i]].appendChild(nodes[w[i + 1]]); i += 2; break;
          case 14: nodes[w[i]].insertBefore(nodes[w[i + 1]], nodes[w[i + 2]]); i += 3; break;
          case 15: el = nodes[w[i++]]; if (el.parentNode) el.parentNode.removeChild(el); break;
          case 16: nodes[w[i++]].textContent = ''; break;
          case 17: el = nodes[w[i]]; if (el && el.nodeType === 1) el.$i = undefined; nodes[w[i++]] = undefined; break;
          case 18: after.push([nodes[w[i]], atoms[w[i + 1]]]); i += 2; break;
          case 19: after.push([nodes[w[i++]], null]); break;
          case 20: MV.shapes[w[i]] = nodes[w[i + 1]].cloneNode(true); i += 2; break;
          case 21: i = MV.cloneShape(w, i); break;
          case 22: MV.empty(nodes[w[i++]]); break;
          default: throw new Error('bad patch operation ' + w[i - 1]);
        }
      }
    } finally {
      MV.applying = false;
    }
    for (var k = 0; k < after.length; k++) {
      el = after[k][0];
      if (!el) continue;
      if (after[k][1] === null) el.scrollTop = el.scrollHeight;
      else if (typeof el[after[k][1]] === 'function') el[after[k][1]]();
    }
  },

  // ---- time ----
  mv_now: function () { return Date.now(); },
  mv_timer_start__deps: ['$MV'],
  mv_timer_start: function (id, ms, repeat) {
    var id64 = id;
    MV.timers[id64] = repeat ? setInterval(function () { MV.enter(function () { return _mv_timer_fired(id64); }); }, ms)
                             : setTimeout(function () { delete MV.timers[id64]; MV.enter(function () { return _mv_timer_fired(id64); }); }, ms);
  },
  mv_timer_clear__deps: ['$MV'],
  mv_timer_clear: function (id) {
    if (MV.timers[id] !== undefined) { clearTimeout(MV.timers[id]); clearInterval(MV.timers[id]); delete MV.timers[id]; }
  },
  mv_request_frame: function () { requestAnimationFrame(function () { MV.enter(function () { return _mv_frame(); }); }); },

  // ---- http ----
  mv_http_send__deps: ['$MV'],
  mv_http_send: function (id, methodPtr, urlPtr, headersPtr, bodyPtr, hasBody, credentials) {
    var init = { method: UTF8ToString(methodPtr), headers: JSON.parse(UTF8ToString(headersPtr)),
                 credentials: credentials ? 'include' : 'same-origin' };
    if (hasBody) init.body = UTF8ToString(bodyPtr);
    fetch(UTF8ToString(urlPtr), init).then(function (r) {
      return r.text().then(function (body) { MV.enter(function () { return _mv_http_done(id, r.status, MV.str(r.statusText), MV.str(body), 0); }); });
    }).catch(function (err) { MV.enter(function () { return _mv_http_done(id, 0, 0, 0, MV.str(String(err && err.message || err))); }); });
  },

  // ---- sockets ----
  mv_ws_open__deps: ['$MV'],
  mv_ws_open: function (id, urlPtr) {
    var ws;
    try { ws = new WebSocket(UTF8ToString(urlPtr)); } catch (err) {
      setTimeout(function () { MV.enter(function () { return _mv_ws_event(id, 3, 0, 0); }); MV.enter(function () { return _mv_ws_event(id, 2, 1006, MV.str('')); }); }, 0);
      return;
    }
    MV.sockets[id] = ws;
    ws.onopen = function () { MV.enter(function () { return _mv_ws_event(id, 0, 0, 0); }); };
    ws.onmessage = function (e) { if (typeof e.data === 'string') MV.enter(function () { return _mv_ws_event(id, 1, 0, MV.str(e.data)); }); };
    ws.onerror = function () { MV.enter(function () { return _mv_ws_event(id, 3, 0, 0); }); };
    ws.onclose = function (e) { delete MV.sockets[id]; MV.enter(function () { return _mv_ws_event(id, 2, e.code, MV.str(e.reason)); }); };
  },
  mv_ws_send__deps: ['$MV'],
  mv_ws_send: function (id, textPtr) {
    var ws = MV.sockets[id];
    if (ws && ws.readyState === 1) ws.send(UTF8ToString(textPtr));
  },
  mv_ws_close__deps: ['$MV'],
  mv_ws_close: function (id, code, reasonPtr, silence) {
    var ws = MV.sockets[id];
    if (!ws) return;
    if (silence) { ws.onopen = ws.onmessage = ws.onerror = ws.onclose = null; delete MV.sockets[id]; }
    try { ws.close(code, UTF8ToString(reasonPtr)); } catch (err) { try { ws.close(); } catch (e2) {} }
  },

  // ---- storage ----
  mv_storage_get__deps: ['$MV'],
  mv_storage_get: function (keyPtr) {
    try {
      var v = window.localStorage.getItem(UTF8ToString(keyPtr));
      return v === null ? 0 : MV.str(v);
    } catch (err) { return 0; }
  },
  mv_storage_set: function (keyPtr, valuePtr) {
    try { window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr)); return 1; } catch (err) { return 0; }
  },
  mv_storage_remove: function (keyPtr) {
    try { window.localStorage.removeItem(UTF8ToString(keyPtr)); return 1; } catch (err) { return 0; }
  },

  // ---- host bridge: the page-side modules, loaded on first use ----
  mv_host_present: function () { return typeof window.__MARVOLT_HOST__ === 'object' && window.__MARVOLT_HOST__ !== null ? 1 : 0; },
  mv_host_invoke__deps: ['$MV'],
  mv_host_invoke: function (id, opPtr, argsPtr) {
    var op = UTF8ToString(opPtr), args = JSON.parse(UTF8ToString(argsPtr));
    // The module of the operation's family (window, updater, …), loaded on first use; the host
    // names the content-hashed files.
    var modules = (window.__MARVOLT_HOST__ || {}).modules || {};
    var module = modules[op.split('.')[0]];
    (module ? import(module) : Promise.reject(new Error('the host offers no module for ' + op)))
      .then(function (m) { return m.invoke(op, args); }).then(function (answer) {
      MV.enter(function () { return _mv_host_done(id, 1, MV.str(JSON.stringify(answer === undefined ? null : answer))); });
    }).catch(function (err) { MV.enter(function () { return _mv_host_done(id, 0, MV.str(String(err && err.message || err))); }); });
  },
  mv_host_listen__deps: ['$MV'],
  mv_host_listen: function (eventPtr) {
    var name = UTF8ToString(eventPtr);
    var modules = (window.__MARVOLT_HOST__ || {}).modules || {};
    (modules.core ? import(modules.core) : Promise.reject(new Error('no host'))).then(function (m) {
      return m.listen(name, function (payload) { MV.enter(function () { return _mv_host_event(MV.str(name), MV.str(JSON.stringify(payload === undefined ? null : payload))); }); });
    }).catch(function () {});
  },

  // ---- page services ----
  mv_page_href__deps: ['$MV'],
  mv_page_href: function () { return MV.str(location.href); },
  mv_page_replace_url: function (p) { try { history.replaceState(history.state, '', UTF8ToString(p)); } catch (e) {} },
  mv_page_navigate: function (p) { location.assign(UTF8ToString(p)); },
  mv_page_replace: function (p) { location.replace(UTF8ToString(p)); },
  mv_page_open_window: function (p) { window.open(UTF8ToString(p), '_blank', 'noopener,noreferrer'); },
  mv_page_reload: function () { location.reload(); },
  mv_page_title__deps: ['$MV'],
  mv_page_title: function () { return MV.str(document.title); },
  mv_page_set_title: function (p) { document.title = UTF8ToString(p); },
  mv_page_visible: function () { return document.visibilityState === 'visible' ? 1 : 0; },
  mv_page_watch_visibility: function () {
    document.addEventListener('visibilitychange', function () { MV.enter(function () { return _mv_visibility(document.visibilityState === 'visible' ? 1 : 0); }); });
  },
  // 0 unsupported, 1 default, 2 granted, 3 denied
  mv_page_permission: function () {
    if (typeof Notification === 'undefined') return 0;
    return Notification.permission === 'granted' ? 2 : Notification.permission === 'denied' ? 3 : 1;
  },
  mv_page_request_permission: function (id) {
    var code = function (p) { return p === 'granted' ? 2 : p === 'denied' ? 3 : 1; };
    try {
      Promise.resolve(Notification.requestPermission()).then(function (p) { MV.enter(function () { return _mv_permission(id, code(p)); }); },
                                                             function () { MV.enter(function () { return _mv_permission(id, -1); }); });
    } catch (e) { setTimeout(function () { MV.enter(function () { return _mv_permission(id, -1); }); }, 0); }
  },
  mv_page_notify: function (titlePtr, bodyPtr, tagPtr, sticky) {
    try {
      var n = new Notification(UTF8ToString(titlePtr), { body: UTF8ToString(bodyPtr), tag: UTF8ToString(tagPtr), requireInteraction: !!sticky });
      n.onclick = function () { try { window.focus(); } catch (e) {} n.close(); };
      return 1;
    } catch (e) { return 0; }
  },
  mv_page_play_tones: function (ptr, count, closeAfterMs) {
    try {
      var Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return 0;
      var ctx = new Ctx(), t0 = ctx.currentTime, f = HEAPF64, waves = ['sine', 'square', 'sawtooth', 'triangle'];
      for (var k = 0; k < count; k++) {
        var b = (ptr >> 3) + k * 7;
        var s = t0 + f[b + 1], osc = ctx.createOscillator(), gain = ctx.createGain();
        osc.type = waves[f[b + 6] | 0] || 'triangle';
        osc.frequency.value = f[b];
        gain.gain.setValueAtTime(0.0001, s);
        gain.gain.exponentialRampToValueAtTime(f[b + 2], s + f[b + 3]);
        gain.gain.exponentialRampToValueAtTime(0.0001, s + f[b + 4]);
        osc.connect(gain);
        gain.connect(ctx.destination);
        osc.start(s);
        osc.stop(s + f[b + 5]);
      }
      setTimeout(function () { try { ctx.close().catch(function () {}); } catch (e) {} }, closeAfterMs);
      return 1;
    } catch (e) { return 0; }
  },
  mv_page_copy: function (id, textPtr) {
    try {
      navigator.clipboard.writeText(UTF8ToString(textPtr)).then(function () { MV.enter(function () { return _mv_clipboard_done(id, 1); }); },
                                                                function () { MV.enter(function () { return _mv_clipboard_done(id, 0); }); });
    } catch (e) { setTimeout(function () { MV.enter(function () { return _mv_clipboard_done(id, 0); }); }, 0); }
  },
  mv_page_languages__deps: ['$MV'],
  mv_page_languages: function () {
    var l = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    return MV.str(Array.prototype.join.call(l, '\n'));
  },
  mv_page_local_date_time__deps: ['$MV'],
  mv_page_local_date_time: function (ms) {
    try { return MV.str(new Date(ms).toLocaleString()); } catch (e) { return MV.str(''); }
  },
  // Numbers' decimal text: the page's own conversions are exact, and the client carries none.
  mv_page_number_text: function (d, digits, out, capacity) {
    var s = String(digits > 0 ? +d.toPrecision(digits) : d);
    stringToUTF8(s, out, capacity);
    return Math.min(s.length, capacity - 1);
  },
  mv_page_number_value: function (p, n) { return Number(UTF8ToString(p, n)); },
  mv_page_reduced_motion: function () {
    try { return window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0; } catch (e) { return 0; }
  },
  mv_page_watch_keys__deps: ['$MV'],
  mv_page_watch_keys: function () {
    window.addEventListener('keydown', function (e) {
      var flags = (e.ctrlKey ? 1 : 0) | (e.shiftKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
      if (MV.enter(function () { return _mv_keydown(MV.str(e.key || ''), flags); })) e.preventDefault();
    }, { capture: true });
  },
  mv_page_suppress_context_menu: function () {
    document.addEventListener('contextmenu', function (e) { e.preventDefault(); }, { capture: true });
  },
  // Set by the index page when its copy of the first screen took a Yes before the client ran.
  mv_page_web_confirmed_early: function () { return window.__MARVOLT_WEB_CONFIRMED__ === true ? 1 : 0; },
  mv_page_log: function (level, p) {
    var m = UTF8ToString(p);
    if (level === 2) console.error(m); else if (level === 1) console.warn(m); else console.log(m);
  },
});
