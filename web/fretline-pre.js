// The page's side of the game, run inside the game's module (the game calls
// the Module.fretline* functions; web/index.html calls the game's exported
// fretline_* functions through window.fretline).
//
// - The data folder, /data, lives in the browser's storage (IndexedDB): it
//   is read in before the game starts and copied back after every change
//   the game reports (fretlinePersist), one copy at a time.
// - Audio starts on the first touch, click or key (browsers allow no
//   sooner): an AudioContext at 44.1 kHz where the browser allows it, and
//   the worklet of fretline-audio.js reading the game's ring.
// - The browser's back button is the game's back key: the page keeps one
//   history entry of its own to catch it.
// - Links open in a new tab; a recording goes to the share sheet where the
//   browser has one for files, else it downloads.

// The game's threads run this file too: they have no page.
if (typeof window === 'object' && typeof importScripts !== 'function') (function () {
    var DATA_DIR = '/data';

    if (!Module['arguments']) Module['arguments'] = ['--data-dir', DATA_DIR];

    Module['preRun'] = (Module['preRun'] || []).concat([function () {
        FS.mkdir(DATA_DIR);
        FS.mount(IDBFS, {}, DATA_DIR);
        addRunDependency('fretline-data');
        FS.syncfs(true, function (error) {
            if (error) {
                console.error('fretline: the saved data cannot be read from the browser storage (' +
                              error + '); this visit starts afresh and may not be kept');
            }
            removeRunDependency('fretline-data');
        });
    }]);

    var persisting = false;
    var persistAgain = false;
    var persistWaiters = [];

    Module.fretlinePersist = function () {
        if (persisting) {
            persistAgain = true;
            return;
        }
        persisting = true;
        FS.syncfs(false, function (error) {
            persisting = false;
            if (error) console.error('fretline: the data cannot be saved to the browser storage: ' + error);
            if (persistAgain) {
                persistAgain = false;
                Module.fretlinePersist();
                return;
            }
            persistWaiters.splice(0).forEach(function (resolve) { resolve(!error); });
        });
    };

    // Resolves once every change reported so far is in the browser's storage.
    Module.fretlineSynced = function () {
        if (!persisting) return Promise.resolve(true);
        return new Promise(function (resolve) { persistWaiters.push(resolve); });
    };

    Module.fretlineOpenUrl = function (url) {
        // With noopener the browser hands back no window even when it opened one.
        window.open(url, '_blank', 'noopener');
        return 1;
    };

    Module.fretlineShareFile = function (path, mime, text) {
        var bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            console.error('fretline: ' + path + ' cannot be read: ' + e);
            return 0;
        }
        var name = path.substring(path.lastIndexOf('/') + 1);
        var file = new File([bytes], name, { type: mime });
        var download = function () {
            var url = URL.createObjectURL(file);
            var link = document.createElement('a');
            link.href = url;
            link.download = name;
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        };
        if (navigator.canShare && navigator.canShare({ files: [file] })) {
            navigator.share({ files: [file], text: text }).catch(function (e) {
                // The player closing the sheet is no failure.
                if (e.name !== 'AbortError') download();
            });
        } else {
            download();
        }
        return 1;
    };

    Module.fretlineLeave = function () {
        leaving = true;
        if (audioContext) audioContext.close();
        var canvas = Module['canvas'];
        if (canvas) canvas.style.display = 'none';
        if (Module.onFretlineEnd) Module.onFretlineEnd();
        // Back past the page's own entry to where the player came from.
        history.go(-2);
    };

    // Audio, from the first gesture on.
    var audioContext = null;
    var audioStarting = false;
    var leaving = false;

    Module.fretlineAudioState = function () {
        return audioContext ? audioContext.state : 'none';
    };

    function startAudio() {
        if (leaving) return;
        if (audioContext) {
            if (audioContext.state === 'suspended' && !document.hidden) audioContext.resume();
            return;
        }
        if (audioStarting || !runtimeInitialized) return;
        var ring = Module['_fretline_audio_ring']();
        if (!ring) return;
        audioStarting = true;
        var context;
        try {
            context = new AudioContext({ latencyHint: 'interactive', sampleRate: 44100 });
        } catch (e) {
            // A browser that cannot run at the game's rate runs at its own.
            context = new AudioContext({ latencyHint: 'interactive' });
        }
        audioContext = context;
        context.resume();
        context.audioWorklet.addModule('fretline-audio.js').then(function () {
            var node = new AudioWorkletNode(context, 'fretline-output', {
                numberOfInputs: 0,
                numberOfOutputs: 1,
                outputChannelCount: [2],
                processorOptions: {
                    memory: wasmMemory.buffer,
                    ring: ring,
                    frames: Module['_fretline_audio_ring_frames']()
                }
            });
            node.connect(context.destination);
            Module['_fretline_audio_start'](context.sampleRate);
        }).catch(function (e) {
            console.error('fretline: the audio output cannot start (' + e + '); the game plays silently');
        });
    }

    ['touchend', 'pointerup', 'mousedown', 'keydown', 'click'].forEach(function (type) {
        window.addEventListener(type, startAudio, true);
    });

    document.addEventListener('visibilitychange', function () {
        if (!audioContext || leaving) return;
        if (document.hidden) audioContext.suspend();
        else audioContext.resume();
    });

    // The back button.
    history.pushState({ fretline: true }, '');
    window.addEventListener('popstate', function () {
        if (leaving) return;
        history.pushState({ fretline: true }, '');
        if (runtimeInitialized) Module['_fretline_back']();
    });
})();
