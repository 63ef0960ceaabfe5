// The page's audio output: plays what the game's render thread mixed ahead
// into the ring in the game's shared memory (see WebAudioDevice.h for the
// layout), one quantum at a time, and wakes the render thread after each.
// A quantum the ring cannot fill plays silence and is counted, so that the
// game grows its buffer.
class FretlineOutput extends AudioWorkletProcessor {
    constructor(options) {
        super();
        const { memory, ring, frames } = options.processorOptions;
        this.counters = new Int32Array(memory, ring, 4);
        this.samples = new Float32Array(memory, ring + 16, frames * 2);
        this.size = frames;
        this.playing = false;
    }

    process(inputs, outputs) {
        const out = outputs[0];
        const left = out[0];
        const right = out.length > 1 ? out[1] : null;
        const n = left.length;
        const written = Atomics.load(this.counters, 0) >>> 0;
        const read = Atomics.load(this.counters, 1) >>> 0;
        if (((written - read) >>> 0) < n) {
            left.fill(0);
            if (right) right.fill(0);
            // Short only once the game has started to play.
            if (this.playing) Atomics.add(this.counters, 2, 1);
            Atomics.notify(this.counters, 1);
            return true;
        }
        this.playing = true;
        for (let i = 0; i < n; i++) {
            const at = ((read + i) % this.size) * 2;
            left[i] = this.samples[at];
            if (right) right[i] = this.samples[at + 1];
        }
        Atomics.store(this.counters, 1, (read + n) | 0);
        Atomics.notify(this.counters, 1);
        return true;
    }
}

registerProcessor('fretline-output', FretlineOutput);
