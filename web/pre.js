// Runs inside the game's module before main: the saved state's folder in IndexedDB, and the copies
// between the two.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/saves');
  FS.mount(IDBFS, {}, '/saves');
  // ?fresh=1: the game starts with an empty store, and its first copy replaces what IndexedDB held.
  if (new URLSearchParams(window.location.search).get('fresh') === '1') return;
  Module.addRunDependency('saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('lanerun: the saved state could not be read from this browser (' + err + '); the game starts with an empty store');
    Module.removeRunDependency('saves');
  });
});

// The store calls this after its commits (at most once a frame). IndexedDB gets the folder in one
// transaction, so a copy is whole or not there at all; one copy runs at a time, and one more
// follows if the store committed meanwhile.
(function () {
  let copying = false, again = false;
  Module.lanerunSyncSaves = function () {
    if (copying) { again = true; return; }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.warn('lanerun: the saved state could not be written to this browser (' + err + ')');
      if (again) { again = false; Module.lanerunSyncSaves(); }
    });
  };
  Module.lanerunSavesCopied = function () { return !copying && !again; };
})();
