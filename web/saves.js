// Runs inside the game's module before main: the saved state's folder (/saves, in memory) and its
// copy in the browser's IndexedDB.
//
// - At load the whole copy is read in one transaction, tried a few times; only a read that landed
//   whole goes into the folder. A read that keeps failing (or no IndexedDB at all) leaves the game
//   playing in memory with the store's notice, and nothing is ever copied over what the browser holds.
// - One tab writes: it holds a Web Lock (or, where locks are missing, wins a BroadcastChannel
//   election). Other tabs play read-only with a notice, and the first of them to get the lock when
//   the writer goes reads the copy afresh and hands it to the game, which reopens its store on it
//   at the menu: what the other tab saved is never undone.
// - After every commit the folder goes to IndexedDB in one transaction, whole or not at all. A copy
//   that fails or is aborted (a full quota) is tried again at the next commit and on a timer, and
//   after a few failures in a row the game shows its notice until a copy lands.
// - The layout in IndexedDB is the one emscripten's IDBFS used (database "/saves", version 21, store
//   "FILE_DATA", one record per path), so saves made before keep loading.
(function () {
  'use strict';
  const DIR = '/saves';
  const DB_NAME = '/saves', DB_VERSION = 21, STORE = 'FILE_DATA';
  const LOCK = 'lanerun-saves';
  const READ_DELAYS_MS = [0, 200, 600, 1500];       // before each try of a read
  const RETRY_MS = [1000, 2000, 4000, 8000, 15000]; // after the 1st, 2nd, ... failed copy in a row
  const NOTICE_AFTER_FAILURES = 3;
  const OPEN_TIMEOUT_MS = 5000;                      // an open another tab blocks counts as failed
  const ELECTION_MS = 300;
  // The notices the game has words for (src/web/WebMain.cpp).
  const Problem = { none: 0, cannotSave: 1, otherTab: 2 };

  const saves = {
    mode: 'loading',  // then 'writer', 'read-only' (another tab writes) or 'memory' (nothing is copied)
    dirty: false,     // the folder changed since the last copy that landed
    copying: false,
    failures: 0,      // failed copies in a row
    copies: 0,        // copies that landed in this session
    problem: Problem.none,
    timer: 0,
    db: null,
    staged: null,     // the copy read for a takeover, until the game installs it
    release: null,    // lets go of the writer's lock
    persistAsked: false,
  };

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const say = (text) => console.warn('lanerun: ' + text);
  const why = (e) => (e && (e.name || e.message)) ? (e.name || '') + (e.message ? ': ' + e.message : '') : String(e);

  function setProblem(kind) {
    saves.problem = kind;
    if (Module.calledRun && Module._lanerun_set_save_problem) Module._lanerun_set_save_problem(kind);
  }

  // --- IndexedDB ---------------------------------------------------------------------------------

  function hasIndexedDB() {
    try { return typeof indexedDB === 'object' && indexedDB !== null && typeof indexedDB.open === 'function'; } catch (e) { return false; }
  }

  function forgetDb() {
    if (saves.db) { try { saves.db.close(); } catch (e) { /* already closed */ } }
    saves.db = null;
  }

  function openDb() {
    if (saves.db) return Promise.resolve(saves.db);
    return new Promise((resolve, reject) => {
      let req;
      try { req = indexedDB.open(DB_NAME, DB_VERSION); } catch (e) { reject(e); return; }
      const timeout = setTimeout(() => reject(new Error('IndexedDB did not open')), OPEN_TIMEOUT_MS);
      req.onupgradeneeded = () => {
        const db = req.result;
        const store = db.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE) : db.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => {
        clearTimeout(timeout);
        const db = req.result;
        // A newer page, or the browser clearing the site's data, closes it; the next use opens it again.
        db.onversionchange = () => { if (saves.db === db) forgetDb(); else db.close(); };
        db.onclose = () => { if (saves.db === db) saves.db = null; };
        saves.db = db;
        resolve(db);
      };
      req.onerror = (e) => { clearTimeout(timeout); e.preventDefault(); reject(req.error); };
      req.onblocked = () => say('the saves are held open by another tab of an older page');
    });
  }

  // One transaction; resolves with what `fill(store)` left in its result once the transaction has
  // completed, rejects when it errs or is aborted (a full quota aborts at commit, with no request error).
  function transaction(db, kind, fill) {
    return new Promise((resolve, reject) => {
      let tx;
      const out = {};
      try {
        tx = db.transaction([STORE], kind);
        fill(tx.objectStore(STORE), out);
      } catch (e) {
        if (tx) { try { tx.abort(); } catch (e2) { /* already finished */ } }
        reject(e);
        return;
      }
      tx.oncomplete = () => resolve(out);
      tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
    });
  }

  function readAll(db) {
    return transaction(db, 'readonly', (store, out) => {
      out.entries = new Map();
      const req = store.openCursor();
      req.onsuccess = () => {
        const cursor = req.result;
        if (!cursor) return;
        out.entries.set(String(cursor.key), cursor.value);
        cursor.continue();
      };
    }).then((out) => out.entries);
  }

  async function readWithRetries() {
    let last;
    for (const delay of READ_DELAYS_MS) {
      if (delay) await sleep(delay);
      try {
        return await readAll(await openDb());
      } catch (e) {
        last = e;
        forgetDb();
        say('reading the saved state from this browser failed (' + why(e) + ')');
      }
    }
    throw last;
  }

  // --- the folder --------------------------------------------------------------------------------

  function walk(dir, visit) {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      const stat = FS.stat(path);
      visit(path, stat);
      if (FS.isDir(stat.mode)) walk(path, visit);
    }
  }

  function emptyFolder() {
    // (No destructuring in loops: emscripten's optimiser drops it.)
    const paths = [];
    walk(DIR, (path, stat) => paths.push({ path: path, isDir: FS.isDir(stat.mode) }));
    for (const p of paths.reverse()) {
      if (p.isDir) FS.rmdir(p.path);
      else FS.unlink(p.path);
    }
  }

  // A path the copy may hold: inside the folder, with no empty, "." or ".." part.
  function safePath(path) {
    if (!path.startsWith(DIR + '/')) return false;
    return path.slice(DIR.length + 1).split('/').every((p) => p && p !== '.' && p !== '..');
  }

  // Puts a copy read from IndexedDB into the empty folder. Records it cannot use are left out, and
  // said; any other failure empties the folder again and is thrown.
  function install(entries) {
    emptyFolder();
    try {
      for (const path of [...entries.keys()].sort()) {
        const e = entries.get(path);
        const isDir = e && typeof e.mode === 'number' && FS.isDir(e.mode);
        const isFile = e && typeof e.mode === 'number' && FS.isFile(e.mode) && ArrayBuffer.isView(e.contents);
        if (!safePath(path) || !(isDir || isFile)) {
          say('a record of the saved state cannot be used and is left out: ' + path);
          continue;
        }
        if (isDir) FS.mkdirTree(path);
        else FS.writeFile(path, new Uint8Array(e.contents.buffer, e.contents.byteOffset, e.contents.byteLength));
        FS.chmod(path, e.mode);
        const t = e.timestamp instanceof Date ? e.timestamp.getTime() : Date.now();
        FS.utime(path, t, t);
      }
    } catch (e) {
      try { emptyFolder(); } catch (e2) { /* nothing more to do */ }
      throw e;
    }
  }

  function snapshot() {
    const entries = new Map();
    walk(DIR, (path, stat) => {
      const entry = { timestamp: new Date(stat.mtime), mode: stat.mode };
      if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
      entries.set(path, entry);
    });
    return entries;
  }

  // The folder replaces the copy: every record written, those of files no longer there removed.
  function writeAll(db, entries) {
    return transaction(db, 'readwrite', (store) => {
      const keys = store.getAllKeys();
      keys.onsuccess = () => { for (const k of keys.result) if (!entries.has(String(k))) store.delete(k); };
      entries.forEach((entry, path) => store.put(entry, path));
    });
  }

  // --- copies after commits ----------------------------------------------------------------------

  async function copyNow() {
    clearTimeout(saves.timer);
    saves.timer = 0;
    saves.copying = true;
    saves.dirty = false;
    try {
      const entries = snapshot();
      await writeAll(await openDb(), entries);
      saves.copies++;
      if (saves.failures) say('the saved state reaches this browser again');
      saves.failures = 0;
      if (saves.problem === Problem.cannotSave) setProblem(Problem.none);
    } catch (e) {
      saves.dirty = true;
      saves.failures++;
      if (saves.failures === 1) say('the saved state could not be written to this browser (' + why(e) + '); it is tried again');
      if (e && e.name === 'InvalidStateError') forgetDb();  // the connection was closed under us
      if (saves.failures === NOTICE_AFTER_FAILURES) setProblem(Problem.cannotSave);
    } finally {
      saves.copying = false;
    }
    if (saves.mode !== 'writer' || !saves.dirty) return;
    if (!saves.failures) copyNow();  // the store committed during the copy
    else saves.timer = setTimeout(copyNow, RETRY_MS[Math.min(saves.failures, RETRY_MS.length) - 1]);
  }

  // The game calls this after each frame whose commit landed.
  Module.lanerunSyncSaves = function () {
    saves.dirty = true;
    if (saves.mode === 'writer' && !saves.copying) copyNow();
  };
  // Whether the last commit has reached IndexedDB.
  Module.lanerunSavesCopied = () => saves.mode === 'writer' && !saves.copying && !saves.dirty && !saves.failures;
  Module.lanerunSavesStatus = () => ({ mode: saves.mode, copies: saves.copies, failures: saves.failures,
    copied: Module.lanerunSavesCopied(), problem: saves.problem });
  // The store has opened: it learns what the page knows.
  Module.lanerunSavesOpened = () => setProblem(saves.problem);

  // The first run has ended: the player means to keep playing, so the browser is asked to keep the
  // saves through storage pressure. Browsers that ask the player do it once, and remember.
  Module.lanerunRunEnded = function () {
    if (saves.persistAsked || saves.mode === 'memory' || !navigator.storage || !navigator.storage.persist) return;
    saves.persistAsked = true;
    Promise.resolve(navigator.storage.persisted ? navigator.storage.persisted() : false)
      .then((kept) => kept || navigator.storage.persist())
      .then((kept) => console.log('lanerun: the browser ' + (kept ? 'keeps' : 'may clear') + ' the saves under storage pressure'))
      .catch((e) => say('persistent storage could not be asked for (' + why(e) + ')'));
  };

  // --- one writing tab ---------------------------------------------------------------------------

  // Resolves true when this tab is the writer. Without Web Locks, tabs elect one over a
  // BroadcastChannel: a candidate that hears the writer, or a higher claim, stays a reader.
  function claimWriter() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
          if (!lock) { resolve(false); return undefined; }
          resolve(true);
          return new Promise((r) => { saves.release = r; });
        }).catch((e) => { say('no Web Locks (' + why(e) + ')'); resolve(elect()); });
      });
    }
    return elect();
  }

  // Called once this tab has become a reader: the callback runs when it may write.
  function whenWriterGoes(then) {
    if (saves.channel) { saves.onWriterGone = then; return; }
    if (!navigator.locks) return;
    navigator.locks.request(LOCK, () => {
      then();
      return new Promise((r) => { saves.release = r; });
    }).catch(() => {});
  }

  function letGo() {
    if (saves.release) saves.release();
    saves.release = null;
    if (saves.channel) saves.writer = false;
  }

  function elect() {
    if (typeof BroadcastChannel !== 'function') return Promise.resolve(true);
    if (!saves.channel) {
      const ch = saves.channel = new BroadcastChannel(LOCK);
      ch.onmessage = (e) => {
        const m = e.data || {};
        if (m.type === 'claim') {
          if (saves.writer) ch.postMessage({ type: 'here' });
          else if (saves.claim !== undefined && m.n > saves.claim) saves.beaten = true;
        } else if (m.type === 'here') {
          saves.beaten = true;
        } else if (m.type === 'bye' && !saves.writer && saves.onWriterGone) {
          setTimeout(() => elect().then((won) => {
            if (won && saves.onWriterGone) { const then = saves.onWriterGone; saves.onWriterGone = null; then(); }
          }), Math.random() * 100);
        }
      };
      addEventListener('pagehide', () => { if (saves.writer) ch.postMessage({ type: 'bye' }); });
    }
    saves.claim = Math.random();
    saves.beaten = false;
    saves.channel.postMessage({ type: 'claim', n: saves.claim });
    return sleep(ELECTION_MS).then(() => {
      saves.writer = !saves.beaten;
      saves.claim = undefined;
      return saves.writer;
    });
  }

  // --- load and takeover -------------------------------------------------------------------------

  function inMemory(reason) {
    saves.mode = 'memory';
    letGo();
    say(reason + '; this session\'s progress is kept in memory only');
    setProblem(Problem.cannotSave);
  }

  async function load() {
    const fresh = new URLSearchParams(location.search).get('fresh') === '1';
    // ?fresh=1 empties the saves only in a browser the tests drive: a link cannot wipe a player's progress.
    const mayWipe = fresh && window.lanerunTesting === true;
    if (fresh && !mayWipe) say('?fresh=1 is for tests only; the saves are kept');
    if (!hasIndexedDB()) { inMemory('this browser offers no IndexedDB'); return; }
    const writer = await claimWriter();
    try {
      if (mayWipe && writer) await transaction(await openDb(), 'readwrite', (store) => store.clear());
      else install(await readWithRetries());
    } catch (e) {
      inMemory('the saved state could not be read from this browser (' + why(e) + ')');
      return;
    }
    if (writer) {
      saves.mode = 'writer';
    } else {
      saves.mode = 'read-only';
      setProblem(Problem.otherTab);
      say('the game is open in another tab, which keeps the saves; this tab saves nothing');
      whenWriterGoes(takeOver);
    }
  }

  // The writing tab has gone: read what it left, and let the game reopen its store on it.
  async function takeOver() {
    try {
      saves.staged = await readWithRetries();
    } catch (e) {
      inMemory('the saved state could not be read from this browser (' + why(e) + ')');
      return;
    }
    say('the other tab has closed: this tab keeps the saves from now on');
    if (Module._lanerun_take_over) Module._lanerun_take_over();
  }

  // Called by the game between closing its store and opening it again.
  Module.lanerunInstallStaged = function () {
    try {
      if (saves.staged) install(saves.staged);
      saves.staged = null;
      saves.mode = 'writer';
      saves.dirty = false;
      setProblem(Problem.none);
    } catch (e) {
      saves.staged = null;
      inMemory('the saved state could not be put in place (' + why(e) + ')');
    }
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DIR);
    FS.mount(MEMFS, {}, DIR);
    Module.addRunDependency('saves');
    load().catch((e) => inMemory('the saves could not be set up (' + why(e) + ')'))
      .finally(() => Module.removeRunDependency('saves'));
  });
})();
