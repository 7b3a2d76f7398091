"""Drives the browser build in headless Chromium over the DevTools protocol, for the web tests.

Serves build/web on a free localhost port, starts chromium-headless-shell on the software
rasteriser with a phone's viewport and touch, and offers what the tests need: evaluate script,
wait for a condition, tap and drag with real touch events, read the game's trace and fields
(the page's ds_web_* exports), and take screenshots as decoded pixels.
"""
import base64
import functools
import http.server
import json
import os
import re
import shutil
import signal
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib

import websocket  # Debian's python3-websocket

CHROMIUM = shutil.which("chromium-headless-shell") or "/usr/bin/chromium-headless-shell"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Site:
    """build/web on http://127.0.0.1:<free port>/ while the object lives."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        socketserver.ThreadingTCPServer.allow_reuse_address = True
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with its own profile (so IndexedDB starts empty, and persists
    across reloads of this browser)."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="dunestrike-web-")
        self.process = subprocess.Popen(
            [CHROMIUM, "--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
             "--remote-debugging-port=0", f"--user-data-dir={self.profile}", "--no-first-run",
             "--autoplay-policy=user-gesture-required", "--disable-background-timer-throttling",
             "--disable-renderer-backgrounding", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            start_new_session=True)  # its own group: close() ends every process it started
        deadline = time.time() + 30
        self.port = None
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            found = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if found:
                self.port = int(found.group(1))
                break
        if self.port is None:
            self.close()
            raise RuntimeError("chromium-headless-shell did not start its DevTools endpoint")
        # Keep reading stderr so the browser never blocks on a full pipe.
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()

    def pages(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as reply:
            return [t for t in json.load(reply) if t["type"] == "page"]

    def new_page(self):
        with urllib.request.urlopen(urllib.request.Request(
                f"http://127.0.0.1:{self.port}/json/new?about:blank", method="PUT")) as reply:
            return Page(json.load(reply)["webSocketDebuggerUrl"])

    def close_page(self, page):
        """Closes the tab as a player would (its pagehide runs, its lock goes)."""
        page.close()
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/close/{page.target_id}"):
            pass

    def first_page(self):
        return Page(self.pages()[0]["webSocketDebuggerUrl"])

    def close(self):
        # Asked first, then the whole group ended: helpers (zygotes, the GPU process) may outlive
        # a main process that exits, and must not keep rendering on a test machine.
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, ws_url):
        self.target_id = ws_url.rstrip("/").split("/")[-1]
        self.ws = websocket.create_connection(ws_url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")
        self.call("Page.enable")

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("method") == "Runtime.consoleAPICalled":
                args = message["params"]["args"]
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif message.get("method") == "Runtime.exceptionThrown":
                details = message["params"]["exceptionDetails"]
                self.console.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def phone(self, width=390, height=844, scale=3):
        """A phone's screen: CSS size, device pixel ratio, touch on."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=True, screenOrientation={"type": "portraitPrimary" if height >= width else "landscapePrimary",
                                                  "angle": 0 if height >= width else 90})
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def open(self, url):
        self.console.clear()
        self.call("Page.navigate", url=url)

    def wait(self, expression, timeout=60, what=None):
        """Polls `expression` until it is truthy; returns its value."""
        deadline = time.time() + timeout
        while True:
            value = self.evaluate(f"(function() {{ try {{ return ({expression}); }} catch (e) {{ return null; }} }})()")
            if value:
                return value
            if time.time() > deadline:
                failure = self.evaluate("typeof Module !== 'undefined' && Module.dsFailure || ''")
                raise AssertionError(f"timed out waiting for {what or expression}"
                                     f"{'; page says ' + failure if failure else ''}\nconsole:\n" + "\n".join(self.console[-30:]))
            time.sleep(0.1)

    # --- the game's exports -------------------------------------------------------------------
    def state(self):
        return json.loads(self.evaluate("Module._ds_web_state ? UTF8ToString(Module._ds_web_state()) : '{}'") or "{}")

    def probe(self, path):
        return self.evaluate(f"Module.ccall('ds_web_probe', 'string', ['string'], [{json.dumps(path)}])")

    def trace(self):
        return self.evaluate("UTF8ToString(Module._ds_web_trace())")

    def command(self, text):
        reply = self.evaluate(f"Module.ccall('ds_web_command', 'string', ['string'], [{json.dumps(text)}])")
        if reply != "ok":
            raise AssertionError(f"{text}: {reply}")

    def poll_ui(self):
        """Folds the trace written since the last poll into scenes, buttons and presses."""
        if not hasattr(self, "buttons"):
            self.buttons, self.scenes, self.pressed, self._listing = {}, [], [], None
        text = self.evaluate("typeof Module !== 'undefined' && Module._ds_web_trace ? UTF8ToString(Module._ds_web_trace()) : ''") or ""
        for line in text.splitlines():
            words = line.split(" ")
            if words[:2] == ["ui", "buttons"]:
                self._listing = {}
            elif words[:2] == ["ui", "button"] and self._listing is not None:
                x, y, w, h = (int(v) for v in words[2:6])
                self._listing[" ".join(words[6:])] = (x, y, w, h)
            elif words[:2] == ["ui", "end"] and self._listing is not None:
                self.buttons, self._listing = self._listing, None
            elif words[:2] == ["ui", "pressed"]:
                self.pressed.append(" ".join(words[2:]))
            elif words[0] == "scene":
                self.scenes.append(" ".join(words[1:]))
                self.buttons = {}

    def wait_for(self, check, what, timeout=60):
        deadline = time.time() + timeout
        while True:
            self.poll_ui()
            value = check()
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError(f"timed out waiting for {what}; scenes {self.scenes}, buttons {sorted(self.buttons)}"
                                     "\nconsole:\n" + "\n".join(self.console[-30:]))
            time.sleep(0.1)

    def wait_scene(self, name, timeout=60):
        self.wait_for(lambda: name in self.scenes, f"scene {name}", timeout)

    def wait_button(self, name, timeout=60):
        return self.wait_for(lambda: self.buttons.get(name), f"button {name}", timeout)

    def tap_button(self, name, timeout=60, pressed=True):
        """Taps where a finger would: the centre the game reports for the control. A push
        button must report its press (fields, toggles and sliders report none)."""
        x, y, w, h = self.wait_button(name, timeout)
        before = self.pressed.count(name)
        self.tap(x + w / 2, y + h / 2)
        if pressed:
            self.wait_for(lambda: self.pressed.count(name) > before, f"{name} pressed", 20)

    def wait_first_frame(self, timeout=60):
        return self.wait("Module.dsFirstFrameMs !== undefined && (Module.dsFirstFrameMs - Module.dsLoadStartMs)",
                         timeout, "the first frame")

    # --- touches ------------------------------------------------------------------------------
    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, (x, y) in points])

    def tap(self, x, y, hold=0.08):
        self.touch("touchStart", [(0, (x, y))])
        time.sleep(hold)
        self.touch("touchEnd", [])

    # --- pictures -----------------------------------------------------------------------------
    def screenshot(self, path=None):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return decode_png(data)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


class Picture:
    def __init__(self, width, height, channels, rows):
        self.width, self.height, self.channels, self.rows = width, height, channels, rows

    def pixel(self, x, y):
        row = self.rows[y]
        i = x * self.channels
        return tuple(row[i:i + 3])

    def region_stats(self, x0, y0, x1, y1, step=4):
        """Distinct colours (quantised) and mean brightness over a box of pixels."""
        colours, total, count = set(), 0, 0
        for y in range(max(0, y0), min(self.height, y1), step):
            for x in range(max(0, x0), min(self.width, x1), step):
                r, g, b = self.pixel(x, y)
                colours.add((r >> 4, g >> 4, b >> 4))
                total += r + g + b
                count += 1
        return len(colours), (total / (3 * count) if count else 0.0)


def decode_png(data):
    """8-bit RGB or RGBA, not interlaced: what Chromium's screenshots are."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG layout"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return Picture(width, height, channels, rows)
