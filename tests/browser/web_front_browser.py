#!/usr/bin/env python3
"""Browser test of the web front: the demo server started at a loopback port,
headless Chromium driven over WebDriver (chromedriver on loopback).

The test page in the test's web root calls the server through the generated
proxy (login, two calls in one session, an argument that needs encoding, a
failing call, an empty delta list, a stale session replaced); the invoker
page's own form calls TMarvane.GetDate. Screenshots of "/" and
"/ServerFunctionInvoker" are kept in the output folder and checked non-blank.
"""
import argparse
import base64
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if process.poll() is not None:
            raise RuntimeError("process ended before listening (exit %s)" % process.returncode)
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.2)
    raise RuntimeError("nothing listens on port %d" % port)


class WebDriver:
    def __init__(self, port):
        self.base = "http://127.0.0.1:%d" % port
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {
                "binary": shutil.which("chromium") or "/usr/bin/chromium",
                "args": ["--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--window-size=1200,900"]}}}}
        self.session = self.call("POST", "/session", caps)["sessionId"]

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError("WebDriver %s %s: %s" % (method, path, e.read()[:500]))

    def s(self, method, path, body=None):
        return self.call(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self.s("POST", "/url", {"url": url})

    def script(self, text, *args):
        return self.s("POST", "/execute/sync", {"script": text, "args": list(args)})

    def element(self, css):
        return self.s("POST", "/element", {"using": "css selector", "value": css})[ELEMENT]

    def type(self, css, text):
        self.s("POST", "/element/%s/value" % self.element(css), {"text": text})

    def click(self, css):
        self.s("POST", "/element/%s/click" % self.element(css), {})

    def wait(self, condition, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            value = self.script(condition)
            if value:
                return value
            time.sleep(0.2)
        raise RuntimeError("timed out waiting for: " + condition)

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.s("GET", "/screenshot")))

    def quit(self):
        try:
            self.call("DELETE", "/session/" + self.session)
        except Exception:
            pass


def distinct_pixel_bytes(path):
    """Distinct byte values in the PNG's decoded scanlines (a blank page has 2 or 3)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    return len(set(zlib.decompress(idat)))


failures = []


def expect(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    work = tempfile.mkdtemp(prefix="tarvos-browser-")
    server = driver = chromedriver = None
    try:
        shutil.copytree(os.path.join(args.source, "web", "root"), work, dirs_exist_ok=True)
        shutil.copy(os.path.join(args.source, "tests", "browser", "browser-check.html"), work)
        program = os.path.join(work, "tarvos")
        shutil.copy(args.program, program)
        subprocess.run([program, "--create-demo-db", os.path.join(work, "demo.db")], check=True,
                       stdout=subprocess.DEVNULL, cwd=work)
        port = free_port()
        with open(os.path.join(work, "config.ini"), "w") as f:
            f.write("[Server]\nDatabase=DEMO\nPort=%d\n[Databases]\nDEMO=demo.db\n" % port)
        server = subprocess.Popen([program, "--headless"], cwd=work,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wait_for_port(port, server)
        site = "http://127.0.0.1:%d" % port

        driver_port = free_port()
        chromedriver = subprocess.Popen(["chromedriver", "--port=%d" % driver_port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(driver_port, chromedriver)
        driver = WebDriver(driver_port)

        # The proxy, driven by the test page.
        driver.open(site + "/browser-check.html")
        driver.wait("return document.getElementById('done') !== null")
        out = json.loads(driver.script("return document.getElementById('outcome').textContent"))
        print(json.dumps(out, ensure_ascii=False, indent=1))
        expect(len(out.get("date1", "")) >= 10 and not out["date1"].startswith("ERROR"),
               "GetDate answers a date: %r" % out.get("date1"))
        expect(out.get("session1") and out.get("session1") == out.get("session2")
               and not out.get("date2", "").startswith("ERROR"),
               "the second GetDate runs in the same session")
        expect(out.get("empresa") == "(none)", "an argument with '/', blank and 'ç' arrives as one")
        expect(out.get("failure", "").startswith("ERROR 500 ORA-02289"),
               "a failing call carries status and message: %r" % out.get("failure"))
        shown = driver.script("return document.getElementById('failure').textContent")
        expect("ORA-02289" in shown, "the failure's message is shown on the page")
        expect(out.get("apply") == "(none)", "TAbate.ApplyChanges with an empty delta list")
        expect(not out.get("afterExpiry", "ERROR").startswith("ERROR")
               and out.get("session3") not in ("", "00000000000000000000000000000000",
                                               out.get("session1")),
               "a stale session is replaced by a new one and the call retried")

        # The home page and its form.
        driver.open(site + "/")
        driver.type("#user", "DEMO")
        driver.type("#password", "demo")
        driver.click("#call")
        answer = driver.wait("var a = document.getElementById('answer').textContent;"
                             "return a && a !== '...' ? a : null")
        expect("/" in answer and "Erro" not in answer, "home page call answers %r" % answer)
        home = os.path.join(args.out, "home.png")
        driver.screenshot(home)
        expect(distinct_pixel_bytes(home) > 8, "home page screenshot is not blank")

        # The method invoker's own form.
        driver.open(site + "/ServerFunctionInvoker")
        driver.wait("return document.getElementById('call-TMarvane-GetDate') !== null")
        driver.type("#user", "DEMO")
        driver.type("#password", "demo")
        driver.click("#call-TMarvane-GetDate")
        text = driver.wait("var a = document.getElementById('answer-TMarvane-GetDate').textContent;"
                           "return a && a !== '...' ? a : null")
        expect('"result"' in text, "invoker shows the JSON answer: %r" % text[:80])
        invoker = os.path.join(args.out, "invoker.png")
        driver.screenshot(invoker)
        expect(distinct_pixel_bytes(invoker) > 8, "invoker screenshot is not blank")
    finally:
        if driver:
            driver.quit()
        for process in (chromedriver, server):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
        if server and server.returncode not in (0, None, -signal.SIGTERM):
            failures.append("server ended with %s: %s" % (server.returncode,
                                                          server.stderr.read().decode()[-2000:]))
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
