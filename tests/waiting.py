"""The one bounded wait of the Python tests: a check that drives a real
window, server or browser never sleeps for a fixed time between an action
and the look at its effect; it polls for the state it needs, for a bounded
time, and a time-out says what was seen last.

    value = until(check, 'the window to show', 20)

check() returns the state's value once it holds, and while it does not
either NotYet('what it saw'), None or False. A time-out raises WaitTimeout
(an AssertionError, so a test reports it as a failure), with `report()`'s
text appended when one is given (where the program stands, say).
"""
import time


class NotYet(str):
    """What a polled check returns while its state does not hold: what it
    saw, for the time-out's message."""


class WaitTimeout(AssertionError):
    """A bounded wait ran out; `seen` is what the check saw last."""

    def __init__(self, message, seen):
        super().__init__(message)
        self.seen = seen


def pending(value):
    """Whether a check's answer means its state does not hold yet."""
    return isinstance(value, NotYet) or value is None or value is False


def until(check, what, limit, interval=0.02, ignore=(), report=None):
    """Polls check() every `interval` seconds until its answer is not
    pending, for at most `limit` seconds, and returns that answer. An
    exception of a type in `ignore` counts as not yet (an element not on
    the page yet, say). The check runs once more at the end of the time,
    so that a slow last poll still counts."""
    deadline = time.monotonic() + limit
    while True:
        last_try = time.monotonic() >= deadline
        try:
            seen = check()
        except ignore as error:
            seen = NotYet('%s: %s' % (type(error).__name__, error))
        if not pending(seen):
            return seen
        if last_try:
            break
        time.sleep(min(interval, max(0.0, deadline - time.monotonic())))
    saw = ' '.join(str(seen)[:400].split('\n')) if isinstance(seen, NotYet) else repr(seen)
    message = 'waited %g s for %s; last saw: %s' % (limit, what, saw or 'nothing')
    if report is not None:
        message += '\n' + report()
    raise WaitTimeout(message, seen)
