"""A phone's network in front of the local site server: when each byte of
each answer reaches the browser, as over a slow mobile link to a static host
on the far side of the world's wires, for a first visit.

    link = PhoneLink()           # the slow 4G profile: 150 ms, 1.6 / 0.75 Mbit/s
    link.reset()                 # a new visit: no connection, no name looked up
    answer = link.request(head_bytes)   # as a request arrives
    answer.send(data)                   # its whole answer
    for when, chunk in answer.deliveries(): ...  # write chunk at `when`

The browser talks to the server over the loopback, where nothing takes any
time; the server holds each piece of an answer back until the moment the
modelled link would have delivered it (h2_site_server.py writes it then).
The model is that of one HTTP/2 connection over TLS to one origin, which is
how static hosts serve a site today:

- set-up: the first request of a visit waits for the host's name to be
  looked up (two round trips), the TCP handshake (one) and the TLS handshake
  (one: TLS 1.3, or 1.2 with False Start) before it goes out;
- each request then costs a round trip: its head goes up the uplink at the
  upload rate, one after the other (the first in full, later ones a quarter
  of it, what HPACK leaves of them), and takes half a round trip to reach
  the server, whose answer starts back at once;
- the answers share the one connection: the server takes their bytes in
  turn, a segment's worth from each answer under way (no answer's priority
  over another's), and sends them by TCP's rules: at most a congestion
  window of segments unacknowledged, starting at 10 segments of 1460 bytes
  and growing by one for each acknowledgement (slow start: it doubles each
  round trip) up to the link's bandwidth-delay product, so the link is kept
  full once the window is open; each segment takes its size over the
  download rate on the link, then half a round trip to arrive, and is
  acknowledged half a round trip after that. No loss, no server time.

Times are the process's time.monotonic(). The simulation runs in a thread
of its own, event by event at the events' own times, so a late wake-up of
the thread shifts nothing: it only has to come within half a round trip.
"""
import heapq
import itertools
import queue
import threading
import time

SEGMENT = 1460
INITIAL_WINDOW = 10
# The part of a request's head that HTTP/2 still sends once the connection's
# header table holds the first request's fields (about three quarters of
# request headers' bytes are compressed away in a browser's visits).
LATER_HEAD = 0.25


class PhoneLink:
    """Lighthouse's mobile profile by default ("slow 4G": 150 ms round trip,
    1.6 Mbit/s down, 750 kbit/s up, its megabit taken as 1024 x 1024 bits as
    Lighthouse takes it); `lookup_trips` round trips for the name."""

    def __init__(self, rtt=0.150, down=1.6 * 1024 * 1024, up=750 * 1024, lookup_trips=2):
        self.rtt, self.down, self.up, self.lookup_trips = rtt, down / 8, up / 8, lookup_trips
        # The window that keeps the link full: a round trip's worth of bytes.
        self.max_window = max(INITIAL_WINDOW, -(-int(self.down * rtt) // SEGMENT))
        self.cond = threading.Condition()
        self.order = itertools.count()
        self.visit = None
        self.closed = False
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def set_up_time(self):
        """Seconds before a visit's first request can go out: the name's
        look-up, TCP's handshake and TLS's."""
        return (self.lookup_trips + 2) * self.rtt

    def reset(self):
        """A new visit, as from a phone that has never reached the host: no
        connection, the name not looked up; what is still under way for the
        last visit is cut off."""
        with self.cond:
            if self.visit is not None:
                for answer in self.visit.answers:
                    answer.out.put(None)
            self.visit = _Visit()
            self.cond.notify()

    def request(self, head_bytes):
        """A request that has just reached the server (its head head_bytes
        long): its answer, to send() and deliver."""
        now = time.monotonic()
        with self.cond:
            visit = self.visit
            if visit is None:
                raise RuntimeError('PhoneLink.reset() before the first visit')
            if visit.ready is None:
                visit.ready = now + self.set_up_time()
            else:
                # HPACK: what a later request repeats of the first one's
                # header fields goes as table references.
                head_bytes *= LATER_HEAD
            visit.up_free = max(visit.up_free, now, visit.ready) + head_bytes / self.up
            answer = _Answer(self, visit, visit.up_free + self.rtt / 2)
            visit.answers.append(answer)
            return answer

    def close(self):
        with self.cond:
            self.closed = True
            self.cond.notify()
        self.thread.join(5)

    def _schedule(self, visit, when, kind, item=None):
        heapq.heappush(visit.events, (when, next(self.order), kind, item))
        self.cond.notify()

    def _run(self):
        with self.cond:
            while not self.closed:
                visit = self.visit
                now = time.monotonic()
                if visit is not None:
                    while visit.events and visit.events[0][0] <= now:
                        when, _, kind, item = heapq.heappop(visit.events)
                        if kind == 'ack':
                            visit.in_flight -= 1
                            visit.window = min(visit.window + 1, self.max_window)
                        elif kind == 'start':
                            visit.sending.append(item)
                        self._send(visit, when)
                wait = None
                if visit is not None and visit.events:
                    wait = max(0.0, visit.events[0][0] - time.monotonic())
                self.cond.wait(wait)

    def _send(self, visit, when):
        """Sends what the window allows at `when`: segments filled from the
        answers under way in turn."""
        while visit.in_flight < visit.window and visit.sending:
            room, pieces = SEGMENT, []
            while room and visit.sending:
                answer = visit.sending.pop(0)
                piece = answer.data[answer.sent:answer.sent + room]
                answer.sent += len(piece)
                room -= len(piece)
                pieces.append((answer, piece))
                if answer.sent < len(answer.data):
                    visit.sending.append(answer)
            size = SEGMENT - room
            visit.link_free = max(visit.link_free, when) + size / self.down
            arrival = visit.link_free + self.rtt / 2
            for answer, piece in pieces:
                answer.out.put((arrival, piece))
                if answer.sent == len(answer.data):
                    answer.out.put(None)
            visit.in_flight += 1
            self._schedule(visit, arrival + self.rtt / 2, 'ack')


class _Visit:
    def __init__(self):
        self.ready = None       # when the connection is set up
        self.up_free = 0.0      # when the uplink is next free
        self.link_free = 0.0    # when the downlink is next free
        self.window = INITIAL_WINDOW
        self.in_flight = 0
        self.sending = []       # answers with bytes still to send, in turn
        self.events = []        # (when, order, 'ack' | 'start', answer)
        self.answers = []


class _Answer:
    """One answer on the link: send() hands it its bytes, deliveries() gives
    them back in pieces, each with the moment it reaches the browser."""

    def __init__(self, link, visit, starts):
        self.link, self.visit, self.starts = link, visit, starts
        self.data, self.sent = b'', 0
        self.out = queue.Queue()

    def send(self, data):
        """The whole answer, headers and body, as the server would send it,
        sent from the moment its request reaches the server."""
        with self.link.cond:
            if self.link.visit is not self.visit:
                self.out.put(None)
                return
            self.data = bytes(data)
            if not self.data:
                self.out.put(None)
                return
            self.link._schedule(self.visit, self.starts, 'start', self)

    def deliveries(self, wait=60):
        """(when, piece) for each piece, in order, as the simulation sends
        it; ends when the answer is whole or its visit is over (reset)."""
        while True:
            item = self.out.get(timeout=wait)
            if item is None:
                return
            yield item
