"""The page's sound, in headless Chromium: after the first touch it plays, in stereo at the audio
context's rate, and what it plays in a run is neither silence nor clipped.

Run from web/browser-test.py (run(browser, url, check)); measures the output of the page's audio
processor (SDL's) as the browser takes it.
"""

# Wraps the page's audio processor: after SDL has filled each buffer, its level is added up.
METER = """(() => {
  const sdl = window.Module && Module.SDL2;
  const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
  if (!node) return false;
  if (window.__soundMeter) return true;
  const m = window.__soundMeter = {frames: 0, sum: [0, 0], peak: 0, channels: 0};
  const fill = node.onaudioprocess;
  node.onaudioprocess = (e) => {
    fill(e);
    const out = e.outputBuffer;
    m.channels = out.numberOfChannels;
    for (let c = 0; c < Math.min(2, out.numberOfChannels); c++) {
      const d = out.getChannelData(c);
      for (let i = 0; i < d.length; i++) { m.sum[c] += d[i] * d[i]; m.peak = Math.max(m.peak, Math.abs(d[i])); }
    }
    m.frames += out.length;
  };
  return true;
})()"""

READ = """(() => {
  const m = window.__soundMeter, ctx = Module.SDL2 && Module.SDL2.audioContext;
  return m && {state: ctx.state, rate: ctx.sampleRate, channels: m.channels, frames: m.frames, peak: m.peak,
               rms: m.sum.map(s => Math.sqrt(s / Math.max(1, m.frames)))};
})()"""


def run(b, url, check, tap_button):
    b.goto(url + "?seed=3&fresh=1&ads=off&track=flat")
    menu = b.wait_for(lambda s: s["scene"] == "start", 40)
    metered = bool(menu) and b.eval(METER)
    check("the page opens its sound", bool(metered), f"state {b.state()}")
    if not metered:
        return
    tap_button(b, "PlayButton")  # a touch: the browser lets the page's sound start
    b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0, 10)
    b.pump(3)
    m = b.eval(READ) or {}
    check("the sound runs after the first touch, in stereo", m.get("state") == "running" and m.get("channels") == 2
          and m.get("frames", 0) > m.get("rate", 48000), str(m))
    rms = m.get("rms", [0, 0])
    check("a run's music and effects are heard, on both sides", min(rms) > 0.005, str(m))
    check("and none of it clips", 0 < m.get("peak", 0) < 0.99, str(m))
