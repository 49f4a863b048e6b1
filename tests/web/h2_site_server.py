"""The site served over HTTP/2 and TLS, as static hosts serve it, on
127.0.0.1, each answer paced by a modelled phone's link (phone_link.py):
for the start benchmark's phone rows.

    with H2SiteServer(site, extra_pages, link) as server:
        browser.driver.get(server.url)   # https://127.0.0.1:PORT/

Over HTTP/1 a browser opens at most six connections to a host and holds
every further request back until one is free, which no HTTP/2 host makes
it do; so the model is served as it stands for, one connection carrying
every request at once. The certificate is made for the run and signed by
nobody: the browser is told to take it (Chromium: the DevTools protocol's
Security.setIgnoreCertificateErrors).
"""
import asyncio
import datetime
import ipaddress
import ssl
import tempfile
import threading
import time
from pathlib import Path

import h2.config
import h2.connection
import h2.events
import h2.exceptions
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

from site_browser import content_type


def _certificate(folder):
    """A key and a self-signed certificate for 127.0.0.1, in folder."""
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, '127.0.0.1')])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName(
                [x509.IPAddress(ipaddress.ip_address('127.0.0.1'))]), critical=False)
            .sign(key, hashes.SHA256()))
    cert_path, key_path = Path(folder) / 'cert.pem', Path(folder) / 'key.pem'
    cert_path.write_bytes(cert.public_bytes(serialization.Encoding.PEM))
    key_path.write_bytes(key.private_bytes(serialization.Encoding.PEM,
                                           serialization.PrivateFormat.PKCS8,
                                           serialization.NoEncryption()))
    return cert_path, key_path


class H2SiteServer:
    """The site's files, and `extra_pages` (path: HTML text), over HTTP/2,
    each answer reaching the browser when `link` delivers it."""

    def __init__(self, site, extra_pages, link):
        self.site, self.link = Path(site).resolve(), link
        self.extra = {path: page.encode('utf-8') for path, page in extra_pages.items()}
        self.folder = tempfile.TemporaryDirectory(prefix='freijo-h2-')
        cert, key = _certificate(self.folder.name)
        self.tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        self.tls.load_cert_chain(cert, key)
        self.tls.set_alpn_protocols(['h2'])
        self.loop = asyncio.new_event_loop()
        self.server = self.loop.run_until_complete(asyncio.start_server(
            self._serve, '127.0.0.1', 0, ssl=self.tls))
        self.url = 'https://127.0.0.1:%d/' % self.server.sockets[0].getsockname()[1]
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        asyncio.run_coroutine_threadsafe(self._shut_down(), self.loop).result(5)
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)
        self.loop.close()
        self.folder.cleanup()

    async def _shut_down(self):
        # The connections still open closed too, before the loop goes.
        self.server.close()
        tasks = [t for t in asyncio.all_tasks() if t is not asyncio.current_task()]
        for task in tasks:
            task.cancel()
        await asyncio.gather(*tasks, return_exceptions=True)

    def _body(self, path):
        """(status, content type, bytes) for a request's path."""
        path = path.split('?', 1)[0]
        if path in self.extra:
            return 200, 'text/html; charset=utf-8', self.extra[path]
        file = (self.site / path.lstrip('/')).resolve()
        if file.is_dir():
            file = file / 'index.html'
        if self.site not in file.parents or not file.is_file():
            return 404, 'text/plain', b'not found\n'
        return 200, content_type(file.name), file.read_bytes()

    async def _serve(self, reader, writer):
        conn = h2.connection.H2Connection(h2.config.H2Configuration(
            client_side=False, header_encoding='utf-8'))
        conn.initiate_connection()
        writer.write(conn.data_to_send())
        try:
            while data := await reader.read(65536):
                for event in conn.receive_data(data):
                    if isinstance(event, h2.events.RequestReceived):
                        self._answer(conn, writer, event)
                writer.write(conn.data_to_send())
        except (ConnectionError, h2.exceptions.ProtocolError, ssl.SSLError):
            pass
        finally:
            writer.close()

    def _answer(self, conn, writer, event):
        headers = dict(event.headers)
        status, kind, body = self._body(headers.get(':path', '/'))
        head = [(':status', str(status)), ('content-type', kind),
                ('content-length', str(len(body))), ('cache-control', 'no-cache')]
        # What the request and the answer's head take on the wire: their
        # fields as text (the link counts a later request's at a part).
        asked = sum(len(n) + len(v) + 4 for n, v in event.headers)
        head_size = sum(len(n) + len(v) + 4 for n, v in head)
        answer = self.link.request(asked)
        answer.send(b'\0' * (head_size + len(body)))
        state = {'delivered': 0, 'sent': 0, 'headers': False}
        stream = event.stream_id

        def deliver(count):
            # The frames whose bytes have all arrived, written now.
            state['delivered'] += count
            try:
                if not state['headers']:
                    conn.send_headers(stream, head, end_stream=not body)
                    state['headers'] = True
                due = max(0, state['delivered'] - head_size)
                while state['sent'] < due:
                    size = min(due - state['sent'], conn.max_outbound_frame_size,
                               conn.local_flow_control_window(stream))
                    if size <= 0:
                        break
                    end = state['sent'] + size
                    conn.send_data(stream, body[state['sent']:end], end_stream=end == len(body))
                    state['sent'] = end
                writer.write(conn.data_to_send())
            except (h2.exceptions.StreamClosedError, h2.exceptions.ProtocolError):
                pass

        def pace():
            for when, piece in answer.deliveries():
                delay = when - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                try:
                    self.loop.call_soon_threadsafe(deliver, len(piece))
                except RuntimeError:
                    return  # the server has closed

        threading.Thread(target=pace, daemon=True).start()
