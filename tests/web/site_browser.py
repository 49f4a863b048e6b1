"""The web edition served on this machine and opened in a browser driven
through selenium (browser_engines.py: Chromium, Firefox or WebKit): shared by
the browser tests, the start-time benchmark and the screenshot.

    with SiteServer(site) as server, Browser('pt-BR') as browser:
        browser.driver.get(server.url)
"""
import functools
import http.server
import mimetypes
import os
import sys
import threading
import time
from pathlib import Path

from selenium.common.exceptions import NoSuchElementException

import browser_engines
from waiting import until

# Every wait for a state of the page is bounded by this many seconds.
WAIT = float(os.environ.get('WEB_WAIT', '20'))
ENGINE = os.environ.get('WEB_ENGINE', 'chromium')


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json', '.mjs': 'text/javascript'}
    extra_pages = {}
    held = {}
    precompressed = False

    @classmethod
    def content_type(cls, name):
        return cls.extensions_map.get(Path(name).suffix) or mimetypes.guess_type(name)[0] \
            or 'application/octet-stream'

    def setup(self):
        super().setup()
        self.wfile = _CountingWriter(self.wfile, self)

    def do_GET(self):
        release = self.held.get(self.path)
        if release is not None:
            release.wait(WAIT)
        page = self.extra_pages.get(self.path)
        if page is None:
            if not (self.precompressed and self._send_compressed()):
                super().do_GET()
            return
        body = page.encode('utf-8')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _send_compressed(self):
        """Sends a file's ready-compressed copy beside it (FILE.br, then
        FILE.gz) if the browser accepts its encoding; False if none."""
        path = Path(self.translate_path(self.path))
        if path.is_dir():
            path = path / 'index.html'
        accepted = {e.split(';')[0].strip() for e in
                    self.headers.get('Accept-Encoding', '').split(',')}
        for encoding, suffix in (('br', '.br'), ('gzip', '.gz')):
            packed = path.with_name(path.name + suffix)
            if encoding in accepted and path.is_file() and packed.is_file():
                body = packed.read_bytes()
                self.send_response(200)
                self.send_header('Content-Type', self.content_type(path.name))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Vary', 'Accept-Encoding')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return True
        return False

    def log_message(self, *args):
        pass


class _CountingWriter:
    """The handler's output (one request's answer: the server speaks
    HTTP/1.0), each byte, headers and body, counted in the server's list of
    answers, in the order they began."""

    def __init__(self, out, handler):
        self.out, self.handler, self.entry = out, handler, None

    def write(self, data):
        server = self.handler.server
        with server.count_lock:
            if self.entry is None:
                self.entry = [getattr(self.handler, 'path', '?'), 0]
                server.sent.append(self.entry)
            self.entry[1] += len(data)
        return self.out.write(data)

    def __getattr__(self, name):
        return getattr(self.out, name)


class _QuietServer(http.server.ThreadingHTTPServer):
    def __init__(self, *args):
        self.count_lock = threading.Lock()
        self.sent = []
        super().__init__(*args)

    def handle_error(self, request, client_address):
        # A browser that closes, or drops a download it no longer needs, is
        # not a fault of the site.
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


class SiteServer:
    """A static server for the site on 127.0.0.1, on a free port, in a thread
    of this process; `extra_pages` maps a path to a page served as well, and
    `held` a path to a threading.Event: its answer waits until the event is
    set (at most WAIT seconds), as on a slow network. With `precompressed`
    it sends a file's ready-compressed copy where the browser accepts it, as
    a static host can. The bytes it sends, headers included, are counted for
    each answer (`sent`)."""

    def __init__(self, site, extra_pages=None, held=None, precompressed=False):
        handler = type('Handler', (_Handler,), {'extra_pages': dict(extra_pages or {}),
                                                'held': dict(held or {}),
                                                'precompressed': precompressed})
        self.httpd = _QuietServer(('127.0.0.1', 0), functools.partial(handler, directory=str(site)))
        self.httpd.daemon_threads = True
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        self.thread = None

    def sent(self, reset=False):
        """[(path, bytes sent)] for each answer since the start or the last
        reset, in the order they began."""
        with self.httpd.count_lock:
            sent = [tuple(entry) for entry in self.httpd.sent]
            if reset:
                self.httpd.sent.clear()
        return sent

    def __enter__(self):
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        return self

    def stop(self):
        """The server gone: the port no longer answers."""
        if self.thread is not None:
            self.httpd.shutdown()
            self.thread.join(WAIT)
            self.thread = None
        self.httpd.server_close()

    def __exit__(self, *exc):
        self.stop()


class Browser:
    """A browser in a fresh profile whose languages are `language` (None:
    none at all): the engine named, else WEB_ENGINE's (chromium, firefox or
    webkit; chromium if unset). With page_load 'none' the driver's commands
    do not wait for a page to load, for a look at a page still loading.
    With `touch`, a phone's coarse pointer where the engine allows, with
    `dark` a dark theme (browser_engines.start)."""

    def __init__(self, language, width=900, height=800, page_load='normal', engine=None,
                 touch=False, dark=False):
        self.engine = engine or ENGINE
        self.session = browser_engines.start(self.engine, language, width, height, page_load,
                                             WAIT, touch, dark)
        self.driver = self.session.driver

    def wait(self, condition, what):
        """Waits, at most WAIT seconds, until condition(driver) gives a
        value other than None or False (waiting.until); an element not on
        the page yet counts as not yet."""
        return until(lambda: condition(self.driver), what, WAIT, 0.05,
                     ignore=(NoSuchElementException,))

    def can_watch_policy(self):
        """Whether watch_policy works here: it needs Chromium's DevTools
        protocol."""
        return hasattr(self.driver, 'execute_cdp_cmd')

    def watch_policy(self):
        """From the next page on, keeps each Content-Security-Policy
        violation the page reports (policy_violations reads them). Set up
        through the DevTools protocol, which the page's policy does not
        cover."""
        self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': (
            'window.freijoViolations = [];'
            'document.addEventListener("securitypolicyviolation", (e) =>'
            ' window.freijoViolations.push([e.effectiveDirective, e.blockedURI,'
            ' e.sourceFile + ":" + e.lineNumber]));')})

    def policy_violations(self):
        """The violations the page reported, and the policy's errors in the
        browser's console."""
        seen = self.driver.execute_script('return window.freijoViolations ?? null')
        console = [entry['message'] for entry in self.driver.get_log('browser')
                   if 'Content Security Policy' in entry['message']
                   or 'Content-Security-Policy' in entry['message']]
        return (seen if seen is not None else ['the watch was not set up']) + console

    def wait_ready(self):
        """Waits for the number core: the button enabled. A page that shows
        an error instead (the core failed to load) fails at once."""
        state = self.wait(lambda d: d.execute_script(
            'if (document.documentElement.dataset.ready === "true") return "ready";'
            'const box = document.getElementById("ErrorBox");'
            'return box && box.open ? "error: " + box.textContent.trim() : null;'),
            'the page to be ready')
        if state != 'ready':
            raise AssertionError('the page did not get ready: %s' % state)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.session.close()


def content_type(name):
    """The type this server gives a file of that name."""
    return _Handler.content_type(name)


def first_visit(sent):
    """A first visit's answers (SiteServer.sent) split in two: the page's
    own, up to its service worker's script, and the worker's copy of the
    site for visits without a network, which it takes once it is installed,
    after."""
    paths = [path for path, _ in sent]
    end = paths.index('/sw.js') + 1 if '/sw.js' in paths else len(sent)
    return sent[:end], sent[end:]


def elapsed_ms(start):
    return (time.monotonic() - start) * 1000.0
