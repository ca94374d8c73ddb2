// The page's side of the browser backend: canvas, keys, gamepads, waits, WebAudio, storage, the
// page's own controls and the replays opened in it. Linked into the page's program with
// --js-library; platform/web_js.h declares each function.
mergeInto(LibraryManager.library, {
  $VW: {
    opened: false,
    canvas: null,
    context: null,
    image: null,       // an ImageData over the wasm memory, remade when the memory grows
    imageBuffer: null,
    imageAt: 0,
    shownRect: '',
    areaWidth: 0,      // the game's area in device pixels, 0 until measured
    areaHeight: 0,
    scanOf: null,      // KeyboardEvent.code -> scan code
    prevent: null,     // scan codes whose browser action is suppressed
    held: null,        // 256 bytes each, made when the page opens
    pressed: null,
    stale: null,       // held across a restart: left out until released
    keyPresses: [],    // scan codes pressed since the last take, oldest first
    MAX_KEY_PRESSES: 64,
    startWaiters: [],
    visibleWaiters: [],
    channel: null,
    audio: null,
    sounds: [],
    music: null,       // the one <audio> element every track streams through
    currentMusic: -1,
    musicBlocked: false,
    musicHidden: false,  // paused because the tab is hidden, to go on when it shows
    musicGain: null,
    effectsGain: null,
    pageGain: null,    // the page's own volume control, over both
    musicLevel: 1,
    effectsLevel: 1,
    pageLevel: 1,
    muted: false,
    presents: 0,
    audioReady: null,  // resolved after the first frame
    startAudio: null,
    refreshHz: 0,
    dataDir: '',
    storageKept: true,
    // A replay the player opened, written here and shown by the program once it takes it.
    REPLAY_PATH: '/tmp/opened.vreplay',
    // Far larger than any replay the game writes; a hostile file never fills the memory.
    REPLAY_MAX_BYTES: 16 * 1024 * 1024,
    REPLAY_FETCH_MS: 20000,
    replayWaiting: false,
    replayName: '',
    PAD_POLL_MS: 50,   // how often the restart screen looks at the pads
    padTimer: 0,

    // A touch screen. The game says what it shows (platform/device.h's TouchScreen): the whole
    // picture, a run's field, or a run in play, where a finger steers.
    TOUCH_WHOLE: 0, TOUCH_FIELD: 1, TOUCH_STEERING: 2,
    touchScreen: 0,
    fingers: null,     // pointerId -> its last place (CSS pixels), while steering
    steerId: null,     // the finger whose motion moves the ship: the first down
    owedX: 0,          // the finger's motion not yet made by the ship, in picture pixels
    owedY: 0,
    pictureScale: 1,   // picture pixels per CSS pixel, measured when a finger goes down
    tapStarts: null,   // pointerId -> where a touch began, when not steering
    taps: [],          // [x, y, back] in the picture, oldest first
    MAX_TAPS: 16,
    TAP_SLOP: 12,      // CSS pixels a tap may wander and still be a tap
    // The bits of web_read_touch, in platform/web_js.h's TOUCH_KEYS order.
    TOUCH_UP: 1, TOUCH_DOWN: 2, TOUCH_LEFT: 4, TOUCH_RIGHT: 8, TOUCH_FIRE: 16, TOUCH_SLOW: 32,
    // The ship's step in one pass (player/player.cpp's table): straight and per axis diagonally,
    // at full speed and with X held.
    SHIP_STEP: 5, SHIP_DIAGONAL: 3.5, SLOW_STEP: 2, SLOW_DIAGONAL: 1.4,
    // Motion owed beyond this is forgotten: at the field's edge the ship cannot follow, and a
    // finger pulled back must move it again at once.
    MAX_OWED: 48,
    // A narrow screen during a run shows the field alone (the left 400 of 800 columns), with the
    // panel's four figures in a strip above it, two to a row.
    FIELD_COLUMNS: 400,
    STRIP_ROWS: 36,
    HUD_LINES: [[420, 20], [420, 80], [420, 140], [420, 200]],  // view/scene.cpp's DrawHud
    HUD_LINE_WIDTH: 192,
    HUD_LINE_HEIGHT: 16,
    fieldOnly: false,
    stripContext: null,

    // One sentence under the game: what the page cannot do, or what happened to a replay.
    say: function(text, id) {
      var note = document.getElementById(id || 'note');
      if (note) {
        note.textContent = text;
        note.hidden = !text;
      }
      if (text) console.warn('vandrel: ' + text);
    },
    releaseAll: function() {
      VW.held.fill(0);
      VW.pressed.fill(0);
      if (VW.fingers) VW.dropFingers();
    },
    // Made just after the first frame is shown: making one can take a second on a fresh browser
    // profile, and browsers keep it suspended until the first key anyway.
    audioContext: function() {
      if (!VW.audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return null;
        VW.audio = new Context();
        VW.pageGain = VW.audio.createGain();
        VW.pageGain.connect(VW.audio.destination);
        VW.musicGain = VW.audio.createGain();
        VW.musicGain.connect(VW.pageGain);
        VW.effectsGain = VW.audio.createGain();
        VW.effectsGain.connect(VW.pageGain);
        VW.applyLevels();
        if (document.hidden) VW.audio.suspend();
      }
      return VW.audio;
    },
    applyLevels: function() {
      var page = VW.muted ? 0 : VW.pageLevel;
      if (VW.audio) {
        VW.pageGain.gain.value = page;
        VW.musicGain.gain.value = VW.musicLevel;
        VW.effectsGain.gain.value = VW.effectsLevel;
      } else if (VW.music) {
        VW.music.volume = page * VW.musicLevel;
      }
    },
    // Browsers start sound only after the player did something: a key, a click or a pad button.
    unlockSound: function() {
      if (VW.audio && VW.audio.state === 'suspended' && !document.hidden) VW.audio.resume();
      if (VW.musicBlocked && VW.currentMusic >= 0) VW.startMusic();
    },
    // The bytes are fetched at once, decoded once the audio context exists.
    loadEffect: function(sound) {
      var bytes = fetch(sound.url).then(function(response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      });
      VW.audioReady.then(function() {
        return bytes;
      }).then(function(bytes) {
        var audio = VW.audioContext();
        if (!audio) throw new Error('no WebAudio in this browser');
        return audio.decodeAudioData(bytes);
      }).then(function(buffer) {
        sound.buffer = buffer;
      }).catch(function(error) {
        console.warn('vandrel: cannot load sound ' + sound.url + ': ' + error);
      });
    },
    // One music stream, as in the window: playing a track replaces the one that sounds.
    playMusic: function(handle) {
      var audio = VW.audioContext();
      if (!VW.music) {
        VW.music = new Audio();
        VW.music.preload = 'auto';
        if (audio) audio.createMediaElementSource(VW.music).connect(VW.musicGain);
        VW.applyLevels();
      }
      var sound = VW.sounds[handle];
      VW.currentMusic = handle;
      if (VW.music.getAttribute('src') !== sound.url) VW.music.src = sound.url;
      VW.music.currentTime = 0;
      VW.startMusic();
    },
    startMusic: function() {
      if (document.hidden) {
        VW.musicHidden = true;
        return;
      }
      VW.music.play().then(function() {
        VW.musicBlocked = false;
      }, function() {
        // Before the player did anything the browser refuses to start sound; unlockSound starts it.
        VW.musicBlocked = true;
      });
    },
    // The game stands still while its tab is hidden, and so does its sound.
    onVisibility: function() {
      if (document.hidden) {
        VW.releaseAll();
        if (VW.music && !VW.music.paused) {
          VW.music.pause();
          VW.musicHidden = true;
        }
        if (VW.audio && VW.audio.state === 'running') VW.audio.suspend();
        return;
      }
      if (VW.audio && VW.audio.state === 'suspended') VW.audio.resume();
      if (VW.musicHidden && VW.currentMusic >= 0) {
        VW.musicHidden = false;
        VW.startMusic();
      }
      var waiters = VW.visibleWaiters;
      VW.visibleWaiters = [];
      waiters.forEach(function(wake) { wake(); });
    },
    // Wakes the restart screen. scan: the key that did it (0 for a click or a pad button), kept
    // out of the game's snapshot until released, as is every key held then.
    wakeStart: function(scan) {
      var waiters = VW.startWaiters;
      VW.startWaiters = [];
      if (!waiters.length) return;
      for (var i = 0; i < 256; ++i) VW.stale[i] = VW.held[i];
      if (scan) VW.stale[scan] = 1;
      VW.keyPresses = [];
      // The touch that woke the game is no tap in it.
      VW.taps = [];
      VW.tapStarts.clear();
      if (VW.padTimer) clearInterval(VW.padTimer);
      VW.padTimer = 0;
      waiters.forEach(function(wake) { wake(); });
    },
    // The page's own controls (a field, a button) keep their keys.
    isControl: function(target) {
      return target && /^(INPUT|BUTTON|SELECT|TEXTAREA|A)$/.test(target.tagName);
    },
    onKey: function(event, down) {
      if (VW.isControl(event.target) && event.code !== 'Escape') return;
      var scan = VW.scanOf.get(event.code) || 0;
      if (scan && VW.prevent[scan] && !event.ctrlKey && !event.metaKey && !event.altKey) {
        event.preventDefault();
      }
      if (down) {
        VW.unlockSound();
        if (event.repeat) return;
        if (scan) {
          if (VW.keyPresses.length === VW.MAX_KEY_PRESSES) VW.keyPresses.shift();
          VW.keyPresses.push(scan);
        }
        VW.wakeStart(scan);
        if (scan) {
          VW.held[scan] = 1;
          if (!VW.stale[scan]) VW.pressed[scan] = 1;
        }
      } else if (scan) {
        VW.held[scan] = 0;
        VW.stale[scan] = 0;
      }
    },
    // Standard-mapping pads only, as the window knows only mapped controllers.
    pads: function() {
      if (!navigator.getGamepads) return [];
      var all = navigator.getGamepads() || [];
      var pads = [];
      for (var i = 0; i < all.length; ++i) {
        var pad = all[i];
        if (pad && pad.connected && pad.mapping === 'standard') pads.push(pad);
      }
      return pads;
    },
    padBits: function(pad) {
      var bits = 0;
      for (var b = 0; b < pad.buttons.length && b < 32; ++b) {
        if (pad.buttons[b].pressed) bits |= 1 << b;
      }
      return bits;
    },
    // The display's refresh rate: the median of a few animation frames' intervals.
    measureRefresh: function() {
      var times = [];
      var FRAMES = 24;
      var frame = function(now) {
        times.push(now);
        if (times.length < FRAMES) {
          requestAnimationFrame(frame);
          return;
        }
        var gaps = [];
        for (var i = 1; i < times.length; ++i) gaps.push(times[i] - times[i - 1]);
        gaps.sort(function(a, b) { return a - b; });
        var median = gaps[gaps.length >> 1];
        VW.refreshHz = median > 0 ? Math.round(1000 / median) : 0;
      };
      requestAnimationFrame(frame);
    },
    // A replay file's bytes, from a file, a drop or the address: bounded, then handed to the
    // program, which reads it as the window does and refuses it in one line when it is not one.
    openReplay: function(bytes, name) {
      if (bytes.byteLength > VW.REPLAY_MAX_BYTES) {
        VW.say(name + ' is not opened: over ' + (VW.REPLAY_MAX_BYTES >> 20) + ' MB, no replay is that large');
        return;
      }
      FS.writeFile(VW.REPLAY_PATH, new Uint8Array(bytes));
      VW.replayName = name;
      VW.replayWaiting = true;
      VW.say('');
      VW.wakeStart(0);
    },
    // A name fit to show: the file's own, cut short.
    shownName: function(name) {
      name = String(name || 'the replay');
      return name.length > 80 ? name.slice(0, 77) + '...' : name;
    },
    openFile: function(file) {
      var name = VW.shownName(file.name);
      if (file.size > VW.REPLAY_MAX_BYTES) {
        VW.openReplay({byteLength: file.size}, name);
        return;
      }
      file.arrayBuffer().then(function(bytes) {
        VW.openReplay(bytes, name);
      }, function(error) {
        VW.say(name + ' cannot be read: ' + error.message);
      });
    },
    // #replay=URL: a replay on this page's own site, fetched within a size and a time limit.
    openFromAddress: function() {
      var value = new URLSearchParams(location.hash.slice(1)).get('replay');
      if (!value) return;
      var url;
      try {
        url = new URL(value, location.href);
      } catch (error) {
        VW.say('#replay= does not hold an address');
        return;
      }
      var name = VW.shownName(url.pathname.split('/').pop());
      if (url.origin !== location.origin) {
        VW.say('A replay opens only from this page\'s own site (' + location.origin + '), not ' +
               VW.shownName(url.origin));
        return;
      }
      var controller = new AbortController();
      var timer = setTimeout(function() { controller.abort(); }, VW.REPLAY_FETCH_MS);
      var tooLarge = new Error('over ' + (VW.REPLAY_MAX_BYTES >> 20) + ' MB, no replay is that large');
      fetch(url.href, {signal: controller.signal, credentials: 'same-origin'}).then(function(response) {
        if (new URL(response.url).origin !== location.origin) throw new Error('it leads to another site');
        if (!response.ok) throw new Error('HTTP ' + response.status);
        var length = Number(response.headers.get('Content-Length'));
        if (length > VW.REPLAY_MAX_BYTES) throw tooLarge;
        if (!response.body) return response.arrayBuffer();
        // Counted as it arrives: a server may send more than it announced, or announce nothing.
        var reader = response.body.getReader();
        var parts = [];
        var total = 0;
        var next = function() {
          return reader.read().then(function(step) {
            if (step.done) {
              var bytes = new Uint8Array(total);
              var at = 0;
              parts.forEach(function(part) { bytes.set(part, at); at += part.length; });
              return bytes.buffer;
            }
            total += step.value.length;
            if (total > VW.REPLAY_MAX_BYTES) {
              controller.abort();
              throw tooLarge;
            }
            parts.push(step.value);
            return next();
          });
        };
        return next();
      }).then(function(bytes) {
        clearTimeout(timer);
        VW.openReplay(bytes, name);
      }).catch(function(error) {
        clearTimeout(timer);
        var why = error.name === 'AbortError' ? 'no answer within ' + VW.REPLAY_FETCH_MS / 1000 + ' s' : error.message;
        VW.say(name + ' cannot be opened: ' + why);
      });
    },
    // The kept runs' names, newest first (the names sort by date).
    keptRuns: function() {
      try {
        return FS.readdir(VW.dataDir + '/replays').filter(function(name) {
          return /\.vreplay$/.test(name);
        }).sort().reverse();
      } catch (error) {
        return [];
      }
    },
    // Fills the list of kept runs; the newest is chosen unless the one chosen is still kept.
    listRuns: function() {
      var list = document.getElementById('runs');
      if (!list) return;
      var chosen = list.value;
      var names = VW.keptRuns();
      list.textContent = '';
      names.forEach(function(name) {
        var option = document.createElement('option');
        option.value = name;
        option.textContent = name.replace(/\.vreplay$/, '');
        list.appendChild(option);
      });
      if (names.indexOf(chosen) >= 0) list.value = chosen;
    },
    // The run chosen in the list (else the newest) as its .vreplay file.
    downloadRun: function() {
      var names = VW.keptRuns();
      if (!names.length) {
        VW.say('No run is kept yet: runs are kept from the Z that starts a stage');
        return;
      }
      var list = document.getElementById('runs');
      var name = list && names.indexOf(list.value) >= 0 ? list.value : names[0];
      var blob = new Blob([FS.readFile(VW.dataDir + '/replays/' + name)], {type: 'application/x-vandrel-replay'});
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 0);
    },
    // The page's volume, kept apart from the game's settings; storage may be refused.
    loadPageLevel: function() {
      try {
        var stored = localStorage.getItem('vandrel.volume');
        if (stored !== null && isFinite(stored)) VW.pageLevel = Math.min(1, Math.max(0, Number(stored)));
        VW.muted = localStorage.getItem('vandrel.muted') === '1';
      } catch (error) {
      }
    },
    storePageLevel: function() {
      try {
        localStorage.setItem('vandrel.volume', String(VW.pageLevel));
        localStorage.setItem('vandrel.muted', VW.muted ? '1' : '0');
      } catch (error) {
      }
    },
    // The canvas keeps 800 x 600 pixels; the page scales it into the letterbox, given in device
    // pixels and placed in CSS pixels: with sharp pixels at 1x and over, smoothly below, where
    // sharp pixels would drop whole rows and columns. A run on a screen taller than wide shows
    // its field alone, as wide as the screen lets it, under a strip with the panel's figures.
    place: function(x, y, width, height) {
      var ratio = window.devicePixelRatio || 1;
      var style = VW.canvas.style;
      var strip = document.getElementById('strip');
      VW.fieldOnly = !!strip && VW.touchScreen !== VW.TOUCH_WHOLE && VW.areaHeight > VW.areaWidth;
      VW.canvas.classList.toggle('field', VW.fieldOnly);
      if (strip) strip.hidden = !VW.fieldOnly;
      if (!VW.fieldOnly) {
        style.left = x / ratio + 'px';
        style.top = y / ratio + 'px';
        style.width = width / ratio + 'px';
        style.height = height / ratio + 'px';
        VW.canvas.classList.toggle('smooth', width < 800 || height < 600);
        return;
      }
      var areaWidth = VW.areaWidth / ratio;
      var areaHeight = VW.areaHeight / ratio;
      var scale = Math.min(areaWidth / VW.FIELD_COLUMNS, areaHeight / (600 + VW.STRIP_ROWS));
      var left = (areaWidth - VW.FIELD_COLUMNS * scale) / 2;
      var top = Math.max(0, (areaHeight - (600 + VW.STRIP_ROWS) * scale) / 2);
      strip.style.left = left + 'px';
      strip.style.top = top + 'px';
      strip.style.width = VW.FIELD_COLUMNS * scale + 'px';
      strip.style.height = VW.STRIP_ROWS * scale + 'px';
      // The canvas's box holds the field; object-fit shows the picture's left part in it.
      style.left = left + 'px';
      style.top = top + VW.STRIP_ROWS * scale + 'px';
      style.width = VW.FIELD_COLUMNS * scale + 'px';
      style.height = 600 * scale + 'px';
      VW.canvas.classList.toggle('smooth', scale * ratio < 1);
    },
    // The panel's four figures, copied into the strip above the field.
    drawStrip: function() {
      var strip = document.getElementById('strip');
      if (!VW.stripContext) VW.stripContext = strip.getContext('2d', {alpha: false});
      var half = VW.FIELD_COLUMNS / 2;
      VW.HUD_LINES.forEach(function(line, i) {
        var toX = (i % 2) * half + 4;
        var toY = (i >> 1) * (VW.STRIP_ROWS / 2) + 1;
        VW.stripContext.putImageData(VW.image, toX - line[0], toY - line[1], line[0], line[1],
                                     VW.HUD_LINE_WIDTH, VW.HUD_LINE_HEIGHT);
      });
    },
    // Touches: a tap or a steering finger, by what the game shows. Pens and mice stay clicks.
    onTouchDown: function(event) {
      if (event.pointerType !== 'touch' || VW.isControl(event.target)) return;
      event.preventDefault();
      document.body.classList.add('touched');
      if (VW.touchScreen === VW.TOUCH_STEERING) {
        var box = VW.canvas.getBoundingClientRect();
        VW.pictureScale = box.height > 0 ? 600 / box.height : 1;
        VW.fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
        if (VW.steerId === null) VW.steerId = event.pointerId;
      } else {
        VW.tapStarts.set(event.pointerId, {x: event.clientX, y: event.clientY});
      }
    },
    onTouchMove: function(event) {
      var finger = VW.fingers.get(event.pointerId);
      if (!finger) return;
      event.preventDefault();
      if (event.pointerId === VW.steerId) {
        var owe = function(owed, by) { return Math.max(-VW.MAX_OWED, Math.min(VW.MAX_OWED, owed + by)); };
        VW.owedX = owe(VW.owedX, (event.clientX - finger.x) * VW.pictureScale);
        VW.owedY = owe(VW.owedY, (event.clientY - finger.y) * VW.pictureScale);
      }
      finger.x = event.clientX;
      finger.y = event.clientY;
    },
    onTouchUp: function(event, cancelled) {
      if (VW.fingers.delete(event.pointerId) && event.pointerId === VW.steerId) {
        // Another finger still down takes over the steering from where it stands.
        var next = VW.fingers.keys().next();
        VW.steerId = next.done ? null : next.value;
        VW.owedX = 0;
        VW.owedY = 0;
      }
      var start = VW.tapStarts.get(event.pointerId);
      if (!start) return;
      VW.tapStarts.delete(event.pointerId);
      if (cancelled || Math.hypot(event.clientX - start.x, event.clientY - start.y) > VW.TAP_SLOP) return;
      // The canvas's box starts at the picture's left and top in either layout, at one scale.
      var box = VW.canvas.getBoundingClientRect();
      if (!(box.height > 0)) return;
      var scale = 600 / box.height;
      VW.addTap([Math.floor((event.clientX - box.left) * scale), Math.floor((event.clientY - box.top) * scale), 0]);
    },
    addTap: function(tap) {
      if (VW.taps.length === VW.MAX_TAPS) VW.taps.shift();
      VW.taps.push(tap);
    },
    // Between screens no finger steers on: the fire and the motion stop with the run's play.
    dropFingers: function() {
      VW.fingers.clear();
      VW.steerId = null;
      VW.owedX = 0;
      VW.owedY = 0;
    },
    fullscreenArea: function() {
      return document.getElementById('stage') || VW.canvas;
    },
    // Wires the page's buttons, where index.html has them. A control gives the keys back to the
    // game as soon as it was used.
    wireControls: function() {
      var byId = function(id) { return document.getElementById(id); };
      var after = function(control, handler) {
        if (!control) return;
        control.addEventListener(control.tagName === 'INPUT' ? 'input' : 'click', function(event) {
          handler(event);
          VW.unlockSound();
          if (control.type !== 'range') control.blur();
        });
      };
      var mute = byId('mute');
      var volume = byId('volume');
      var showLevel = function() {
        if (mute) mute.textContent = VW.muted ? 'Sound off' : 'Sound on';
        if (mute) mute.setAttribute('aria-pressed', VW.muted ? 'true' : 'false');
        if (volume) volume.value = String(Math.round(VW.pageLevel * 100));
      };
      VW.loadPageLevel();
      showLevel();
      after(mute, function() {
        VW.muted = !VW.muted;
        VW.applyLevels();
        VW.storePageLevel();
        showLevel();
      });
      after(volume, function() {
        VW.pageLevel = Math.min(100, Math.max(0, Number(volume.value) || 0)) / 100;
        VW.muted = false;
        VW.applyLevels();
        VW.storePageLevel();
        showLevel();
      });
      if (volume) volume.addEventListener('change', function() { volume.blur(); });
      after(byId('fullscreen'), function() {
        if (document.fullscreenElement) {
          document.exitFullscreen();
        } else {
          var area = VW.fullscreenArea();
          if (area.requestFullscreen) area.requestFullscreen().catch(function() {});
        }
      });
      after(byId('download'), VW.downloadRun);
      var runs = byId('runs');
      if (runs) {
        runs.addEventListener('pointerdown', VW.listRuns);
        runs.addEventListener('focus', VW.listRuns);
        runs.addEventListener('change', function() { runs.blur(); });
      }
      var picker = byId('open-file');
      after(byId('open'), function() { if (picker) picker.click(); });
      if (picker) {
        picker.addEventListener('change', function() {
          if (picker.files && picker.files.length) VW.openFile(picker.files[0]);
          picker.value = '';
          picker.blur();
        });
      }
      window.addEventListener('dragover', function(event) { event.preventDefault(); });
      window.addEventListener('drop', function(event) {
        event.preventDefault();
        var files = event.dataTransfer && event.dataTransfer.files;
        if (files && files.length) VW.openFile(files[0]);
      });
      window.addEventListener('hashchange', VW.openFromAddress);
    },
  },

  web_open__deps: ['$VW'],
  web_open: function(codes, scans, count, prevent) {
    if (VW.opened) return;
    VW.opened = true;
    VW.scanOf = new Map();
    for (var i = 0; i < count; ++i) {
      VW.scanOf.set(UTF8ToString(HEAP32[(codes >> 2) + i]), HEAPU8[scans + i]);
    }
    VW.prevent = HEAPU8.slice(prevent, prevent + 256);
    VW.held = new Uint8Array(256);
    VW.pressed = new Uint8Array(256);
    VW.stale = new Uint8Array(256);
    VW.canvas = document.getElementById('screen');
    // Desynchronized: the canvas goes to the screen without a compositor pass each frame, which in
    // a software-drawn page costs more than the game itself.
    VW.context = VW.canvas.getContext('2d', {alpha: false, desynchronized: true});
    VW.channel = new MessageChannel();
    window.addEventListener('keydown', function(event) { VW.onKey(event, true); });
    window.addEventListener('keyup', function(event) { VW.onKey(event, false); });
    window.addEventListener('blur', VW.releaseAll);
    var area = VW.fullscreenArea();
    area.addEventListener('pointerdown', function() {
      VW.unlockSound();
      VW.wakeStart(0);
    });
    VW.fingers = new Map();
    VW.tapStarts = new Map();
    area.addEventListener('pointerdown', VW.onTouchDown);
    area.addEventListener('pointermove', VW.onTouchMove);
    area.addEventListener('pointerup', function(event) { VW.onTouchUp(event, false); });
    area.addEventListener('pointercancel', function(event) { VW.onTouchUp(event, true); });
    var back = document.getElementById('back');
    if (back) {
      back.addEventListener('click', function() {
        VW.addTap([0, 0, 1]);
        back.blur();
      });
    }
    document.addEventListener('visibilitychange', VW.onVisibility);
    VW.audioReady = new Promise(function(resolve) { VW.startAudio = resolve; });
    VW.measureRefresh();
    VW.wireControls();
    // For the page's tests: what sounds, and how the last replay shown ended.
    window.vandrelSound = function() {
      return {context: VW.audio ? VW.audio.state : 'none', music: !!VW.music && !VW.music.paused,
              track: VW.currentMusic, blocked: VW.musicBlocked,
              page: VW.pageGain ? VW.pageGain.gain.value : null,
              levels: [VW.musicLevel, VW.effectsLevel]};
    };
  },

  web_now: function() {
    return performance.now();
  },

  // The frame wait: one timer. Timers set from timers nest, and browsers stretch nested ones to
  // 4 ms, which would make the 17 ms frame end late: the scheduler's delayed tasks do not nest;
  // where there is no scheduler, the timer is set from a message task, which does not nest either.
  web_wait__deps: ['$VW', '$Asyncify'],
  web_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var delay = Math.max(ms, 1);
      if (window.scheduler && scheduler.postTask) {
        scheduler.postTask(function() { wakeUp(); }, {delay: delay, priority: 'user-blocking'});
        return;
      }
      VW.channel.port1.onmessage = function() { setTimeout(wakeUp, delay); };
      VW.channel.port2.postMessage(0);
    });
  },

  web_wait_frame__deps: ['$Asyncify'],
  web_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() { wakeUp(); });
    });
  },

  web_hidden: function() {
    return document.hidden ? 1 : 0;
  },

  web_wait_visible__deps: ['$VW', '$Asyncify'],
  web_wait_visible: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!document.hidden) {
        setTimeout(wakeUp, 0);
        return;
      }
      VW.visibleWaiters.push(wakeUp);
    });
  },

  web_read_keys__deps: ['$VW'],
  web_read_keys: function(keys) {
    for (var i = 0; i < 256; ++i) {
      HEAPU8[keys + i] = (VW.held[i] && !VW.stale[i]) || VW.pressed[i] ? 1 : 0;
    }
    VW.pressed.fill(0);
  },

  web_read_pads__deps: ['$VW'],
  web_read_pads: function(out, max) {
    var pads = VW.pads();
    var count = 0;
    for (var i = 0; i < pads.length && count < max; ++i) {
      var pad = pads[i];
      var bits = VW.padBits(pad);
      if (bits) VW.unlockSound();
      var base = (out >> 2) + count * 3;
      HEAP32[base] = bits;
      HEAP32[base + 1] = Math.round((pad.axes[0] || 0) * 32767);
      HEAP32[base + 2] = Math.round((pad.axes[1] || 0) * 32767);
      ++count;
    }
    return count;
  },

  // The game's area (the page less its side panel) in device pixels; measured when it changes,
  // as reading it every pass would cost a layout.
  web_touch_screen__deps: ['$VW'],
  web_touch_screen: function(screen) {
    if (!VW.opened) return;
    VW.touchScreen = screen;
    VW.dropFingers();
    VW.tapStarts.clear();
    var back = document.getElementById('back');
    if (back) {
      var steering = screen === VW.TOUCH_STEERING;
      back.textContent = steering ? '\u275a\u275a' : '\u21a9';
      back.setAttribute('aria-label', steering ? 'pause' : 'back');
    }
  },

  // This pass's keys from the steering finger: fire while it is down, X while a second one is,
  // and an arrow on each axis where the motion the ship still owes passes half a step, taken
  // off as the ship makes it.
  web_read_touch__deps: ['$VW'],
  web_read_touch: function() {
    if (VW.touchScreen !== VW.TOUCH_STEERING || VW.steerId === null) return 0;
    var bits = VW.TOUCH_FIRE;
    var slow = VW.fingers.size > 1;
    if (slow) bits |= VW.TOUCH_SLOW;
    var straight = slow ? VW.SLOW_STEP : VW.SHIP_STEP;
    var moveX = Math.abs(VW.owedX) > straight / 2;
    var moveY = Math.abs(VW.owedY) > straight / 2;
    var step = moveX && moveY ? (slow ? VW.SLOW_DIAGONAL : VW.SHIP_DIAGONAL) : straight;
    if (moveX) {
      bits |= VW.owedX > 0 ? VW.TOUCH_RIGHT : VW.TOUCH_LEFT;
      VW.owedX -= VW.owedX > 0 ? step : -step;
    }
    if (moveY) {
      bits |= VW.owedY > 0 ? VW.TOUCH_DOWN : VW.TOUCH_UP;
      VW.owedY -= VW.owedY > 0 ? step : -step;
    }
    return bits;
  },

  web_take_tap__deps: ['$VW'],
  web_take_tap: function(out) {
    if (!VW.taps.length) return 0;
    var tap = VW.taps.shift();
    HEAP32[out >> 2] = tap[0];
    HEAP32[(out >> 2) + 1] = tap[1];
    HEAP32[(out >> 2) + 2] = tap[2];
    return 1;
  },

  web_page_size__deps: ['$VW'],
  web_page_size: function(width, height) {
    if (!VW.areaWidth) {
      var measure = function() {
        var ratio = window.devicePixelRatio || 1;
        var area = VW.fullscreenArea();
        VW.areaWidth = Math.floor(area.clientWidth * ratio);
        VW.areaHeight = Math.floor(area.clientHeight * ratio);
      };
      measure();
      if (window.ResizeObserver) new ResizeObserver(measure).observe(VW.fullscreenArea());
      window.addEventListener('resize', measure);
    }
    HEAP32[width >> 2] = VW.areaWidth;
    HEAP32[height >> 2] = VW.areaHeight;
  },

  web_present__deps: ['$VW'],
  web_present: function(rgba, x, y, width, height) {
    // Shown straight from the wasm memory: one copy, into the canvas.
    if (VW.imageBuffer !== HEAPU8.buffer || VW.imageAt !== rgba) {
      VW.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 800 * 600 * 4), 800, 600);
      VW.imageBuffer = HEAPU8.buffer;
      VW.imageAt = rgba;
    }
    VW.context.putImageData(VW.image, 0, 0);
    var rect = x + ',' + y + ',' + width + ',' + height + ',' + VW.touchScreen + ',' + VW.areaWidth + ',' + VW.areaHeight;
    if (rect !== VW.shownRect) {
      VW.place(x, y, width, height);
      VW.shownRect = rect;
    }
    if (VW.fieldOnly) VW.drawStrip();
    if (++VW.presents === 1) {
      var status = document.getElementById('status');
      if (status) status.hidden = true;
    }
    // The game shows "Now Loading..." first, then the menu: its first frame is the second.
    if (VW.presents === 2) {
      setTimeout(function() {
        VW.audioContext();
        VW.startAudio();
        VW.openFromAddress();
        VW.listRuns();
      }, 0);
      window.vandrelFirstFrameMs = performance.now();
      console.log('vandrel: first menu frame at ' + Math.round(window.vandrelFirstFrameMs) + ' ms');
    }
    window.vandrelPresents = VW.presents;
  },

  web_load_sound__deps: ['$VW'],
  web_load_sound: function(path, buffers) {
    var url = UTF8ToString(path).replace(/\\/g, '/');
    var sound = {url: url, music: /\.ogg$/i.test(url), buffers: Math.max(buffers, 1), next: 0,
                 sources: [], buffer: null};
    VW.sounds.push(sound);
    // Effects are small and decoded now; music streams when it is first played.
    if (!sound.music) VW.loadEffect(sound);
    return VW.sounds.length - 1;
  },

  web_play_sound__deps: ['$VW'],
  web_play_sound: function(handle) {
    var sound = VW.sounds[handle];
    if (!sound) return;
    if (sound.music) {
      VW.playMusic(handle);
      return;
    }
    if (!sound.buffer || document.hidden) return;  // still decoding, or not loadable: silent, as in the window
    var audio = VW.audio;
    var slot = sound.next;
    sound.next = (sound.next + 1) % sound.buffers;
    if (sound.sources[slot]) {
      try { sound.sources[slot].stop(); } catch (e) {}
    }
    var source = audio.createBufferSource();
    source.buffer = sound.buffer;
    source.connect(VW.effectsGain);
    source.start();
    sound.sources[slot] = source;
  },

  web_stop_sound__deps: ['$VW'],
  web_stop_sound: function(handle) {
    var sound = VW.sounds[handle];
    if (!sound) return;
    if (sound.music) {
      if (VW.currentMusic === handle) {
        VW.music.pause();
        VW.currentMusic = -1;
        VW.musicBlocked = false;
        VW.musicHidden = false;
      }
      return;
    }
    sound.sources.forEach(function(source) {
      try { source.stop(); } catch (e) {}
    });
    sound.sources = [];
  },

  web_silence__deps: ['$VW', 'web_stop_sound'],
  web_silence: function() {
    for (var handle = 0; handle < VW.sounds.length; ++handle) _web_stop_sound(handle);
    if (VW.music) VW.music.pause();
    VW.currentMusic = -1;
    VW.musicBlocked = false;
    VW.musicHidden = false;
  },

  web_wait_start__deps: ['$VW', '$Asyncify'],
  web_wait_start: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (VW.replayWaiting) {
        setTimeout(wakeUp, 0);
        return;
      }
      VW.startWaiters.push(wakeUp);
      // A pad button pressed from now on starts the game again; one held already does not.
      var before = VW.pads().map(VW.padBits);
      VW.padTimer = setInterval(function() {
        var pads = VW.pads();
        for (var i = 0; i < pads.length; ++i) {
          if (VW.padBits(pads[i]) & ~(before[i] || 0)) {
            VW.unlockSound();
            VW.wakeStart(0);
            return;
          }
        }
        before = pads.map(VW.padBits);
      }, VW.PAD_POLL_MS);
    });
  },

  web_forget_keys__deps: ['$VW'],
  web_forget_keys: function() {
    for (var i = 0; i < 256; ++i) VW.stale[i] = VW.held[i];
    VW.pressed.fill(0);
    VW.keyPresses = [];
  },

  web_take_key_press__deps: ['$VW'],
  web_take_key_press: function() {
    return VW.keyPresses.length ? VW.keyPresses.shift() : 0;
  },

  web_set_volumes__deps: ['$VW'],
  web_set_volumes: function(music, effects) {
    VW.musicLevel = music / 100;
    VW.effectsLevel = effects / 100;
    VW.applyLevels();
  },

  // Asked from the settings screen right after a key press, which lets the page go fullscreen.
  web_set_fullscreen__deps: ['$VW'],
  web_set_fullscreen: function(on) {
    var area = VW.fullscreenArea();
    if (on && !document.fullscreenElement && area.requestFullscreen) {
      area.requestFullscreen().catch(function(error) {
        console.warn('vandrel: the browser kept the page out of fullscreen (' + error.message + ')');
      });
    } else if (!on && document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    }
  },

  web_fullscreen: function() {
    return document.fullscreenElement ? 1 : 0;
  },

  web_refresh_rate__deps: ['$VW'],
  web_refresh_rate: function() {
    return VW.refreshHz;
  },

  web_replay_waiting__deps: ['$VW'],
  web_replay_waiting: function() {
    return VW.replayWaiting ? 1 : 0;
  },

  web_take_replay__deps: ['$VW'],
  web_take_replay: function(path, size) {
    if (!VW.replayWaiting) return 0;
    VW.replayWaiting = false;
    stringToUTF8(VW.REPLAY_PATH, path, size);
    return 1;
  },

  web_replay_shown__deps: ['$VW'],
  web_replay_shown: function(refused, checked, score) {
    var name = VW.replayName;
    // The runner names the file by the path it was written to; the player knows it by its name.
    var why = String(Module['lastError'] || 'it is not a replay').replace(/^vandrel: /, '')
        .split(VW.REPLAY_PATH + ': ').join('');
    VW.say(refused ? name + ' is not shown: ' + why
                   : name + ' watched: score ' + score + (checked ? '' : ', out of step with this game'));
    window.vandrelReplayShown = {name: name, refused: !!refused, checked: !!checked, score: score};
  },

  web_mount_storage__deps: ['$VW', '$VO', '$Asyncify', '$FS', '$IDBFS'],
  web_mount_storage: function(dirPointer) {
    var dir = UTF8ToString(dirPointer);
    VW.dataDir = dir;
    var notKept = function(why) {
      VW.storageKept = false;
      VW.say('This browser keeps nothing for this page (' + why + '): records, settings and runs ' +
             'last until it is closed', 'storage');
    };
    return Asyncify.handleSleep(function(wakeUp) {
      var flushing = false;
      var again = false;
      window.vandrelFlushes = 0;
      // True while a save is still on its way to the storage (a test waits on it before a reload).
      window.vandrelFlushPending = function() { return flushing || again; };
      var flush = function() {
        if (flushing) {
          again = true;
          return;
        }
        flushing = true;
        FS.syncfs(false, function(error) {
          flushing = false;
          if (error && VW.storageKept) notKept('cannot keep the records in its storage: ' + error);
          if (!error) window.vandrelFlushes++;
          if (again) {
            again = false;
            flush();
          }
        });
      };
      try {
        FS.mkdirTree(dir);
      } catch (error) {
      }
      // The page's list of kept runs follows every run kept (written whole, then renamed).
      var keep = FS.rename;
      FS.rename = function(from, to) {
        keep(from, to);
        if (to.indexOf(dir + '/replays/') !== 0) return;
        setTimeout(VW.listRuns, 0);
        setTimeout(function() { VO.offer(to); }, 0);
      };
      // Some private modes and storage policies take indexedDB away entirely: the game plays on
      // with its files in memory.
      var database = null;
      try {
        database = window.indexedDB;
      } catch (error) {
      }
      if (!database) {
        notKept('no indexedDB');
        VO.start();
        wakeUp();
        return;
      }
      try {
        FS.mount(IDBFS, {}, dir);
      } catch (error) {
        notKept(String(error));
        VO.start();
        wakeUp();
        return;
      }
      FS.syncfs(true, function(error) {
        if (error) {
          // Without the stored files nothing must be flushed over them; play on from memory.
          try { FS.unmount(dir); FS.mkdirTree(dir); } catch (e) {}
          notKept('cannot read its storage: ' + error);
          VO.start();
          wakeUp();
          return;
        }
        // A save is a file written in full and renamed over the old one: flush after either.
        // Hooked only now, as reading the storage in writes files too.
        var rename = FS.rename;
        FS.rename = function(from, to) {
          rename(from, to);
          if (to.indexOf(dir) === 0) flush();
        };
        var close = FS.close;
        FS.close = function(stream) {
          var written = (stream.flags & 3) !== 0;
          close(stream);
          if (written && stream.path && stream.path.indexOf(dir) === 0) flush();
        };
        VO.start();
        wakeUp();
      });
    });
  },
});
