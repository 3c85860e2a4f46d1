// The renderer's page: draws the snapshots of the view tree that the application pushes
// (server-sent events, long polling as a fallback) and sends a person's input back, a touch to
// where the application has the view drawn under the finger. Elements are kept by node id from one
// snapshot to the next, so CSS transitions run between them; a view that comes with its animation
// starts from the values the animation began with. The page comes with the latest snapshot; after
// it the application sends only the nodes that changed, and the page draws only those. Beside the
// device, when the tool asks for it and the window has room, a toolbar moves the application to the
// background and back, ends it, hands it links, shortcuts and remote-control buttons, and shows the
// tool's log. Text is only ever set as text, never as markup;
// every address is relative to the page (the token's path).
'use strict';

(() => {
  const screenEl = document.getElementById('screen');
  const deviceEl = document.getElementById('device');
  const statusBar = document.getElementById('status-bar');
  const clockEl = document.getElementById('clock');
  const endedEl = document.getElementById('ended');
  const toolbarEl = document.getElementById('toolbar');
  const appStateEl = document.getElementById('app-state');
  const appBadgeEl = document.getElementById('app-badge');
  const linkEl = document.getElementById('link');
  const shortcutsEl = document.getElementById('shortcuts');
  const noShortcutsEl = document.getElementById('no-shortcuts');
  const logSectionEl = document.getElementById('log-section');
  const logEl = document.getElementById('log');

  let elements = new Map();       // node id -> element
  let nodes = new Map();          // node id -> the node as last drawn, its children as ids
  const parents = new Map();      // node id -> its parent's id
  const windowEls = new Map();    // window id -> element
  let screen = { w: 375, h: 667, idiom: 'phone', statusBar: true, statusBarStyle: 'default' };
  let seq = 0;
  let scale = 1;
  let ended = false;
  let app = null;
  let log = null;  // the tool's log, when it has one
  let toolbarWanted = false;  // the tool asks for the toolbar

  // ---- input -------------------------------------------------------------------------------

  const queue = [];
  // Batches of input on their way. A batch goes without waiting for the answer to the one before
  // (a tap's up need not wait for its down's answer): the server applies a page's batches in the
  // order of their numbers. With two on their way the next events wait and leave together, so
  // that a drag holds few of the server's connections.
  const maximumInFlight = 2;
  let inFlight = 0;
  let batches = 0;
  const pageKey = Array.from(crypto.getRandomValues(new Uint8Array(8)),
    (byte) => byte.toString(16).padStart(2, '0')).join('');

  function send(event) {
    event.seq = seq;
    queue.push(event);
    flush();
  }

  async function flush() {
    if (inFlight >= maximumInFlight || queue.length === 0 || ended) return;
    inFlight += 1;
    batches += 1;
    const batch = queue.splice(0, queue.length);
    try {
      await fetch(`input?page=${pageKey}&n=${batches}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(batch),
        credentials: 'omit',
        cache: 'no-store',
      });
    } catch (error) {
      // The application is gone; the events channel says so.
    }
    inFlight -= 1;
    flush();
  }

  // The screen's box as the touch began. The touch's later points use it too: asking the page again
  // would make the browser first lay out what a snapshot drawn meanwhile changed, and the point
  // would wait for that.
  let screenBox = null;
  function screenPoint(event) {
    return { x: (event.clientX - screenBox.left) / scale, y: (event.clientY - screenBox.top) / scale };
  }

  // Whether the application's hit test would consider the element's view and all its ancestors.
  function touchable(el) {
    for (let at = el; at && at !== screenEl; at = at.parentElement) {
      if (at.frame && !at.takesTouches) return false;
    }
    return true;
  }

  // The view element of `el` (an input or a view's content stands for its view), if it is one the
  // application's hit test would consider.
  function touchableView(el) {
    while (el && el !== screenEl && !el.frame) el = el.parentElement;
    return el && el !== screenEl && screenEl.contains(el) && touchable(el) ? el : null;
  }

  // The view element a person sees under the event's point: the front-most one the application's hit
  // test would consider. The event's target is the front-most element there, the browser's own hit
  // test: most often its view is the one, and the page need not test the point again.
  function seenView(event) {
    const target = touchableView(event.target);
    if (target) return target;
    for (const el of document.elementsFromPoint(event.clientX, event.clientY)) {
      const view = touchableView(el);
      if (view) return view;
    }
    return null;
  }

  // The element's origin in screen points where the application has its view: frames as the last
  // snapshot gave them, offsets of scroll views as the model has them (or as a person left them, which
  // the model hears of before any touch sent after).
  function modelOrigin(el) {
    let x = 0;
    let y = 0;
    for (let at = el; at && at !== screenEl; at = at.parentElement) {
      if (!at.frame) continue;
      x += at.frame[0];
      y += at.frame[1];
      const parent = at.parentElement;
      if (parent && parent.scrollListening) {
        x -= personsOffset(parent) ? parent.scrollLeft : parent.modelX;
        y -= personsOffset(parent) ? parent.scrollTop : parent.modelY;
      }
    }
    return { x, y };
  }

  // How far a touch's points move to land where the application has the view the person touched.
  // The page draws a change after the application made it, and animates it (a panel sliding, a
  // pager scrolling to its tab), so for a moment a view shows away from its frame; a finger on it
  // must still reach it. The whole touch moves by the same amount, so that drags keep their length.
  function touchShift(event) {
    const el = seenView(event);
    if (!el) return { x: 0, y: 0 };
    const rect = el.getBoundingClientRect();
    const [, , w, h] = el.frame;
    const origin = modelOrigin(el);
    const at = screenPoint(event);
    return {
      x: origin.x + (rect.width > 0 ? ((event.clientX - rect.left) * w) / rect.width : 0) - at.x,
      y: origin.y + (rect.height > 0 ? ((event.clientY - rect.top) * h) / rect.height : 0) - at.y,
    };
  }

  // The current touch's shift, and its points shifted.
  let shift = { x: 0, y: 0 };
  function touchPoint(event) {
    const at = screenPoint(event);
    return { x: at.x + shift.x, y: at.y + shift.y };
  }

  let pointerId = null;
  let pendingMove = null;
  // A scroll the browser made while the finger was down: that touch was no tap.
  let scrolledSinceDown = false;
  // The field that had the focus when the touch began: it loses it once the touch has ended, so
  // that the whole touch lands where the person saw it (a sheet the keyboard had moved goes back
  // when the field lets the keyboard go).
  let leftField = null;

  // Sliders and time pickers report their values themselves ("value" events), not as touches.
  const valueInput = (target) => target instanceof HTMLInputElement && (target.type === 'range' || target.type === 'time');

  screenEl.addEventListener('pointerdown', (event) => {
    if (pointerId !== null || event.button !== 0 || valueInput(event.target)) return;
    pointerId = event.pointerId;
    scrolledSinceDown = false;
    // Inputs keep the pointer so that the caret and selection work as usual.
    if (!(event.target instanceof HTMLInputElement)) {
      screenEl.setPointerCapture(event.pointerId);
      event.preventDefault();
      if (document.activeElement instanceof HTMLInputElement) leftField = document.activeElement;
    }
    screenBox = screenEl.getBoundingClientRect();
    shift = touchShift(event);
    send({ k: 'touch', ph: 'down', ...touchPoint(event) });
  });

  screenEl.addEventListener('pointermove', (event) => {
    if (event.pointerId !== pointerId) return;
    const first = pendingMove === null;
    pendingMove = touchPoint(event);
    if (first) {
      requestAnimationFrame(() => {
        if (pendingMove === null) return;
        send({ k: 'touch', ph: 'move', ...pendingMove });
        pendingMove = null;
      });
    }
  });

  function endTouch(event, phase) {
    if (event.pointerId !== pointerId) return;
    pointerId = null;
    if (pendingMove !== null) {
      send({ k: 'touch', ph: 'move', ...pendingMove });
      pendingMove = null;
    }
    const up = phase === 'up' && !scrolledSinceDown;
    send(up ? { k: 'touch', ph: 'up', ...touchPoint(event) } : { k: 'touch', ph: 'cancel' });
    if (leftField !== null && document.activeElement === leftField) leftField.blur();
    leftField = null;
  }
  screenEl.addEventListener('pointerup', (event) => endTouch(event, 'up'));
  screenEl.addEventListener('pointercancel', (event) => endTouch(event, 'cancel'));

  // A strip that scrolls only sideways (a bar of tabs) scrolls under a mouse as under a finger,
  // which a desktop browser does neither for a drag nor for the wheel turned up or down. A drag past
  // the few points of a tap is the strip's: the application's touch is cancelled, as the browser
  // cancels a finger's touch once the finger scrolls.
  const tapSlop = 10;
  let stripDrag = null;  // { el, pointerId, x, left, scrolling }

  // The element of the scroll view nearest to `target` when it is such a strip.
  function sidewaysStrip(target) {
    for (let el = target; el && el !== screenEl; el = el.parentElement) {
      if (el.classList.contains('scroll')) return el.sideways ? el : null;
    }
    return null;
  }

  screenEl.addEventListener('pointerdown', (event) => {
    const el = event.pointerType === 'mouse' && event.pointerId === pointerId ? sidewaysStrip(event.target) : null;
    stripDrag = el && { el, pointerId, x: event.clientX, left: el.scrollLeft, scrolling: false };
  });
  screenEl.addEventListener('pointermove', (event) => {
    if (!stripDrag || event.pointerId !== stripDrag.pointerId) return;
    const dx = (event.clientX - stripDrag.x) / scale;
    if (!stripDrag.scrolling) {
      if (Math.abs(dx) <= tapSlop) return;
      stripDrag.scrolling = true;
      endTouch(event, 'cancel');
    }
    moveStrip(stripDrag.el, stripDrag.left - dx);
  });
  const endStripDrag = (event) => {
    if (stripDrag && event.pointerId === stripDrag.pointerId) stripDrag = null;
  };
  screenEl.addEventListener('pointerup', endStripDrag);
  screenEl.addEventListener('pointercancel', endStripDrag);

  screenEl.addEventListener('wheel', (event) => {
    if (event.ctrlKey || event.deltaX !== 0 || event.deltaY === 0) return;
    const el = sidewaysStrip(event.target);
    if (!el) return;
    event.preventDefault();
    // Some browsers count a mouse's wheel in lines.
    moveStrip(el, el.scrollLeft + (event.deltaMode === WheelEvent.DOM_DELTA_LINE ? event.deltaY * 16 : event.deltaY));
  }, { passive: false });

  // Scrolls a strip as a person would. The browser may say that such a scroll ended before it says
  // that it scrolled, so its end is not waited for (onScroll).
  function moveStrip(el, left) {
    const before = el.scrollLeft;
    // A person's move ends the model's slide, also one whose last scroll event has not come yet:
    // that event would take this move for the slide's.
    el.modelScrolling = false;
    el.scrollLeft = left;
    if (el.scrollLeft !== before) el.movedByPage = true;
  }

  function reportViewport() {
    send({ k: 'viewport', w: window.innerWidth, h: window.innerHeight });
    place();
  }
  window.addEventListener('resize', reportViewport);

  // The on-screen keyboard the page really has, as the part of the device it covers in screen
  // points: a touch device's keyboard takes its height from the visual viewport; a desktop browser
  // with a physical keyboard has none.
  let keyboardSent = null;
  function reportKeyboard() {
    const view = window.visualViewport;
    const keyboard = view ? Math.max(0, window.innerHeight - view.height * view.scale) : 0;
    const deviceBottom = deviceEl.getBoundingClientRect().bottom;
    const covered = Math.round(Math.max(0, deviceBottom - (window.innerHeight - keyboard)) / scale);
    if (covered === keyboardSent) return;
    keyboardSent = covered;
    send({ k: 'keyboard', h: covered });
  }
  window.visualViewport?.addEventListener('resize', reportKeyboard);

  // ---- the device ----------------------------------------------------------------------------

  // Phone and tablet: one CSS pixel per point, centred, scaled down only when the window is
  // smaller; a screen that fills the window is the window. The toolbar, when the tool asks for it,
  // shows only where it leaves the device as large as it would be without it, and the device is then
  // centred in the rest.
  function place() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    scale = Math.min(1, width / screen.w, height / screen.h);
    const toolbarWidth = 200;  // #toolbar's width in app.css
    const besideToolbar = toolbarWanted && width - toolbarWidth >= screen.w * scale;
    toolbarEl.hidden = !besideToolbar;
    const left = besideToolbar ? toolbarWidth : 0;
    deviceEl.style.width = `${screen.w}px`;
    deviceEl.style.height = `${screen.h}px`;
    deviceEl.style.left = `${left + Math.max(0, (width - left - screen.w * scale) / 2)}px`;
    deviceEl.style.top = `${Math.max(0, (height - screen.h * scale) / 2)}px`;
    deviceEl.style.transform = scale === 1 ? 'none' : `scale(${scale})`;
    deviceEl.dataset.idiom = screen.idiom;
    reportKeyboard();
  }

  // The application's status bar: light text on a dark bar in the light style, dark on light else.
  function drawStatusBar() {
    statusBar.hidden = !screen.statusBar;
    statusBar.classList.toggle('light', screen.statusBarStyle === 'light');
  }

  function tick() {
    const now = new Date();
    clockEl.textContent = `${now.getHours()}:${String(now.getMinutes()).padStart(2, '0')}`;
  }
  tick();
  setInterval(tick, 10000);

  // ---- drawing -------------------------------------------------------------------------------

  // "#RRGGBBAA" as CSS understands it; `alpha` multiplies the colour's own.
  function colour(hex, alpha = 1) {
    if (typeof hex !== 'string' || !/^#[0-9A-Fa-f]{8}$/.test(hex)) return 'transparent';
    const value = (i) => parseInt(hex.substr(i, 2), 16);
    return `rgba(${value(1)}, ${value(3)}, ${value(5)}, ${(value(7) / 255) * alpha})`;
  }

  function px(value) {
    return `${Number.isFinite(value) ? value : 0}px`;
  }

  // The system font is Open Sans; Chinese, Japanese and Korean characters, which none of the
  // application's fonts has, come from the CJK font.
  const systemFonts = { System: 'OpenSans-Regular', 'System-Bold': 'OpenSans-Bold' };

  function fontFamily(name) {
    const wanted = typeof name === 'string' && name !== '' ? name : 'System';
    const family = systemFonts[wanted] || wanted.replace(/["\\]/g, '');
    return `"${family}", "OpenSans-Regular", "WenQuanYiMicroHei", sans-serif`;
  }

  const curves = {
    easeInOut: 'ease-in-out',
    easeIn: 'ease-in',
    easeOut: 'ease-out',
    linear: 'linear',
  };

  function timing(curve) {
    if (curves[curve]) return curves[curve];
    // A spring settles quickly and overshoots a little.
    if (typeof curve === 'string' && curve.startsWith('spring(')) return 'cubic-bezier(0.3, 1.3, 0.5, 1)';
    return 'ease-in-out';
  }

  const animated = 'left, top, width, height, opacity, transform, background-color';

  // The transition of this update, set before the new values so that they animate.
  function transitionValues(anim) {
    if (!anim || !(anim.d > 0)) {
      return { transitionProperty: 'none', transitionDuration: '', transitionTimingFunction: '', transitionDelay: '' };
    }
    return {
      transitionProperty: animated,
      transitionDuration: `${anim.d}s`,
      transitionTimingFunction: timing(anim.c),
      transitionDelay: anim.dl > 0 ? `${anim.dl}s` : '0s',
    };
  }

  // Sets the style values (camel-case names, or custom properties) that differ from those the page
  // last set on `target` here, in the order given; '' takes one away. An equal value written again
  // still costs the browser a parse and may restyle the element.
  function setStyle(target, values) {
    const was = target.styleSet || (target.styleSet = {});
    for (const key in values) {
      const value = values[key];
      if (was[key] === value) continue;
      was[key] = value;
      if (key.startsWith('--')) target.style.setProperty(key, value);
      else target.style[key] = value;
    }
  }

  // A data attribute set to `value`, or taken away for null, when it differs.
  function setData(target, key, value) {
    if (value === null || value === undefined) {
      if (key in target.dataset) delete target.dataset[key];
    } else if (target.dataset[key] !== value) {
      target.dataset[key] = value;
    }
  }

  function setClass(target, className) {
    if (target.className !== className) target.className = className;
  }

  function transformFor(tf, translate) {
    const parts = translate ? [translate] : [];
    if (tf) {
      if (tf.m34) parts.push(`perspective(${Math.abs(1 / tf.m34)}px)`);
      if (tf.s !== undefined && tf.s !== 1) parts.push(`scale(${tf.s})`);
      if (tf.ry) parts.push(`rotateY(${tf.ry}rad)`);
      if (tf.rz) parts.push(`rotateZ(${tf.rz}rad)`);
    }
    return parts.length ? parts.join(' ') : 'none';
  }

  // A node's frame, alpha, background colour and transform as style values; `values` may hold only
  // some of them (an animation's start values). A row of a scroll view at whole points is moved by
  // its transform, which needs no new layout of the list; such values hold both its frame and its
  // transform. One at a fraction of a point stands by its position as other views do: a transform
  // would draw it off the pixels its position gives.
  function styleValues(values, row) {
    const style = {};
    const [x, y, w, h] = values.f || [];
    const moved = row && Number.isInteger(x) && Number.isInteger(y);
    if (values.f) Object.assign(style, { left: px(moved ? 0 : x), top: px(moved ? 0 : y), width: px(w), height: px(h) });
    if (values.a !== undefined) style.opacity = String(values.a);
    if (values.bg !== undefined) style.backgroundColor = colour(values.bg);
    if (row) style.transform = transformFor(values.tf, moved ? `translate(${px(x)}, ${px(y)})` : null);
    else if (values.tf !== undefined) style.transform = transformFor(values.tf);
    return style;
  }

  // The start of a node's animation when the page must draw it first: the animation is new to the
  // element and the element does not show its start values (it is new, as a presented or pushed
  // screen added in the same step as its animation, or the model moved it there without animation).
  // Otherwise CSS transitions run from what shows, so that an interrupted animation goes on smoothly.
  function animationStart(el, node, row) {
    const anim = node.anim;
    if (!anim || anim.id === el.animId) return null;
    el.animId = anim.id;
    if (!anim.from || !(anim.d > 0)) return null;
    const from = anim.from;
    let start = styleValues(from, false);
    if (row && (from.f || from.tf !== undefined)) {
      // A row's transform holds its frame's origin: the node's own frame or transform stands in for
      // the one the start does not give.
      const tf = from.tf !== undefined ? from.tf : (node.l && node.l.tf) || null;
      start = styleValues({ ...from, f: from.f || node.f, tf }, true);
      if (!from.f) ['left', 'top', 'width', 'height'].forEach((key) => delete start[key]);
    }
    const drawn = el.drawn;
    return !drawn || Object.keys(start).some((key) => drawn[key] !== start[key]) ? start : null;
  }

  function playFrom(el, start, values, anim) {
    const end = {};
    for (const key of Object.keys(start)) end[key] = values[key];
    if (el.startAnimation) el.startAnimation.cancel();
    el.startAnimation = el.animate([start, end], {
      duration: anim.d * 1000,
      delay: anim.dl > 0 ? anim.dl * 1000 : 0,
      easing: timing(anim.c),
      fill: 'backwards',
    });
  }

  function stateWords(st) {
    if (!st) return null;
    const words = [];
    if (st.en === false) words.push('disabled');
    if (st.sel) words.push('selected');
    if (st.hl) words.push('highlighted');
    return words.length ? words.join(' ') : 'normal';
  }

  function element(node) {
    let el = elements.get(node.id);
    if (!el) {
      el = document.createElement('div');
      el.className = 'n';
      el.contentCount = 0;
      el.layerAnimations = '';
      elements.set(node.id, el);
    }
    return el;
  }

  // A content element (text, image, input) in front of the node's children, made once.
  function content(el, key, make) {
    if (!el[key]) {
      el[key] = make();
      el.insertBefore(el[key], el.childNodes[el.contentCount] || null);
      el.contentCount += 1;
    }
    return el[key];
  }

  // A content element behind the node's other content (what its layer draws), made once.
  function backContent(el, key, make) {
    if (!el[key]) {
      el[key] = make();
      el.insertBefore(el[key], el.firstChild);
      el.contentCount += 1;
    }
    return el[key];
  }

  function dropContent(el, key) {
    if (el[key]) {
      el[key].remove();
      el[key] = null;
      el.contentCount -= 1;
    }
  }

  // An empty text draws nothing and gets no elements.
  function drawText(el, tx) {
    if (!tx || !tx.s) {
      dropContent(el, 'textEl');
      return;
    }
    const box = content(el, 'textEl', () => {
      const div = document.createElement('div');
      div.appendChild(document.createElement('span'));
      return div;
    });
    const span = box.firstChild;
    if (span.textContent !== tx.s) span.textContent = tx.s;
    const lines = tx.lines === undefined ? 1 : tx.lines;
    setClass(box, `tx${lines === 1 ? ' one' : lines > 1 ? ' clamp' : ''}${tx.marquee ? ' marquee' : ''}`);
    setStyle(box, { fontFamily: fontFamily(tx.font), fontSize: px(tx.size), color: colour(tx.c) });
    setStyle(span, { webkitLineClamp: lines > 1 ? String(lines) : '', textAlign: textAligns[tx.al] || 'left' });
  }

  const textAligns = { left: 'left', center: 'center', right: 'right', justified: 'justify' };

  const fits = { fill: 'fill', aspectFit: 'contain', aspectFill: 'cover', center: 'none' };

  function drawImage(el, img, key) {
    const tintKey = `${key}Tint`;
    if (!img || !img.i) {
      dropContent(el, key);
      dropContent(el, tintKey);
      if (key === 'imgEl') setData(el, 'image', null);
      return;
    }
    const source = `img/${img.i}`;
    if (key === 'imgEl' && img.name) setData(el, 'image', img.name);
    const inset = img.ins || [0, 0, 0, 0];
    // Centred, the image keeps the size the model gives it (a resized copy is drawn at its new size);
    // every other mode fits it into the view, inside the insets.
    const sized = img.mode === 'center' && img.w > 0 && img.h > 0;
    const place = (target) => {
      const width = `(100% - ${inset[1] + inset[3]}px)`;
      const height = `(100% - ${inset[0] + inset[2]}px)`;
      setStyle(target, {
        left: sized ? `calc(${inset[1]}px + ${width} / 2 - ${img.w / 2}px)` : px(inset[1]),
        top: sized ? `calc(${inset[0]}px + ${height} / 2 - ${img.h / 2}px)` : px(inset[0]),
        width: sized ? px(img.w) : `calc${width}`,
        height: sized ? px(img.h) : `calc${height}`,
        transform: img.mirror ? 'scaleX(-1)' : 'none',
        // Blurred as drawn, after the scaling: a small picture stretched over a large view gives a
        // soft wash, not its pixels.
        filter: img.blur > 0 ? `blur(${img.blur}px)` : '',
      });
    };
    if (img.tint) {
      // Source-in: the image's shape filled with the colour.
      dropContent(el, key);
      const tint = content(el, tintKey, () => {
        const div = document.createElement('div');
        div.className = 'tint';
        return div;
      });
      const sizes = { fill: '100% 100%', aspectFit: 'contain', aspectFill: 'cover', center: sized ? '100% 100%' : 'auto' };
      setStyle(tint, {
        backgroundColor: colour(img.tint), webkitMaskImage: `url("${source}")`, webkitMaskSize: sizes[img.mode] || 'contain',
      });
      place(tint);
      return;
    }
    dropContent(el, tintKey);
    const image = content(el, key, () => {
      const i = document.createElement('img');
      i.className = 'img';
      i.alt = '';
      i.draggable = false;
      return i;
    });
    if (image.getAttribute('src') !== source) image.setAttribute('src', source);
    setStyle(image, { objectFit: sized ? 'fill' : fits[img.mode] || 'fill' });
    place(image);
  }

  // A frozen copy of a subtree (a view's snapshot): drawn like live nodes, with elements of its own
  // that take no input, and drawn again only when it changes.
  function drawFrozen(el, img) {
    const key = img && img.snap ? JSON.stringify(img.snap) : '';
    if (key === (el.frozenKey || '')) return;
    el.frozenKey = key;
    dropContent(el, 'frozenEl');
    if (!key) return;
    const holder = content(el, 'frozenEl', () => {
      const div = document.createElement('div');
      div.className = 'frozen';
      return div;
    });
    // Centred at the size it was taken, as a button shows its image, and mirrored when asked.
    if (img.w > 0 && img.h > 0) {
      holder.style.left = `calc(50% - ${img.w / 2}px)`;
      holder.style.top = `calc(50% - ${img.h / 2}px)`;
      holder.style.width = px(img.w);
      holder.style.height = px(img.h);
    }
    holder.style.transform = img.mirror ? 'scaleX(-1)' : '';
    const live = elements;
    elements = new Map();
    try {
      holder.appendChild(draw(img.snap.id, flatten(img.snap, new Map()), null));
    } finally {
      elements = live;
    }
    // A copy is no view of its own: tests and tools find only the live views by id.
    holder.querySelectorAll('[data-testid]').forEach((copied) => copied.removeAttribute('data-testid'));
  }

  function drawInput(el, node) {
    const field = node.in;
    if (!field) {
      dropContent(el, 'inputEl');
      return;
    }
    const input = content(el, 'inputEl', () => {
      const i = document.createElement('input');
      i.className = 'in';
      i.maxLength = 4096;
      i.autocomplete = 'off';
      i.spellcheck = false;
      i.addEventListener('input', () => send({ k: 'text', id: node.id, s: i.value }));
      i.addEventListener('focus', () => {
        if (!followingApp) send({ k: 'focus', id: node.id, on: true });
      });
      // Focus going on to another field keeps the keyboard: that field's focus says so alone.
      i.addEventListener('blur', (event) => {
        if (followingApp) return;
        if (!(event.relatedTarget instanceof HTMLInputElement && screenEl.contains(event.relatedTarget))) {
          send({ k: 'focus', id: node.id, on: false });
        }
      });
      i.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') send({ k: 'key', id: node.id, key: i.enterKeyHint === 'search' ? 'search' : 'return' });
      });
      return i;
    });
    input.type = field.secure ? 'password' : 'text';
    input.placeholder = field.ph || '';
    input.enterKeyHint = field.ret === 'search' ? 'search' : field.ret === 'go' ? 'go' : 'done';
    setStyle(input, { fontFamily: fontFamily(field.font), fontSize: px(field.size) });
    input.disabled = node.st && node.st.en === false;
    // The model's text wins unless the person is typing in this very field: a snapshot made before
    // the model heard of the last keys must not take them back. A secure field's text never comes,
    // only its length: the model can empty it.
    if (document.activeElement === input) return;
    if (field.secure) {
      if (field.len === 0 && input.value !== '') input.value = '';
    } else if (input.value !== field.v) {
      input.value = field.v;
    }
  }

  // ---- the keyboard focus --------------------------------------------------------------------

  // The page follows the application's first responder: a field it makes first responder takes the
  // focus (so typing goes there, and a touch device's keyboard rises), and a field it resigns lets
  // the focus go. Only the application's changes count: a snapshot made before the application
  // heard of a person's click into a field must not take the focus back. What the page does here
  // on the application's word is not sent back to it.
  let appFocus;              // the first responder's node id in the last snapshot (null: none)
  let focusPending = false;  // its field has not taken the focus yet (not drawn, or hidden)
  let followingApp = false;

  function onAppsWord(act) {
    followingApp = true;
    try {
      act();
    } finally {
      followingApp = false;
    }
  }

  // Before the snapshot is drawn, so that the field the application resigned shows the
  // application's text (a focused field keeps the person's).
  function noteFocus(focus) {
    const id = Number.isSafeInteger(focus) ? focus : null;
    if (id === appFocus) return;
    appFocus = id;
    focusPending = id !== null;
    const active = document.activeElement;
    if (id === null && active instanceof HTMLInputElement && screenEl.contains(active)) {
      onAppsWord(() => active.blur());
    }
  }

  // After the snapshot is drawn, so that the field is there.
  function takeFocus() {
    if (!focusPending) return;
    const el = elements.get(appFocus);
    if (!el) return;
    const input = el.inputEl;
    // A view that is no field leaves the focus where it is.
    if (input && document.activeElement !== input) onAppsWord(() => input.focus({ preventScroll: true }));
    focusPending = Boolean(input) && document.activeElement !== input;
  }

  // ---- scroll views --------------------------------------------------------------------------

  // The browser scrolls; the offsets go back to the model, one per animation frame, with "begin"
  // first and "end" once the scroll settled. The model's own offset changes move the element
  // unless a person is scrolling it: animated ones slide (a pager's tab chosen), others jump. After
  // a person's scroll the element waits for the model to reach its offset (snapshots made before the
  // model heard of the end still have an older one), or for a second at most when the model settles
  // elsewhere (a page of its own choosing).
  const pendingScrolls = new Map();  // node id -> element

  function flushScrolls() {
    for (const [id, el] of pendingScrolls) {
      send({ k: 'scroll', id, x: el.scrollLeft, y: el.scrollTop, drag: el.scrollBegun ? 'none' : 'begin' });
      el.scrollBegun = true;
    }
    pendingScrolls.clear();
  }

  const settleTime = 1000;

  function endScroll(el, id) {
    if (!el.scrollBegun && !pendingScrolls.has(id)) return;
    el.movedByPage = false;
    flushScrolls();
    el.scrollBegun = false;
    el.userScrolling = false;
    el.settling = true;
    clearTimeout(el.settleTimer);
    el.settleTimer = setTimeout(() => {
      el.settling = false;
      if (el.userScrolling) return;
      dropContent(el, 'oldRowsEl');
      followModel(el, false);
    }, settleTime);
    send({ k: 'scroll', id, x: el.scrollLeft, y: el.scrollTop, drag: 'end' });
  }

  // Whether the element's offset is a person's rather than the model's for now.
  const personsOffset = (el) => el.userScrolling || el.settling;

  // Moves the element to the model's offset, sliding there or at once. After the children are in
  // place, so that the range is there.
  function followModel(el, slide) {
    requestAnimationFrame(() => {
      seeOffset(el);
      if (personsOffset(el) || atModelOffset(el)) return;
      if (slide) {
        el.modelScrolling = true;
        el.scrollTo({ left: el.modelX, top: el.modelY, behavior: 'smooth' });
      } else {
        el.scrollLeft = el.modelX;
        el.scrollTop = el.modelY;
      }
    });
  }

  // The offset an element shows, as its scroll events and the page's own moves tell it: drawing a
  // snapshot never asks the element, which would make the browser lay the page out midway.
  function seeOffset(el) {
    el.seenX = el.scrollLeft;
    el.seenY = el.scrollTop;
  }

  const atModelOffset = (el) => Math.abs(el.seenX - el.modelX) < 0.5 && Math.abs(el.seenY - el.modelY) < 0.5;

  function onScroll(el, id) {
    seeOffset(el);
    // The model's own offset, set below, is no scroll of a person's, nor is its slide there.
    if (el.modelScrolling) {
      if (atModelOffset(el)) el.modelScrolling = false;
      return;
    }
    if (atModelOffset(el) && !el.userScrolling) return;
    el.userScrolling = true;
    if (pointerId !== null) scrolledSinceDown = true;
    if (pendingScrolls.size === 0) requestAnimationFrame(flushScrolls);
    pendingScrolls.set(id, el);
    if (!('onscrollend' in window) || el.movedByPage) {
      clearTimeout(el.scrollTimer);
      el.scrollTimer = setTimeout(() => endScroll(el, id), 150);
    }
  }

  function drawScroll(el, node) {
    const sc = node.sc;
    el.classList.toggle('scroll', !!sc);
    if (!sc) {
      dropContent(el, 'spacerEl');
      return;
    }
    const [, , w, h] = node.f;
    // Scrolls under a mouse's drag and wheel too (above).
    el.sideways = !sc.pg && sc.w > w && sc.h <= h;
    const spacer = content(el, 'spacerEl', () => {
      const div = document.createElement('div');
      div.className = 'spacer';
      return div;
    });
    setStyle(spacer, { width: px(sc.w), height: px(sc.h) });
    el.classList.toggle('paging', !!sc.pg);
    // A gesture along an axis the view cannot scroll goes on to the scroll view around it (a grid
    // that scrolls down, on a page of a pager that is swiped across).
    setStyle(el, { overscrollBehaviorX: sc.w > w ? 'contain' : 'auto', overscrollBehaviorY: sc.h > h ? 'contain' : 'auto' });
    // Paging: a snap point at every page.
    const columns = sc.pg && w > 0 ? Math.max(1, Math.round(sc.w / w)) : 0;
    const rows = sc.pg && h > 0 ? Math.max(1, Math.round(sc.h / h)) : 0;
    const points = Math.min(400, columns * rows);
    const key = `${points}:${w}:${h}`;
    if (spacer.dataset.snaps !== key) {
      spacer.dataset.snaps = key;
      const snaps = [];
      for (let i = 0; i < points; i += 1) {
        const snap = document.createElement('div');
        snap.className = 'snap';
        snap.style.left = px((i % columns) * w);
        snap.style.top = px(Math.floor(i / columns) * h);
        snap.style.width = px(w);
        snap.style.height = px(h);
        snaps.push(snap);
      }
      spacer.replaceChildren(...snaps);
    }
    if (!el.scrollListening) {
      el.scrollListening = true;
      el.modelX = 0;
      el.modelY = 0;
      el.seenX = 0;
      el.seenY = 0;
      el.addEventListener('scroll', () => onScroll(el, node.id), { passive: true });
      el.addEventListener('scrollend', () => {
        // A slide of the model's that a person cut short is that person's scroll.
        if (el.modelScrolling) {
          el.modelScrolling = false;
          if (atModelOffset(el)) return;
          onScroll(el, node.id);
        }
        endScroll(el, node.id);
      });
    }
    el.modelX = sc.x;
    el.modelY = sc.y;
    if (el.settling && atModelOffset(el)) {
      el.settling = false;
      clearTimeout(el.settleTimer);
    }
    if (!personsOffset(el) && !atModelOffset(el)) followModel(el, !!node.anim && 'onscrollend' in window);
  }

  const overlaps = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];

  // The part of a list where old rows are worth keeping: what the person sees and a screenful
  // around it.
  function nearSeen(listEl) {
    const [, , w, h] = listEl.frame;
    return [listEl.seenX - w, listEl.seenY - h, 3 * w, 3 * h];
  }

  // While a person scrolls a list, a cell the model hands to a row elsewhere leaves a copy of the
  // row it showed, so that the page keeps the old rows until the new ones arrive rather than
  // showing a blank band; the copies go once the model has caught up with the scroll. A row far
  // from what the person sees leaves none: nobody would see it before it went.
  function keepOldRow(listEl, row) {
    const rowEl = elements.get(row.id);
    if (!personsOffset(listEl) || !rowEl || !rowEl.frame || rowEl.style.display === 'none') return;
    const [x, y, w, h] = rowEl.frame;
    if (Math.abs(row.f[0] - x) < w && Math.abs(row.f[1] - y) < h) return;
    if (!overlaps(nearSeen(listEl), rowEl.frame)) return;
    const holder = content(listEl, 'oldRowsEl', () => newElement('div', 'old-rows'));
    const copy = rowEl.cloneNode(true);
    copy.removeAttribute('data-testid');
    copy.querySelectorAll('[data-testid]').forEach((copied) => copied.removeAttribute('data-testid'));
    copy.frame = rowEl.frame;
    holder.appendChild(copy);
    while (holder.childNodes.length > 200) holder.firstChild.remove();
  }

  // Copies under a live row are gone, and so are those a screenful or more away from what the person
  // sees (a long scroll leaves them behind); all are once the model shows the offset the page shows.
  function dropOldRows(listEl, node, tree) {
    const holder = listEl.oldRowsEl;
    if (!holder) return;
    if (!personsOffset(listEl) && atModelOffset(listEl)) {
      dropContent(listEl, 'oldRowsEl');
      return;
    }
    const near = nearSeen(listEl);
    const rows = (node.c || []).map((id) => tree.get(id)).filter((row) => !row.hid);
    for (const copy of [...holder.childNodes]) {
      if (!overlaps(near, copy.frame) || rows.some((row) => overlaps(row.f, copy.frame))) copy.remove();
    }
  }

  // The content element of a kind of view: made for a node of that kind, dropped for any other.
  function kindContent(el, node, kind, key, make) {
    if (node.t !== kind) {
      dropContent(el, key);
      return null;
    }
    return content(el, key, make);
  }

  function newElement(tag, className, properties = {}) {
    const made = document.createElement(tag);
    made.className = className;
    return Object.assign(made, properties);
  }

  // A slider: a range input whose drags go to the model as begin, change and end.
  function drawSlider(el, node) {
    const range = kindContent(el, node, 'Slider', 'rangeEl', () => {
      const i = newElement('input', 'range', { type: 'range', step: 'any', dragging: false });
      const report = (ph) => send({ k: 'value', id: node.id, v: Number(i.value), ph });
      i.addEventListener('input', () => {
        report(i.dragging ? 'change' : 'begin');
        i.dragging = true;
      });
      i.addEventListener('change', () => {
        i.dragging = false;
        report('end');
      });
      return i;
    });
    if (!range) return;
    const st = node.st;
    range.min = String(st.min);
    range.max = String(st.max);
    range.disabled = st.en === false;
    setStyle(range, { accentColor: node.minTint ? colour(node.minTint) : '' });
    // The model's value wins unless a drag is under way.
    if (!range.dragging && Number(range.value) !== st.val) range.value = String(st.val);
  }

  // A date picker in time mode: a time input; a complete time goes to the model.
  function drawTimePicker(el, node) {
    const picker = kindContent(el, node, 'DatePicker', 'timeEl', () => {
      const i = newElement('input', 'time', { type: 'time' });
      i.addEventListener('change', () => {
        if (/^\d\d:\d\d(:\d\d)?$/.test(i.value)) send({ k: 'value', id: node.id, v: i.value });
      });
      return i;
    });
    if (!picker) return;
    picker.disabled = node.st.en === false;
    if (document.activeElement !== picker && picker.value !== node.st.time) picker.value = node.st.time;
  }

  // A switch, a spinning ring and the dots of a page control are drawn, not inputs: taps on them
  // are touches like any other.
  function drawIndicators(el, node) {
    const st = node.st || {};
    const track = kindContent(el, node, 'Switch', 'switchEl', () => {
      const div = newElement('div', 'switch');
      div.appendChild(document.createElement('i'));
      return div;
    });
    if (track) {
      track.classList.toggle('on', st.on === true);
      setData(el, 'on', String(st.on === true));
    }
    const ring = kindContent(el, node, 'ActivityIndicator', 'ringEl', () => newElement('div', 'ring'));
    if (ring) {
      ring.classList.toggle('spin', st.spin === true);
      setStyle(ring, { color: colour(node.ring) });
    }
    const dots = kindContent(el, node, 'PageControl', 'dotsEl', () => newElement('div', 'dots'));
    if (dots) {
      const pages = Math.max(0, Math.min(st.pages | 0, 100));
      while (dots.childNodes.length < pages) dots.appendChild(document.createElement('i'));
      while (dots.childNodes.length > pages) dots.lastChild.remove();
      dots.childNodes.forEach((dot, index) => {
        setStyle(dot, { backgroundColor: colour(index === st.page ? node.dotOn : node.dot) });
      });
      setData(el, 'page', String(st.page));
    }
  }

  // ---- what layers draw ----------------------------------------------------------------------

  const svgNS = 'http://www.w3.org/2000/svg';

  function svg(tag, attributes = {}) {
    const made = document.createElementNS(svgNS, tag);
    for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, String(value));
    return made;
  }

  const finite = (value) => (Number.isFinite(value) ? value : 0);

  // [dx, dy, blur, opacity, colour] as a CSS shadow.
  function shadowCss(sh) {
    return `${px(sh[0])} ${px(sh[1])} ${px(sh[2])} ${colour(sh[4], sh[3])}`;
  }

  // A gradient as an SVG paint server named `id`, in the layer's points. A gradient draws nothing
  // beyond an end it does not extend past: a transparent stop there stands for that.
  function gradientElement(gr, id) {
    const [x0, y0] = (gr.p0 || []).map(finite);
    const [x1, y1] = (gr.p1 || []).map(finite);
    const made = gr.k === 'radial'
      ? svg('radialGradient', {
        id, gradientUnits: 'userSpaceOnUse', fx: x0, fy: y0, fr: finite(gr.r0), cx: x1, cy: y1, r: finite(gr.r1),
      })
      : svg('linearGradient', { id, gradientUnits: 'userSpaceOnUse', x1: x0, y1: y0, x2: x1, y2: y1 });
    const stops = (gr.s || []).map(([at, hex]) => [Math.min(1, Math.max(0, finite(at))), colour(hex)]);
    const [before, after] = gr.ext || [false, false];
    if (stops.length && !before) stops.unshift([stops[0][0], 'transparent']);
    if (stops.length && !after) stops.push([stops[stops.length - 1][0], 'transparent']);
    for (const [offset, color] of stops) made.appendChild(svg('stop', { offset, 'stop-color': color }));
    return made;
  }

  // A shadow as an SVG filter named `id`: the blur radius is twice the deviation.
  function shadowFilter(sh, id) {
    const filter = svg('filter', { id, x: '-50%', y: '-50%', width: '200%', height: '200%' });
    filter.appendChild(svg('feDropShadow', {
      dx: finite(sh[0]), dy: finite(sh[1]), stdDeviation: finite(sh[2]) / 2, 'flood-color': colour(sh[4], sh[3]),
    }));
    return filter;
  }

  // A polygon or an ellipse, filled, stroked and shadowed; its gradient and shadow go into `defs`.
  function shapeElement(shape, defs, id) {
    let made;
    if (shape.ell) {
      const [x, y, w, h] = shape.ell.map(finite);
      made = svg('ellipse', { cx: x + w / 2, cy: y + h / 2, rx: w / 2, ry: h / 2 });
    } else {
      made = svg('polygon', { points: (shape.poly || []).map(([x, y]) => `${finite(x)},${finite(y)}`).join(' ') });
    }
    if (shape.fillGr) {
      defs.appendChild(gradientElement(shape.fillGr, `${id}-fill`));
      made.setAttribute('fill', `url(#${id}-fill)`);
    } else {
      made.setAttribute('fill', shape.fill ? colour(shape.fill) : 'none');
    }
    if (shape.lw > 0) {
      made.setAttribute('stroke', colour(shape.sc));
      made.setAttribute('stroke-width', String(shape.lw));
    }
    if (shape.sh) {
      defs.appendChild(shadowFilter(shape.sh, `${id}-shadow`));
      made.setAttribute('filter', `url(#${id}-shadow)`);
    }
    return made;
  }

  // A sublayer: a backdrop with its fill, rounded corners, border and shadow, and the stroked
  // rounded rectangle it may hold (the stroke centred on the path).
  function sublayerElement(sub) {
    const made = newElement('div', 'sub');
    const [x, y, w, h] = sub.f || [0, 0, 0, 0];
    Object.assign(made.style, { left: px(x), top: px(y), width: px(w), height: px(h) });
    if (sub.bg) made.style.backgroundColor = colour(sub.bg);
    if (sub.cr) made.style.borderRadius = px(sub.cr);
    if (sub.bw) made.style.border = `${px(sub.bw)} solid ${colour(sub.bc)}`;
    if (sub.sh) made.style.boxShadow = shadowCss(sub.sh);
    if (sub.path && sub.lw > 0) {
      const outline = newElement('div', 'sub');
      const [ox, oy, ow, oh] = sub.path.f;
      const [rx, ry] = sub.path.r;
      // Only the path's chosen corners are rounded; the line's outer edge runs half its width outside.
      const half = sub.lw / 2;
      const corner = (bit) => (sub.path.c & bit ? `${px(rx + half)} ${px(ry + half)}` : '0');
      Object.assign(outline.style, {
        left: px(ox - half), top: px(oy - half), width: px(ow + sub.lw), height: px(oh + sub.lw),
        border: `${px(sub.lw)} solid ${colour(sub.sc)}`,
        borderTopLeftRadius: corner(1), borderTopRightRadius: corner(2),
        borderBottomLeftRadius: corner(4), borderBottomRightRadius: corner(8),
      });
      made.appendChild(outline);
    }
    return made;
  }

  // What the node's layer draws over its background colour and behind its content and children:
  // its gradient and shapes in an SVG picture of its size, then its sublayers. Remade when it changes.
  function drawPaint(el, node) {
    const l = node.l || {};
    const [, , w, h] = node.f;
    const key = l.gr || l.draw || l.sub ? JSON.stringify([l.gr, l.draw, l.sub, w, h]) : '';
    if (key === (el.paintKey || '')) return;
    el.paintKey = key;
    dropContent(el, 'paintEl');
    if (!key) return;
    const paint = backContent(el, 'paintEl', () => newElement('div', 'paint'));
    const id = `paint-${node.id}`;
    if (l.gr || l.draw) {
      const picture = svg('svg', { width: finite(w), height: finite(h) });
      const defs = svg('defs');
      picture.appendChild(defs);
      if (l.gr) {
        defs.appendChild(gradientElement(l.gr, `${id}-gr`));
        picture.appendChild(svg('rect', { x: 0, y: 0, width: finite(w), height: finite(h), fill: `url(#${id}-gr)` }));
      }
      (l.draw || []).forEach((shape, index) => picture.appendChild(shapeElement(shape, defs, `${id}-${index}`)));
      paint.appendChild(picture);
    }
    for (const sub of l.sub || []) paint.appendChild(sublayerElement(sub));
  }

  function drawLayerAnimations(el, node) {
    const list = (node.l && node.l.la) || [];
    const key = JSON.stringify(list);
    if (key === el.layerAnimations) return;
    el.layerAnimations = key;
    if (el.running) el.running.forEach((a) => a.cancel());
    el.running = [];
    const turns = list.filter((a) => a.p === 'transform.rotation.z' && a.d > 0 && (a.by !== undefined ? a.by : a.to));
    // Several turns add up. One alone replaces the element's rotation, which the page never sets:
    // the compositor runs only such a turn, one added is the page's to draw every frame.
    const composite = turns.length > 1 ? 'add' : 'replace';
    for (const a of turns) {
      const turn = a.by !== undefined ? a.by : a.to;
      // Cumulative steps of `by` every `d` seconds: a steady turn at the same speed.
      const period = (a.d * 2 * Math.PI) / Math.abs(turn);
      const sign = turn < 0 ? -1 : 1;
      el.running.push(el.animate(
        [{ rotate: '0rad' }, { rotate: `${sign * 2 * Math.PI}rad` }],
        { duration: period * 1000, iterations: a.rep === -1 ? Infinity : 1, composite }));
    }
  }

  function drawViewTransition(el, vt) {
    const key = vt ? `${vt.k}:${vt.d}` : '';
    if (key === (el.viewTransition || '')) return;
    el.viewTransition = key;
    if (!vt || !(vt.d > 0)) return;
    const frames = {
      flipFromLeft: [{ transform: 'perspective(1000px) rotateY(-180deg)' }, { transform: 'perspective(1000px) rotateY(0)' }],
      flipFromRight: [{ transform: 'perspective(1000px) rotateY(180deg)' }, { transform: 'perspective(1000px) rotateY(0)' }],
      crossDissolve: [{ opacity: 0 }, { opacity: 1 }],
    }[vt.k];
    if (frames) el.animate(frames, { duration: vt.d * 1000, easing: 'ease-in-out' });
  }

  // A nested node tree as `into`'s nodes by id, each with its children as ids.
  function flatten(node, into) {
    const children = node.c || [];
    into.set(node.id, { ...node, c: children.map((child) => child.id) });
    children.forEach((child) => flatten(child, into));
    return into;
  }

  // Draws the node `id` of `tree` and the nodes below it, each with its own values and its children
  // in order when `changed` holds it (all of them when `changed` is null); a node that did not
  // change keeps what its element shows, and the page goes below it only when `visit` (the changed
  // nodes and those above them) holds it.
  function draw(id, tree, changed, row = false, visit = null) {
    const node = tree.get(id);
    const el = element(node);
    // A view that becomes a row, or stops being one, stands by other values.
    const moved = el.row !== row;
    if (changed && !moved && !visit.has(id)) return el;
    const redraw = !changed || changed.has(id) || moved;
    if (redraw) drawNode(el, node, row);
    const children = node.c || [];
    let rowsChanged = false;
    const childEls = children.map((childId) => {
      if (node.sc && (!changed || changed.has(childId))) {
        keepOldRow(el, tree.get(childId));
        rowsChanged = true;
      }
      return draw(childId, tree, changed, Boolean(node.sc), visit);
    });
    if (redraw) placeChildren(el, childEls);
    if (node.sc && (redraw || rowsChanged)) dropOldRows(el, node, tree);
    return el;
  }

  // Puts `childEls` after the element's content in that order, moving as few as it can: a moved
  // element leaves the page and comes back, so the browser styles and lays out its whole subtree
  // again (a list whose cells the model reorders would otherwise move nearly every row each time).
  function placeChildren(el, childEls) {
    if (inPlace(el, childEls)) return;
    const wanted = new Set(childEls);
    const position = new Map();
    for (let at = el.childNodes[el.contentCount] || null; at;) {
      const next = at.nextSibling;
      if (wanted.has(at)) position.set(at, position.size);
      else at.remove();
      at = next;
    }
    const staying = inOrder(childEls.map((childEl) => (position.has(childEl) ? position.get(childEl) : -1)));
    for (let index = childEls.length - 1; index >= 0; index -= 1) {
      if (!staying.has(index)) el.insertBefore(childEls[index], childEls[index + 1] || null);
    }
  }

  // Whether the element's children after its content are `childEls`, in that order.
  function inPlace(el, childEls) {
    if (el.childNodes.length !== el.contentCount + childEls.length) return false;
    let at = el.childNodes[el.contentCount] || null;
    for (const childEl of childEls) {
      if (at !== childEl) return false;
      at = at.nextSibling;
    }
    return true;
  }

  // The indexes of a longest run of `positions` (-1: none) that rises, in the order given.
  function inOrder(positions) {
    const tails = [];  // tails[k]: index of the least last position of a rising run of k + 1
    const before = new Array(positions.length).fill(-1);
    positions.forEach((value, index) => {
      if (value < 0) return;
      let low = 0;
      let high = tails.length;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (positions[tails[middle]] < value) low = middle + 1;
        else high = middle;
      }
      if (low > 0) before[index] = tails[low - 1];
      tails[low] = index;
    });
    const staying = new Set();
    for (let index = tails.length ? tails[tails.length - 1] : -1; index >= 0; index = before[index]) staying.add(index);
    return staying;
  }

  // A node's own values on its element; `row`: the node is a row of a scroll view.
  function drawNode(el, node, row) {
    const l = node.l || {};
    const values = styleValues({ f: node.f, a: node.a, bg: node.bg, tf: l.tf || null }, row);
    const start = animationStart(el, node, row);
    el.row = row;
    setData(el, 'testid', node.n || null);
    setData(el, 'kind', node.t);
    el.classList.toggle('btn', node.t === 'Button');
    el.classList.toggle('pass', node.pt === true);
    // The transition of this update is in place before the new values.
    setStyle(el, transitionValues(start ? null : node.anim));
    setStyle(el, values);
    if (start) playFrom(el, start, values, node.anim);
    el.drawn = values;
    el.frame = node.f;
    el.takesTouches = !(node.a < 0.01) && node.ui !== false && !(node.st && node.st.en === false);
    let radius = l.cr ? px(l.cr) : '';
    if (l.mask) {
      const [rx, ry] = l.mask.r;
      // Top left, top right, bottom right, bottom left.
      const corners = [1, 2, 8, 4].map((bit) => l.mask.c & bit);
      radius = `${corners.map((on) => (on ? px(rx) : '0')).join(' ')} / ${corners.map((on) => (on ? px(ry) : '0')).join(' ')}`;
    }
    setStyle(el, {
      display: node.hid ? 'none' : '',
      // A scroll view's overflow is its class's.
      overflow: !node.sc && (node.clip || l.mask) ? 'hidden' : '',
      borderRadius: radius,
      border: l.bw ? `${l.bw}px solid ${colour(l.bc)}` : '',
      boxShadow: l.sh ? shadowCss(l.sh) : '',
      zIndex: l.z ? String(Math.round(l.z)) : '',
      '--acc-tint': node.accTint ? colour(node.accTint) : '',
    });
    setData(el, 'state', stateWords(node.st));
    setData(el, 'accessory', node.acc || null);

    drawPaint(el, node);
    drawImage(el, node.bgImg, 'bgImgEl');
    drawImage(el, node.img, 'imgEl');
    drawFrozen(el, node.img);
    drawText(el, node.in ? null : node.tx);
    drawInput(el, node);
    drawScroll(el, node);
    drawSlider(el, node);
    drawTimePicker(el, node);
    drawIndicators(el, node);
    drawLayerAnimations(el, node);
    drawViewTransition(el, node.vt);
  }

  // A whole snapshot, or the changes since the one the page drew ("base"); changes that do not
  // follow it (none should) make the page ask for the whole tree.
  function render(snapshot) {
    if (!snapshot || snapshot.v !== 1 || snapshot.seq <= seq) return;
    const changes = snapshot.base !== undefined;
    if (changes && snapshot.base !== seq) {
      askWhole();
      return;
    }
    seq = snapshot.seq;
    noteFocus(snapshot.focus);
    const resized = snapshot.screen.w !== screen.w || snapshot.screen.h !== screen.h ||
      snapshot.screen.idiom !== screen.idiom || (snapshot.toolbar === true) !== toolbarWanted;
    screen = snapshot.screen;
    toolbarWanted = snapshot.toolbar === true;
    if (resized) place();
    drawStatusBar();
    let changed = null;
    let visit = null;
    let gone;
    if (changes) {
      changed = new Set();
      for (const node of snapshot.nodes) {
        nodes.set(node.id, node);
        changed.add(node.id);
      }
      for (const node of snapshot.nodes) (node.c || []).forEach((child) => parents.set(child, node.id));
      for (const id of snapshot.gone) {
        nodes.delete(id);
        parents.delete(id);
      }
      gone = snapshot.gone;
      visit = new Set();
      for (const id of changed) {
        for (let at = id; at !== undefined && !visit.has(at); at = parents.get(at)) visit.add(at);
      }
    } else {
      nodes = new Map();
      snapshot.windows.forEach((win) => flatten(win.root, nodes));
      parents.clear();
      for (const [id, node] of nodes) node.c.forEach((child) => parents.set(child, id));
      gone = [...elements.keys()].filter((id) => !nodes.has(id));
    }
    const seenWindows = new Set();
    snapshot.windows.forEach((win, index) => {
      seenWindows.add(win.id);
      let holder = windowEls.get(win.id);
      if (!holder) {
        holder = document.createElement('div');
        holder.className = 'n win';
        holder.dataset.window = String(win.level);
        windowEls.set(win.id, holder);
      }
      setStyle(holder, { left: '0', top: '0', width: '100%', height: '100%', zIndex: String(index + 1) });
      const rootEl = draw(changes ? win.root : win.root.id, nodes, changed, false, visit);
      if (rootEl.parentNode !== holder) holder.replaceChildren(rootEl);
      if (screenEl.childNodes[index] !== holder) screenEl.insertBefore(holder, screenEl.childNodes[index] || null);
    });
    for (const [id, holder] of windowEls) {
      if (!seenWindows.has(id)) {
        holder.remove();
        windowEls.delete(id);
      }
    }
    for (const id of gone) {
      elements.get(id)?.remove();
      elements.delete(id);
    }
    takeFocus();
    copyToClipboard(snapshot.clip);
    app = snapshot.app || null;
    log = Array.isArray(snapshot.log) ? snapshot.log : null;
    drawToolbar();
    document.body.dataset.seq = String(seq);
  }

  // The application's copies go on the browser's clipboard: each one made since the page loaded (the
  // first snapshot's is older), while the click that made it still counts as the person's.
  let clipSeen = null;
  function copyToClipboard(clip) {
    const n = clip && Number.isSafeInteger(clip.n) ? clip.n : 0;
    if (clipSeen !== null && n > clipSeen && typeof clip.s === 'string' && navigator.clipboard) {
      navigator.clipboard.writeText(clip.s).catch((error) => console.warn(`not copied: ${error.message}`));
    }
    clipSeen = Math.max(clipSeen ?? n, n);
  }

  // ---- the toolbar ---------------------------------------------------------------------------

  toolbarEl.querySelectorAll('button[data-app]').forEach((button) => {
    button.addEventListener('click', () => send({ k: 'app', ev: button.dataset.app }));
  });
  toolbarEl.querySelectorAll('button[data-remote]').forEach((button) => {
    button.addEventListener('click', () => send({ k: 'remote', cmd: button.dataset.remote }));
  });

  function openLink() {
    const url = linkEl.value.trim();
    if (url !== '') send({ k: 'open', url });
  }
  document.getElementById('open').addEventListener('click', openLink);
  linkEl.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') openLink();
  });

  let shortcutsKey = '';
  let toolbarLive = null;  // whether the toolbar's controls are on, as last set

  function drawShortcuts(shortcuts) {
    const key = JSON.stringify(shortcuts);
    if (key === shortcutsKey) return;
    shortcutsKey = key;
    shortcutsEl.replaceChildren(...shortcuts.map((item) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = item.title || item.type;
      button.dataset.testid = `toolbar.shortcut.${item.type}`;
      button.addEventListener('click', () => send({ k: 'shortcut', type: item.type }));
      return button;
    }));
    toolbarLive = null;  // the new buttons are on or off as the application is
    noShortcutsEl.hidden = shortcuts.length > 0;
  }

  let logKey = '';

  // The tool's last log entries, the newest at the bottom and in view.
  function drawLog() {
    logSectionEl.hidden = log === null;
    const key = JSON.stringify(log);
    if (key === logKey) return;
    logKey = key;
    logEl.replaceChildren(...(log || []).map((entry) => {
      const item = document.createElement('li');
      item.textContent = String(entry);
      return item;
    }));
    logEl.scrollTop = logEl.scrollHeight;
  }

  // Setting a text replaces the element's text node, a change of the page even when equal.
  function setText(target, text) {
    if (target.textContent !== text) target.textContent = text;
  }

  // The application's state as the last snapshot had it; without a running application the
  // controls do nothing and are off.
  function drawToolbar() {
    drawLog();
    const state = app ? app.state : 'none';
    setData(toolbarEl, 'state', state);
    setText(appStateEl, state);
    setText(appBadgeEl, String(app ? app.badge : 0));
    drawShortcuts(app ? app.shortcuts : []);
    const live = app !== null && state !== 'terminated' && !ended;
    if (live === toolbarLive) return;
    toolbarLive = live;
    toolbarEl.querySelectorAll('button, input').forEach((control) => { control.disabled = !live; });
  }

  // ---- the channel ---------------------------------------------------------------------------

  function end() {
    ended = true;
    endedEl.hidden = false;
    document.body.dataset.ended = 'true';
    drawToolbar();
  }

  // The first snapshot newer than `after`, whole (after=0: the latest).
  async function whole(after) {
    const answer = await fetch(`snapshot?after=${after}`, { cache: 'no-store', credentials: 'omit' });
    if (!answer.ok) throw new Error(String(answer.status));
    return answer.json();
  }

  async function poll() {
    while (!ended) {
      try {
        render(await whole(seq));
      } catch (error) {
        end();
      }
    }
  }

  let asking = false;
  async function askWhole() {
    if (asking) return;
    asking = true;
    try {
      render(await whole(0));
    } catch (error) {
      // The events channel says when the application is gone.
    }
    asking = false;
  }

  function listen() {
    const events = new EventSource(`events?after=${seq}`);
    let opened = false;
    events.addEventListener('open', () => { opened = true; });
    events.addEventListener('snapshot', (event) => render(JSON.parse(event.data)));
    events.addEventListener('bye', () => {
      events.close();
      end();
    });
    events.addEventListener('error', () => {
      if (ended) return;
      events.close();
      // No stream to be had (too many open): ask for snapshots one at a time; a stream that was
      // open and broke means the application went away.
      if (opened) end();
      else poll();
    });
  }

  drawToolbar();
  place();
  drawStatusBar();
  // The snapshot the page came with, drawn at once; the events bring what follows it.
  const firstSnapshot = document.getElementById('snapshot');
  if (firstSnapshot) render(JSON.parse(firstSnapshot.textContent));
  reportViewport();
  listen();
})();
