// Runs inside the game's module before main: the finger and the mouse as the game reads them.
//
// The page listens to the canvas itself and queues each event with its position on the canvas in
// CSS pixels and its time; the window takes the queue at the start of each frame (take), so every
// event between two frames reaches that frame, however long the frame before took. A lift counts
// where the finger lifted, whether or not a move came before it. Which finger steers is the
// window's business: this only says which pointer each event belongs to.
//
// Fingers (and a stylus, which phones report as a touch too) come from the touch events: the
// browser goes on sending those when it takes a finger for a gesture of its own, where the finger's
// pointer events end in a pointercancel. The mouse comes from the pointer events, with every
// coalesced position of a move. A touch the browser lets the page cancel is cancelled, so that no
// scroll, zoom, history swipe or made-up mouse event follows it.
Module.lanerunPointer = (function () {
  // The kinds the window reads (WebWindow.cpp has the same numbers).
  const MOUSE_DOWN = 0, MOUSE_MOVE = 1, MOUSE_UP = 2, FINGER_DOWN = 3, FINGER_MOVE = 4, FINGER_UP = 5,
    FINGER_CANCEL = 6;
  const FIELDS = 5;       // kind, pointer id, x, y, time (ms, the page's clock)
  const MAX_QUEUED = 4096; // past this (no frames for a long while) moves are dropped, presses and lifts kept
  let queue = [];
  let canvas = null;

  // `at` is an event or a touch point (which has no time of its own: its event's is given).
  function push(kind, id, at, rect, time = at.timeStamp) {
    if (queue.length >= MAX_QUEUED * FIELDS && (kind === MOUSE_MOVE || kind === FINGER_MOVE)) return;
    queue.push(kind, id, at.clientX - rect.left, at.clientY - rect.top, time);
  }

  // Every position the browser has for this move, oldest first (it may hand several to one event).
  function moves(e) {
    const all = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
    return all.length ? all : [e];
  }

  function fingers(kind, e, rect) {
    if (e.cancelable) e.preventDefault();
    for (const t of e.changedTouches) push(kind, t.identifier, t, rect, e.timeStamp);
  }

  const handlers = {
    touchstart(e, rect) { fingers(FINGER_DOWN, e, rect); },
    touchmove(e, rect) { fingers(FINGER_MOVE, e, rect); },
    touchend(e, rect) { fingers(FINGER_UP, e, rect); },
    touchcancel(e, rect) { fingers(FINGER_CANCEL, e, rect); },
    pointerdown(e, rect) {
      if (e.pointerType !== 'mouse' || e.button !== 0) return;
      // The release comes to the canvas even if the mouse leaves it meanwhile.
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* the pointer is already gone */ }
      push(MOUSE_DOWN, 0, e, rect);
    },
    pointermove(e, rect) {
      if (e.pointerType !== 'mouse') return;
      // The left button pressed or let go while another button is held arrives as a move.
      if (e.button === 0) push(e.buttons & 1 ? MOUSE_DOWN : MOUSE_UP, 0, e, rect);
      else for (const m of moves(e)) push(MOUSE_MOVE, 0, m, rect);
    },
    pointerup(e, rect) {
      if (e.pointerType === 'mouse' && e.button === 0) push(MOUSE_UP, 0, e, rect);
    },
    pointercancel(e, rect) {
      if (e.pointerType === 'mouse') push(MOUSE_UP, 0, e, rect);
    },
  };

  return {
    // Starts listening to the canvas (once).
    attach(element) {
      if (canvas) return;
      canvas = element;
      for (const type of Object.keys(handlers)) {
        canvas.addEventListener(type, (e) => handlers[type](e, canvas.getBoundingClientRect()), { passive: false });
      }
    },
    // Moves up to `capacity` queued events, oldest first, into heap[at...] as FIELDS numbers each;
    // returns how many.
    take(heap, at, capacity) {
      const n = Math.min(capacity, queue.length / FIELDS);
      for (let i = 0; i < n * FIELDS; ++i) heap[at + i] = queue[i];
      queue = n * FIELDS === queue.length ? [] : queue.slice(n * FIELDS);
      return n;
    },
  };
})();
