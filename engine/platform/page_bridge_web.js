// The page's side of the web-page bridge (page_bridge_web.cpp). Values cross as JSON text in the
// heap; a value going to the page is {"v": data} or {"cb": number}, and a callback is a function
// that hands its arguments back to the client with that number. Results come back as
// {"r": result} or, when the page threw, {"e": message}.
Module["vandorPage"] = (function () {
  var callbacks = {};

  function json(value) {
    try {
      var text = JSON.stringify(value === undefined ? null : value, function (key, v) {
        var t = typeof v;
        return t === "function" || t === "bigint" || t === "symbol" || t === "undefined" ? null : v;
      });
      return text === undefined ? "null" : text;
    } catch (e) {
      return "null"; // a cycle, a host object that cannot be written
    }
  }

  function toHeap(text) {
    var size = lengthBytesUTF8(text) + 1;
    var ptr = Module["_malloc"](size);
    stringToUTF8(text, ptr, size);
    return ptr;
  }

  function message(e) {
    return e && e.message ? String(e.message) : String(e);
  }

  // "FS.syncfs" -> the object that holds it and the name in it.
  function resolve(path) {
    var parts = String(path).split(".");
    var owner = window;
    for (var i = 0; i < parts.length - 1; i++) {
      owner = owner[parts[i]];
      if (owner === null || (typeof owner !== "object" && typeof owner !== "function")) return null;
    }
    return { owner: owner, name: parts[parts.length - 1] };
  }

  function callback(id) {
    if (!callbacks[id]) {
      callbacks[id] = function () {
        var ptr = toHeap(json(Array.prototype.slice.call(arguments)));
        try {
          Module["_vandor_page_callback"](id, ptr);
        } finally {
          Module["_free"](ptr);
        }
      };
    }
    return callbacks[id];
  }

  function fromWire(wire) {
    return wire && typeof wire === "object" && "cb" in wire ? callback(wire.cb) : wire ? wire.v : null;
  }

  return {
    evaluate: function (statement) {
      try {
        return toHeap(json({ r: (0, eval)(statement) }));
      } catch (e) {
        return toHeap(json({ e: message(e) }));
      }
    },
    get: function (name) {
      var v = window[name];
      return v === undefined || typeof v === "function" ? 0 : toHeap(json(v));
    },
    set: function (name, wire) {
      try {
        window[name] = fromWire(JSON.parse(wire));
        return 1;
      } catch (e) {
        return 0;
      }
    },
    remove: function (name) {
      try {
        delete window[name];
      } catch (e) {}
    },
    hasFunction: function (path) {
      var at = resolve(path);
      return at && typeof at.owner[at.name] === "function" ? 1 : 0;
    },
    call: function (path, wireArgs) {
      var at = resolve(path);
      if (!at || typeof at.owner[at.name] !== "function") return 0;
      try {
        var args = JSON.parse(wireArgs).map(fromWire);
        return toHeap(json({ r: at.owner[at.name].apply(at.owner, args) }));
      } catch (e) {
        return toHeap(json({ e: message(e) }));
      }
    },
    listen: function (event, id) {
      window.addEventListener(event, callback(id));
    },
    storageItem: function (key) {
      try {
        var v = window.localStorage.getItem(key);
        return v === null ? 0 : toHeap(v);
      } catch (e) {
        return 0; // storage switched off
      }
    },
    forget: function (id) {
      delete callbacks[id];
    },
  };
})();
