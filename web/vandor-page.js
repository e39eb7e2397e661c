// The hosting page of Vandor's web build: starts the game in the canvas and offers it what the
// game asks of its page (window.gd*): the sign-in form for mobile browsers, the sign-up origin
// in local storage and the highlight recorder. The game's own script (vandor.js) reads `Module`.
"use strict";

(function () {
  var canvas = document.getElementById("canvas");

  function byId(id) {
    return document.getElementById(id);
  }

  // --- where the game connects ------------------------------------------------------------------

  function isLoopbackHost(host) {
    host = String(host).replace(/^\[|\]$/g, "");
    return host === "localhost" || host === "::1" || /^127\.\d+\.\d+\.\d+$/.test(host);
  }

  // "?server=" is for development on one machine: only a page served from this machine may point
  // the game at a game server on this machine. A link can never send a player's password to
  // another host.
  function developmentServer(params) {
    var wanted = params.get("server");
    if (!wanted || !isLoopbackHost(location.hostname)) return null;
    try {
      var url = new URL(wanted);
      if (url.protocol !== "ws:" && url.protocol !== "wss:") return null;
      return isLoopbackHost(url.hostname) ? url.href : null;
    } catch (e) {
      return null;
    }
  }

  function gameArguments() {
    var params = new URLSearchParams(location.search);
    var rect = canvas.getBoundingClientRect();
    var w = Math.max(64, Math.min(8192, Math.round(rect.width) || 1280));
    var h = Math.max(64, Math.min(8192, Math.round(rect.height) || 720));
    var args = ["--size", w + "x" + h];
    var server = developmentServer(params);
    if (server) args.push("--server", server);
    if (params.has("debug")) args.push("--debug");
    if (params.has("inspect")) args.push("--inspect");
    return args;
  }

  // --- loading and failure ----------------------------------------------------------------------

  var loadingText = byId("loading-text");
  var loadingBar = byId("loading-bar");

  // The content package reports "Downloading data... (done/total)".
  function setStatus(text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
    if (m && Number(m[2]) > 0) {
      var percent = Math.min(100, Math.floor((100 * Number(m[1])) / Number(m[2])));
      loadingText.textContent = "Carregando... " + percent + "%";
      loadingBar.style.width = percent + "%";
    } else if (text) {
      loadingText.textContent = "Preparando o jogo...";
    }
  }

  function showFailure(detail) {
    byId("loading").hidden = true;
    byId("failure").hidden = false;
    byId("failure-detail").textContent = detail ? String(detail) : "";
  }
  byId("failure-retry").addEventListener("click", function () {
    location.reload();
  });

  if (typeof WebAssembly !== "object") {
    showFailure("WebAssembly não está disponível.");
    return;
  }

  window.Module = {
    canvas: canvas,
    arguments: gameArguments(),
    print: function (line) {
      console.log(line);
    },
    // The game's warnings and errors arrive on this stream, marked as such.
    printErr: function (line) {
      if (/^ERROR: /.test(line)) console.error(line);
      else console.warn(line);
    },
    setStatus: setStatus,
    onRuntimeInitialized: function () {
      byId("loading").hidden = true;
      canvas.focus();
    },
    onAbort: function (what) {
      showFailure(what);
    },
  };

  // Keys typed into the game go to the canvas: give it the focus when it is touched.
  canvas.addEventListener("pointerdown", function () {
    canvas.focus();
  });
  canvas.addEventListener("contextmenu", function (e) {
    e.preventDefault();
  });

  // --- the sign-up origin -----------------------------------------------------------------------

  // The campaign that brought the player, from the first address that carried one; the game sends
  // it with a registration.
  var ORIGIN_ITEM = "vandor_signup_origin";
  (function rememberSignupOrigin() {
    try {
      if (localStorage.getItem(ORIGIN_ITEM)) return;
      var params = new URLSearchParams(location.search);
      var origin = {};
      var found = false;
      params.forEach(function (value, key) {
        if ((/^utm_[a-z_]{1,32}$/.test(key) || key === "ref" || key === "src") && value.length <= 200) {
          origin[key] = value;
          found = true;
        }
      });
      if (found) {
        origin.landing = location.pathname;
        localStorage.setItem(ORIGIN_ITEM, JSON.stringify(origin));
      }
    } catch (e) {
      // Storage switched off: there is simply no origin.
    }
  })();

  // --- the sign-in form of mobile browsers --------------------------------------------------------

  var auth = {
    box: byId("auth"),
    form: byId("auth-form"),
    tabLogin: byId("auth-tab-login"),
    tabRegister: byId("auth-tab-register"),
    username: byId("auth-username"),
    password: byId("auth-password"),
    email: byId("auth-email"),
    emailLabel: byId("auth-email-label"),
    error: byId("auth-error"),
    submit: byId("auth-submit"),
    mode: "login",
    onLogin: null,
    onRegister: null,
  };

  function setAuthMode(mode) {
    auth.mode = mode === "register" ? "register" : "login";
    var register = auth.mode === "register";
    auth.tabLogin.classList.toggle("active", !register);
    auth.tabRegister.classList.toggle("active", register);
    auth.tabLogin.setAttribute("aria-selected", String(!register));
    auth.tabRegister.setAttribute("aria-selected", String(register));
    auth.email.hidden = !register;
    auth.emailLabel.hidden = !register;
    auth.password.autocomplete = register ? "new-password" : "current-password";
    auth.submit.textContent = register ? "Criar Conta" : "Entrar";
    setAuthError("");
  }

  function setAuthError(text) {
    auth.error.textContent = text ? String(text) : ""; // plain text, never markup
    auth.error.hidden = !text;
  }

  auth.tabLogin.addEventListener("click", function () {
    setAuthMode("login");
  });
  auth.tabRegister.addEventListener("click", function () {
    setAuthMode("register");
  });
  auth.form.addEventListener("submit", function (e) {
    e.preventDefault();
    if (auth.submit.disabled) return;
    var username = auth.username.value.trim();
    var password = auth.password.value;
    if (!username || !password) {
      setAuthError("Preencha usuário e senha.");
      return;
    }
    if (auth.mode === "register") {
      if (typeof auth.onRegister === "function") auth.onRegister(username, password, auth.email.value.trim());
    } else if (typeof auth.onLogin === "function") {
      auth.onLogin(username, password);
    }
  });

  // A phone or tablet: the page's fields bring up the system keyboard, which a canvas cannot.
  window.gdIsMobileWebForAuth = function () {
    var touchFirst = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    var mobileAgent = /Android|iPhone|iPad|iPod|Mobile/i.test(navigator.userAgent || "");
    return Boolean(touchFirst || mobileAgent);
  };

  window.gdShowAuthForm = function (mode, loginCb, registerCb) {
    auth.onLogin = loginCb;
    auth.onRegister = registerCb;
    setAuthMode(mode);
    auth.submit.disabled = false;
    auth.box.hidden = false;
  };

  window.gdHideAuthForm = function () {
    auth.box.hidden = true;
    auth.onLogin = null;
    auth.onRegister = null;
    auth.password.value = "";
    canvas.focus();
  };

  window.gdSetAuthError = function (text) {
    setAuthError(text);
  };

  window.gdSetAuthSubmitDisabled = function (disabled) {
    auth.submit.disabled = Boolean(disabled);
  };

  // --- the highlight recorder -------------------------------------------------------------------

  // The last seconds of the canvas are kept as short video pieces; a highlight keeps those around
  // the moment the game names and offers them as a file to keep.
  var PIECE_MS = 1000;
  var MAX_KEPT_MS = 30000;
  var MAX_HIGHLIGHTS = 10;
  var recorder = { media: null, header: [], headerDone: false, pieces: [], type: "" };
  // The stream's header may come split over its first pieces (the very first can be a byte):
  // every piece up to the first one of some size belongs to it.
  var HEADER_PIECE_BYTES = 256;

  function recorderType() {
    var types = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"];
    for (var i = 0; i < types.length; i++) {
      if (window.MediaRecorder && MediaRecorder.isTypeSupported(types[i])) return types[i];
    }
    return "";
  }

  window.gdRecorderInit = function () {
    if (recorder.media) return true;
    if (!window.MediaRecorder || !canvas.captureStream) return false;
    recorder.type = recorderType();
    if (!recorder.type) return false;
    try {
      // Frames are taken at a steady rate: the game does not redraw a picture that stands still,
      // and a stream that only follows the redraws would then have nothing to keep.
      var stream = canvas.captureStream(0);
      var track = stream.getVideoTracks()[0];
      if (!track || !track.requestFrame) return false;
      setInterval(function () {
        track.requestFrame();
      }, 1000 / 30);
      var media = new MediaRecorder(stream, { mimeType: recorder.type });
      media.ondataavailable = function (e) {
        if (!e.data || !e.data.size) return;
        var now = performance.now();
        var piece = { at: now, data: e.data };
        // Every highlight starts with the stream's header.
        if (!recorder.headerDone) {
          recorder.header.push(piece);
          recorder.headerDone = e.data.size >= HEADER_PIECE_BYTES;
          return;
        }
        recorder.pieces.push(piece);
        while (recorder.pieces.length && now - recorder.pieces[0].at > MAX_KEPT_MS) recorder.pieces.shift();
      };
      media.start(PIECE_MS);
      recorder.media = media;
      return true;
    } catch (e) {
      console.warn("Gravador: não foi possível gravar o jogo (" + (e && e.message) + ")");
      return false;
    }
  };

  function clampMs(value, fallback) {
    var n = Number(value);
    if (!isFinite(n) || n < 0) return fallback;
    return Math.min(n, MAX_KEPT_MS / 2);
  }

  function eventLabel(event) {
    var text = String(event || "").replace(/[^\p{L}\p{N} _.-]/gu, "").slice(0, 40);
    return text || "destaque";
  }

  function offerHighlight(label, blob) {
    var list = byId("highlight-list");
    var item = document.createElement("li");
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "vandor-" + label.replace(/\s+/g, "_") + "-" + Date.now() + ".webm";
    link.textContent = "Baixar destaque: " + label;
    item.appendChild(link);
    list.insertBefore(item, list.firstChild);
    while (list.children.length > MAX_HIGHLIGHTS) {
      var old = list.lastChild.querySelector("a");
      if (old) URL.revokeObjectURL(old.href);
      list.removeChild(list.lastChild);
    }
    byId("highlights").hidden = false;
  }

  window.gdRecorderSave = function (eventTs, event, preMs, postMs, contextJson) {
    if (!recorder.media) return false;
    var pre = clampMs(preMs, 5000);
    var post = clampMs(postMs, 5000);
    var label = eventLabel(event);
    var asked = performance.now();
    var tries = 0;
    function keep() {
      var from = asked - pre - PIECE_MS;
      var pieces = recorder.pieces.filter(function (p) {
        return p.at >= from;
      });
      // Just after the recorder started, the first pieces may still be on their way.
      if (!recorder.headerDone || !pieces.length) {
        if (++tries < 20) setTimeout(keep, PIECE_MS / 4);
        return;
      }
      var parts = recorder.header.concat(pieces).map(function (p) {
        return p.data;
      });
      offerHighlight(label, new Blob(parts, { type: recorder.type }));
      console.log("Gravador: destaque salvo (" + label + ", " + pieces.length + " s)");
    }
    setTimeout(keep, post + PIECE_MS);
    return true;
  };
})();
