// The page's side of the browser backend: canvas, keys, gamepads, waits, WebAudio and storage.
// Linked into the page's program with --js-library; platform/web_js.h declares each function.
mergeInto(LibraryManager.library, {
  $VW: {
    opened: false,
    canvas: null,
    context: null,
    image: null,
    shownRect: '',
    scanOf: null,      // KeyboardEvent.code -> scan code
    prevent: null,     // scan codes whose browser action is suppressed
    held: null,        // 256 bytes each, made when the page opens
    pressed: null,
    stale: null,       // held across a restart: left out until released
    keyWaiters: [],
    visibleWaiters: [],
    channel: null,
    audio: null,
    sounds: [],
    music: null,       // the one <audio> element every track streams through
    currentMusic: -1,
    musicBlocked: false,
    presents: 0,
    audioReady: null,  // resolved after the first frame
    startAudio: null,

    releaseAll: function() {
      VW.held.fill(0);
      VW.pressed.fill(0);
    },
    // Made just after the first frame is shown: making one can take a second on a fresh browser
    // profile, and browsers keep it suspended until the first key anyway.
    audioContext: function() {
      if (!VW.audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return null;
        VW.audio = new Context();
      }
      return VW.audio;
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
        if (audio) audio.createMediaElementSource(VW.music).connect(audio.destination);
      }
      var sound = VW.sounds[handle];
      VW.currentMusic = handle;
      if (VW.music.getAttribute('src') !== sound.url) VW.music.src = sound.url;
      VW.music.currentTime = 0;
      VW.startMusic();
    },
    startMusic: function() {
      VW.music.play().then(function() {
        VW.musicBlocked = false;
      }, function() {
        // Before the first key the browser refuses to start sound; the key starts it.
        VW.musicBlocked = true;
      });
    },
    onKey: function(event, down) {
      var scan = VW.scanOf.get(event.code) || 0;
      if (scan && VW.prevent[scan] && !event.ctrlKey && !event.metaKey && !event.altKey) {
        event.preventDefault();
      }
      if (down) {
        if (VW.audio && VW.audio.state === 'suspended') VW.audio.resume();
        if (VW.musicBlocked && VW.currentMusic >= 0) VW.startMusic();
        if (event.repeat) return;
        var waiters = VW.keyWaiters;
        VW.keyWaiters = [];
        if (waiters.length) {
          for (var i = 0; i < 256; ++i) VW.stale[i] = VW.held[i];
          if (scan) VW.stale[scan] = 1;
        }
        if (scan) {
          VW.held[scan] = 1;
          if (!VW.stale[scan]) VW.pressed[scan] = 1;
        }
        waiters.forEach(function(wake) { wake(); });
      } else if (scan) {
        VW.held[scan] = 0;
        VW.stale[scan] = 0;
      }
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
    VW.context = VW.canvas.getContext('2d', {alpha: false});
    VW.image = VW.context.createImageData(800, 600);
    VW.channel = new MessageChannel();
    window.addEventListener('keydown', function(event) { VW.onKey(event, true); });
    window.addEventListener('keyup', function(event) { VW.onKey(event, false); });
    window.addEventListener('blur', VW.releaseAll);
    document.addEventListener('visibilitychange', function() {
      if (document.hidden) {
        VW.releaseAll();
        return;
      }
      var waiters = VW.visibleWaiters;
      VW.visibleWaiters = [];
      waiters.forEach(function(wake) { wake(); });
    });
    VW.audioReady = new Promise(function(resolve) { VW.startAudio = resolve; });
  },

  web_now: function() {
    return performance.now();
  },

  // The frame wait. Waits of 4 ms and more are timers, which keep to the millisecond; shorter
  // ones are a message to ourselves, one turn of the event loop, because browsers stretch chained
  // short timers to 4 ms and the 17 ms frame would end late (about 50 passes a second, not 59).
  web_wait__deps: ['$VW', '$Asyncify'],
  web_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (ms >= 4) {
        setTimeout(wakeUp, ms);
      } else {
        VW.channel.port1.onmessage = function() { wakeUp(); };
        VW.channel.port2.postMessage(0);
      }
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

  web_read_pads: function(out, max) {
    if (!navigator.getGamepads) return 0;
    var pads = navigator.getGamepads();
    var count = 0;
    for (var i = 0; i < pads.length && count < max; ++i) {
      var pad = pads[i];
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      var bits = 0;
      for (var b = 0; b < pad.buttons.length && b < 32; ++b) {
        if (pad.buttons[b].pressed) bits |= 1 << b;
      }
      var base = (out >> 2) + count * 3;
      HEAP32[base] = bits;
      HEAP32[base + 1] = Math.round((pad.axes[0] || 0) * 32767);
      HEAP32[base + 2] = Math.round((pad.axes[1] || 0) * 32767);
      ++count;
    }
    return count;
  },

  web_page_size: function(width, height) {
    var ratio = window.devicePixelRatio || 1;
    HEAP32[width >> 2] = Math.floor(window.innerWidth * ratio);
    HEAP32[height >> 2] = Math.floor(window.innerHeight * ratio);
  },

  web_present__deps: ['$VW'],
  web_present: function(rgba, x, y, width, height) {
    VW.image.data.set(HEAPU8.subarray(rgba, rgba + 800 * 600 * 4));
    VW.context.putImageData(VW.image, 0, 0);
    var rect = x + ',' + y + ',' + width + ',' + height;
    if (rect !== VW.shownRect) {
      // The canvas keeps 800 x 600 pixels; the page scales it with sharp pixels into the
      // letterbox, given in device pixels and placed in CSS pixels.
      var ratio = window.devicePixelRatio || 1;
      var style = VW.canvas.style;
      style.left = x / ratio + 'px';
      style.top = y / ratio + 'px';
      style.width = width / ratio + 'px';
      style.height = height / ratio + 'px';
      VW.shownRect = rect;
    }
    // The game shows "Now Loading..." first, then the menu: its first frame is the second.
    if (++VW.presents === 2) {
      setTimeout(function() {
        VW.audioContext();
        VW.startAudio();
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
    if (!sound.buffer) return;  // still decoding, or not loadable: silent, as in the window
    var audio = VW.audio;
    var slot = sound.next;
    sound.next = (sound.next + 1) % sound.buffers;
    if (sound.sources[slot]) {
      try { sound.sources[slot].stop(); } catch (e) {}
    }
    var source = audio.createBufferSource();
    source.buffer = sound.buffer;
    source.connect(audio.destination);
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
      }
      return;
    }
    sound.sources.forEach(function(source) {
      try { source.stop(); } catch (e) {}
    });
    sound.sources = [];
  },

  web_wait_key__deps: ['$VW', '$Asyncify'],
  web_wait_key: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      VW.keyWaiters.push(wakeUp);
    });
  },

  web_mount_storage__deps: ['$Asyncify', '$FS', '$IDBFS'],
  web_mount_storage: function(dirPointer) {
    var dir = UTF8ToString(dirPointer);
    return Asyncify.handleSleep(function(wakeUp) {
      var flushing = false;
      var again = false;
      var warned = false;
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
          if (error && !warned) {
            warned = true;
            console.warn('vandrel: cannot keep the records in this browser\'s storage (' + error +
                         '); playing on, they last until the page closes');
          }
          if (!error) window.vandrelFlushes++;
          if (again) {
            again = false;
            flush();
          }
        });
      };
      try {
        FS.mkdirTree(dir);
        FS.mount(IDBFS, {}, dir);
      } catch (error) {
        console.warn('vandrel: no browser storage (' + error + '); records last until the page closes');
        wakeUp();
        return;
      }
      FS.syncfs(true, function(error) {
        if (error) console.warn('vandrel: cannot read the browser\'s storage (' + error + '); starting afresh');
        // A save is a file written in full and renamed over the old one: flush after either.
        // Hooked only now, as reading the storage in writes files too.
        var rename = FS.rename;
        FS.rename = function(from, to) {
          rename(from, to);
          flush();
        };
        var close = FS.close;
        FS.close = function(stream) {
          var written = (stream.flags & 3) !== 0;
          close(stream);
          if (written) flush();
        };
        wakeUp();
      });
    });
  },
});
