// user:// of the web build: the page's browser storage (IndexedDB, through Emscripten's IDBFS),
// mounted at /user and read in before main() starts, so the settings are there for the first
// frame. Every change (user_storage_web.cpp reports them) is written back shortly after, one
// write-back at a time; flush() resolves once nothing is left to write.
(function () {
  var MOUNT = "/user";
  var state = { busy: false, dirty: false, waiters: [], failed: false };

  function settle() {
    if (state.busy || state.dirty) return;
    var waiters = state.waiters;
    state.waiters = [];
    waiters.forEach(function (resolve) { resolve(); });
  }

  function writeBack() {
    state.dirty = false;
    state.busy = true;
    FS.syncfs(false, function (err) {
      state.busy = false;
      if (err && !state.failed) {
        state.failed = true; // said once: a page without storage still plays
        console.warn("user://: the browser storage refused the changes (" + err + ")");
      }
      if (state.dirty) writeBack();
      else settle();
    });
  }

  Module["vandorUserStorage"] = {
    changed: function () {
      if (state.dirty) return;
      state.dirty = true;
      if (!state.busy) setTimeout(writeBack, 0);
    },
    flush: function () {
      return new Promise(function (resolve) {
        state.waiters.push(resolve);
        settle();
      });
    },
  };

  var preRun = Module["preRun"] || [];
  if (typeof preRun === "function") preRun = [preRun];
  preRun.push(function () {
    FS.mkdir(MOUNT);
    FS.mount(IDBFS, {}, MOUNT);
    addRunDependency("vandor-user-storage");
    FS.syncfs(true, function (err) {
      if (err) console.warn("user://: the browser storage could not be read (" + err + ")");
      removeRunDependency("vandor-user-storage");
    });
  });
  Module["preRun"] = preRun;
})();
