// Sends the page's runs to the score server that serves the page (same origin, nothing else, with
// a token for this origin alone), as the game does from the desktop: with "ONLINE SCORES" on, a
// run kept in replays/ that beats the player's best sent to this server for its stage is queued
// in outbox/ (a copy and a state file, in the game's own format, so the replay browser shows
// QUEUED, SENT, LISTED #RANK or REFUSED) and sent with fetch; a reload takes up whatever the outbox
// still holds.
// Every answer is outside input: read as JSON by the browser, each field checked, any text shown
// cut short and reduced to printable characters.
var LibraryOnline = {
  $VO__deps: ['$FS', '$VW'],
  $VO: {
    REPLAY_TYPE: 'application/x-vandrel-replay',
    FIRST_RETRY_MS: 1000,
    LAST_RETRY_MS: 60000,
    VERDICT_POLL_MS: 300,
    // Runs sent larger than this the server refuses anyway (its --max-body).
    MAX_RUN_BYTES: 4 << 20,
    MAX_SHOWN: 60,
    TOKEN_BYTES: 32,
    busy: false,
    retryMs: 0,
    timer: null,
    // 'unknown' until the page's own site answers /api/daily: 'yes' a score server, 'no' not one.
    server: 'unknown',

    folder: function(name) { return VW.dataDir + '/' + name; },
    read: function(path) {
      try { return FS.readFile(path, {encoding: 'utf8'}); } catch (error) { return null; }
    },
    // Written whole through a temporary file, as the game writes its own.
    write: function(path, text) {
      FS.writeFile(path + '.tmp', text);
      FS.rename(path + '.tmp', path);
    },
    shown: function(text) {
      return String(text).replace(/[^\x20-\x7e]/g, '?').slice(0, VO.MAX_SHOWN);
    },
    // The settings the page reads: the switch and the name, as settings.ini says them.
    settings: function() {
      var found = {online: false, name: ''};
      (VO.read(VO.folder('settings.ini')) || '').split('\n').forEach(function(line) {
        var at = line.indexOf('=');
        if (at < 0 || line.trim()[0] === '#') return;
        var key = line.slice(0, at).trim(), value = line.slice(at + 1).trim();
        if (key === 'online_scores') found.online = ['yes', 'on', 'true', '1'].indexOf(value) >= 0;
        if (key === 'player_name' && /^[A-Za-z0-9_.-]{1,24}$/.test(value)) found.name = value;
      });
      return found;
    },
    // The page's keys, as the game's: a secret made on first use from the browser's random source
    // and never sent; this origin's token, HMAC-SHA256 of the origin under the secret; and the token
    // pages before sent as it was, which only this origin (the page's storage is its own) ever heard.
    hex: function(bytes) {
      return Array.prototype.map.call(bytes, function(b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
    },
    kept: function(name) {
      var kept = (VO.read(VO.folder(name)) || '').trim();
      return /^[0-9a-f]{64}$/.test(kept) ? kept : '';
    },
    secret: function() {
      var kept = VO.kept('online_secret');
      if (kept) return kept;
      var bytes = new Uint8Array(VO.TOKEN_BYTES);
      crypto.getRandomValues(bytes);
      var made = VO.hex(bytes);
      VO.write(VO.folder('online_secret'), made + '\n');
      return made;
    },
    oldToken: function() { return VO.kept('online_token'); },
    // Resolves with this origin's token (crypto.subtle is there wherever the page may send: https
    // or the machine's own address).
    token: function() {
      var encoder = new TextEncoder();
      var secret = encoder.encode(VO.secret());
      return crypto.subtle.importKey('raw', secret, {name: 'HMAC', hash: 'SHA-256'}, false, ['sign'])
          .then(function(key) { return crypto.subtle.sign('HMAC', key, encoder.encode(location.origin)); })
          .then(function(mac) { return VO.hex(new Uint8Array(mac)); });
    },
    // The page has no login name: a name of its own from its first token, until settings.ini names one.
    playerName: function(token) { return VO.settings().name || 'web-' + (VO.oldToken() || token).slice(0, 8); },
    sameName: function(a, b) { return String(a).toLowerCase() === String(b).toLowerCase(); },

    // A replay's header lines: "# key value" up to its start snapshot.
    header: function(text) {
      var fields = {};
      var lines = text.split('\n');
      fields.format = (/^# vandrel replay (\d+) /.exec(lines[0]) || [])[1];
      for (var i = 1; i < lines.length && lines[i].indexOf('# start') !== 0; ++i) {
        var m = /^# (\w+) (.*)$/.exec(lines[i]);
        if (m) fields[m[1]] = m[2];
      }
      return fields;
    },
    readState: function(name) {
      var text = VO.read(VO.folder('outbox/' + name + '.state'));
      if (text === null) return null;
      var entry = {name: name};
      text.split('\n').forEach(function(line) {
        var at = line.indexOf(' ');
        if (at > 0) entry[line.slice(0, at)] = line.slice(at + 1);
      });
      return entry.state ? entry : null;
    },
    writeState: function(entry) {
      VO.write(VO.folder('outbox/' + entry.name + '.state'), 'state ' + entry.state + '\nserver ' + entry.server +
               '\nstage ' + entry.stage + '\nscore ' + entry.score + '\n' +
               (entry.player ? 'player ' + entry.player + '\n' : ''));
    },
    entries: function() {
      var names = [];
      try { names = FS.readdir(VO.folder('outbox')); } catch (error) {}
      return names.filter(function(n) { return /\.vreplay\.state$/.test(n); })
          .map(function(n) { return VO.readState(n.slice(0, -'.state'.length)); })
          .filter(function(entry) { return entry !== null; });
    },

    // A run the game has just kept: queued when it is one to send.
    offer: function(path) {
      if (VO.server !== 'yes' || !VO.settings().online) return;
      var name = path.slice(path.lastIndexOf('/') + 1);
      var text = VO.read(path);
      if (text === null || text.length > VO.MAX_RUN_BYTES) return;
      var run = VO.header(text);
      // Practice and runs older than the session format never leave the machine.
      if (run.format !== '4' || run.practice !== undefined || !/^\d+$/.test(run.stage || '') ||
          !/^\d+$/.test(run.score || '')) {
        return;
      }
      var stage = Number(run.stage), score = Number(run.score);
      var here = location.origin;
      var best = -1;
      VO.entries().forEach(function(entry) {
        if (entry.server === here && Number(entry.stage) === stage && entry.state.indexOf('REFUSED') !== 0) {
          best = Math.max(best, Number(entry.score));
        }
      });
      if (score <= best) return;
      try { FS.mkdirTree(VO.folder('outbox')); } catch (error) {}
      VO.write(VO.folder('outbox/' + name), text);
      VO.writeState({name: name, state: 'QUEUED', server: here, stage: stage, score: score});
      VO.wake(0);
    },

    wake: function(ms) {
      clearTimeout(VO.timer);
      VO.timer = setTimeout(VO.work, ms);
    },
    // Moves the first run still on its way one step; again soon while there are more.
    work: function() {
      if (VO.busy || VO.server !== 'yes') return;
      var entry = VO.entries().filter(function(e) {
        return e.server === location.origin && (e.state === 'QUEUED' || e.state.indexOf('SENT ') === 0);
      })[0];
      if (!entry) return;
      VO.busy = true;
      var step = entry.state === 'QUEUED' ? VO.send(entry) : VO.ask(entry, entry.state.slice(5));
      step.then(function(done) {
        VO.busy = false;
        VO.retryMs = 0;
        VO.wake(done ? 0 : VO.VERDICT_POLL_MS);
      }, function() {
        // Not reached, or a busy server: try again later, waiting longer each time.
        VO.busy = false;
        VO.retryMs = Math.min(VO.LAST_RETRY_MS, VO.retryMs ? 2 * VO.retryMs : VO.FIRST_RETRY_MS);
        VO.wake(VO.retryMs);
      });
    },
    decide: function(entry, state) {
      entry.state = state;
      VO.writeState(entry);
      try { FS.unlink(VO.folder('outbox/' + entry.name)); } catch (error) {}
      // What the replay browser shows, for the page's tests.
      window.vandrelOutbox = VO.entries();
    },
    refusal: function(answer, status) {
      var reason = answer && typeof answer.reason === 'string' ? answer.reason : 'the server answered ' + status;
      return 'REFUSED: ' + VO.shown(reason);
    },
    // The answer's JSON value; null when it is none, longer than the game reads (its
    // MAX_ANSWER_BYTES) or nested deeper than an answer (an object, a list in it, objects in that).
    MAX_ANSWER_BYTES: 1 << 20,
    MAX_ANSWER_DEPTH: 3,
    json: function(response) {
      return VO.text(response).then(function(text) {
        var value;
        try { value = JSON.parse(text); } catch (error) { return null; }
        return VO.flat(value, 0) ? value : null;
      }, function() { return null; });
    },
    // The body as text, read no further than the cap (rejects past it).
    text: function(response) {
      if (!response.body) return response.text();
      var reader = response.body.getReader(), parts = [], length = 0;
      var next = function() {
        return reader.read().then(function(chunk) {
          if (chunk.done) return new TextDecoder().decode(VO.joined(parts, length));
          length += chunk.value.length;
          if (length > VO.MAX_ANSWER_BYTES) {
            reader.cancel();
            throw new Error('an answer longer than ' + VO.MAX_ANSWER_BYTES + ' bytes');
          }
          parts.push(chunk.value);
          return next();
        });
      };
      return next();
    },
    joined: function(parts, length) {
      var bytes = new Uint8Array(length), at = 0;
      parts.forEach(function(part) { bytes.set(part, at); at += part.length; });
      return bytes;
    },
    // Walks no deeper than the limit, so no answer can take the stack.
    flat: function(value, depth) {
      if (value === null || typeof value !== 'object') return true;
      if (depth >= VO.MAX_ANSWER_DEPTH) return false;
      var keys = Object.keys(value);
      for (var i = 0; i < keys.length; i++) {
        if (!VO.flat(value[keys[i]], depth + 1)) return false;
      }
      return true;
    },
    // Resolves true once the run has an id or a verdict; rejects while the server cannot take it.
    send: function(entry) {
      var text = VO.read(VO.folder('outbox/' + entry.name));
      if (text === null) {
        VO.decide(entry, 'REFUSED: the copy to send is gone');
        return Promise.resolve(true);
      }
      return VO.token().then(function(token) {
        var name = VO.playerName(token), old = VO.oldToken();
        var headers = {'Content-Type': VO.REPLAY_TYPE, 'Vandrel-Player': name, 'Vandrel-Token': token};
        if (old) headers['Vandrel-Old-Token'] = old;
        return fetch('/api/runs', {method: 'POST', credentials: 'same-origin', body: text, headers: headers})
            .then(function(response) {
              return VO.json(response).then(function(answer) {
                if (response.status === 202 && answer && /^[0-9a-f]{16,64}$/.test(answer.id || '')) {
                  entry.state = 'SENT ' + answer.id;
                  entry.player = name;
                  VO.writeState(entry);
                  return true;
                }
                if (response.status >= 400 && response.status < 500 && response.status !== 429) {
                  VO.decide(entry, VO.refusal(answer, response.status));
                  return true;
                }
                throw new Error('the server answered ' + response.status);
              });
            });
      });
    },
    // Resolves true with a verdict, false while the server is still verifying.
    ask: function(entry, id) {
      return fetch('/api/runs/' + id, {credentials: 'same-origin'}).then(function(response) {
        return VO.json(response).then(function(run) {
          if (response.status === 404) {
            VO.decide(entry, 'REFUSED: the server no longer has this run');
            return true;
          }
          if (response.status !== 200 || !run) throw new Error('the server answered ' + response.status);
          if (run.status === 'pending') return false;
          if (run.status === 'rejected') {
            VO.decide(entry, VO.refusal(run, response.status));
            return true;
          }
          if (run.status !== 'verified' || !Number.isInteger(run.stage)) throw new Error('an answer that cannot be read');
          // Listed under another name: the run was someone else's first.
          if (entry.player && typeof run.player === 'string' && !VO.sameName(run.player, entry.player)) {
            VO.decide(entry, 'REFUSED: ' + VO.shown('this run was sent first by ' + run.player));
            return true;
          }
          return fetch('/api/tables/' + run.stage, {credentials: 'same-origin'}).then(VO.json).then(function(table) {
            var rank = 0;
            (table && Array.isArray(table.entries) ? table.entries : []).forEach(function(row) {
              if (row && row.run === id && Number.isInteger(row.rank) && row.rank > 0) rank = row.rank;
            });
            VO.decide(entry, rank > 0 ? 'LISTED #' + rank : 'LISTED');
            return true;
          }, function() {
            VO.decide(entry, 'LISTED');
            return true;
          });
        });
      });
    },

    // Once the stored files are in: asks whether this site is a score server, then takes up the
    // outbox. A site that is not one is never sent anything.
    start: function() {
      if (!window.crypto || !crypto.subtle) {
        console.log('vandrel: this page is not served over https: its runs are not sent');
        VO.server = 'no';
        return;
      }
      fetch('/api/daily', {credentials: 'same-origin'}).then(VO.json).then(function(daily) {
        VO.server = daily && typeof daily.date === 'string' ? 'yes' : 'no';
        if (VO.server === 'yes') VO.wake(0);
      }, function() {
        VO.server = 'no';
      });
    },
  },
};
mergeInto(LibraryManager.library, LibraryOnline);
