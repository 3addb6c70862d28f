#!/usr/bin/env python3
"""Opens an HTML file in headless Chromium and says what a reader's browser makes of it.

Usage: browser_check.py CHROMIUM FILE.html OUT.pdf

Chromium is driven over its DevTools protocol on a pipe (file descriptors 3 and 4, messages
ended by a NUL byte): no port, nothing from the network. The page is loaded with scripts
watched, then laid out for printing at the width of a printed A4 landscape page and printed
to OUT.pdf with the page's own page size. One JSON object goes to standard output:

  loaded       the load event came
  errors       what the page's console and log said at the level of an error or a warning,
               and every exception thrown
  scripts      the scripts the page itself ran (parsed before the check's own evaluation)
  viewport     the width of the window, in CSS pixels
  scrollWidth  the width of the laid-out page, in CSS pixels
  widest       the right edge of the widest table
  pdf          the printed PDF's size in bytes
"""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

# A4 landscape less the page's margins of 15 mm at either side, in CSS pixels (96 per inch).
PRINT_WIDTH = round((297 - 30) / 25.4 * 96)
TIME_LIMIT = 120  # seconds: a browser that hangs fails the test instead of holding it


class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        os.set_inheritable(to_browser_r, True)
        os.set_inheritable(from_browser_w, True)
        args = [
            chromium,
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--remote-debugging-pipe",
            "--user-data-dir=" + profile,
            "--window-size=%d,800" % PRINT_WIDTH,
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        args.append("about:blank")

        def child_fds():
            # above 4 first, so that neither end is closed by the other's dup2
            high_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            high_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.process = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=child_fds,
            close_fds=True,
            pass_fds=(3, 4),  # as child_fds numbered them
        )
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.deadline = time.monotonic() + TIME_LIMIT

    def _read_message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("the browser did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read_message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(method + ": " + json.dumps(answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method):
        for e in self.events:
            if e.get("method") == method:
                return e
        while True:
            e = self._read_message()
            self.events.append(e)
            if e.get("method") == method:
                return e

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def check(chromium, html, pdf):
    profile = tempfile.mkdtemp(prefix="tessaron-browser-")
    browser = Browser(chromium, profile)
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.send(
            "Target.attachToTarget", {"targetId": target, "flatten": True}
        )["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Debugger"):
            browser.send(domain + ".enable", session=session)
        url = "file://" + os.path.abspath(html)
        browser.events.clear()
        browser.send("Page.navigate", {"url": url}, session=session)
        browser.wait_for("Page.loadEventFired")
        page_events = list(browser.events)

        errors = []
        scripts = []
        for e in page_events:
            method = e.get("method")
            params = e.get("params", {})
            if method == "Runtime.exceptionThrown":
                errors.append(params["exceptionDetails"].get("text", "exception"))
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning"):
                errors.append(json.dumps(params.get("args", [])))
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                errors.append(params["entry"].get("text", ""))
            elif method == "Debugger.scriptParsed":
                scripts.append(params.get("url", ""))

        browser.send("Emulation.setEmulatedMedia", {"media": "print"}, session=session)
        measured = browser.send(
            "Runtime.evaluate",
            {
                "expression": "JSON.stringify({viewport: window.innerWidth,"
                " scrollWidth: document.documentElement.scrollWidth,"
                " widest: Math.max(0, ...Array.from(document.querySelectorAll('table'),"
                " t => t.getBoundingClientRect().right))})",
                "returnByValue": True,
            },
            session=session,
        )
        result = json.loads(measured["result"]["value"])
        printed = browser.send(
            "Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True},
            session=session,
        )
        data = base64.b64decode(printed["data"])
        with open(pdf, "wb") as out:
            out.write(data)
        result.update(loaded=True, errors=errors, scripts=scripts, pdf=len(data))
        return result
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        print(json.dumps(check(*sys.argv[1:])))
    except (RuntimeError, OSError, KeyError, ValueError) as e:
        print("browser_check: " + str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
