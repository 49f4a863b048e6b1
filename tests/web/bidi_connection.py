"""Selenium's W3C WebDriver commands carried out over WebDriver BiDi, for a
browser that speaks only BiDi (Debian's firefox-esr comes without
geckodriver): a RemoteConnection that selenium's Remote driver sends its
commands to, and that answers each one in this process over the browser's
BiDi WebSocket. The tests then drive Firefox through the same selenium calls
as the other engines.

    connection = BidiConnection('ws://127.0.0.1:PORT', width, height, 'normal')
    driver = webdriver.Remote(command_executor=connection, options=...)

It carries the commands the browser tests use: navigation, the title,
scripts (sync and async, elements passed both ways), finding elements by
CSS selector, XPath or tag, clicks, text, properties, the active element,
key and pointer actions, and an element's accessible name and role. Any
other command answers 'unknown command' with its name, so a test that needs
one fails saying which.
"""
import json
import os
import sys
import threading

import websocket
from selenium.webdriver.remote.command import Command
from selenium.webdriver.remote.remote_connection import RemoteConnection

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from waiting import until  # noqa: E402

ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

# Roles an element's computed role is looked for among: BiDi has no command
# that tells an element's role, but it finds the nodes that have a role.
ROLES = ('alert', 'alertdialog', 'button', 'checkbox', 'combobox', 'dialog', 'document',
         'form', 'generic', 'group', 'heading', 'img', 'link', 'list', 'listitem', 'main',
         'none', 'paragraph', 'region', 'spinbutton', 'status', 'textbox')


class BidiError(Exception):
    """A W3C error code and its message."""

    def __init__(self, code, message):
        super().__init__('%s: %s' % (code, message))
        self.code = code
        self.message = message


def _local_value(value):
    """A JSON value from selenium as a BiDi LocalValue."""
    if value is None:
        return {'type': 'null'}
    if isinstance(value, bool):
        return {'type': 'boolean', 'value': value}
    if isinstance(value, (int, float)):
        return {'type': 'number', 'value': value}
    if isinstance(value, str):
        return {'type': 'string', 'value': value}
    if isinstance(value, (list, tuple)):
        return {'type': 'array', 'value': [_local_value(v) for v in value]}
    if isinstance(value, dict):
        if ELEMENT in value:
            return {'sharedId': value[ELEMENT]}
        return {'type': 'object', 'value': [[k, _local_value(v)] for k, v in value.items()]}
    raise BidiError('invalid argument', 'cannot pass %r to a script' % (value,))


def _json_value(remote):
    """A BiDi RemoteValue as what WebDriver classic returns for it."""
    kind = remote['type']
    value = remote.get('value')
    if kind in ('undefined', 'null'):
        return None
    if kind == 'number':
        return {'NaN': float('nan'), '-0': -0.0, 'Infinity': float('inf'),
                '-Infinity': float('-inf')}.get(value, value) if isinstance(value, str) else value
    if kind in ('string', 'boolean'):
        return value
    if kind == 'bigint':
        return int(value)
    if kind == 'node':
        return {ELEMENT: remote['sharedId']}
    if kind in ('array', 'set', 'nodelist', 'htmlcollection'):
        return [_json_value(v) for v in value or []]
    if kind in ('object', 'map'):
        return {(k if isinstance(k, str) else str(_json_value(k))): _json_value(v)
                for k, v in value or []}
    return None


class BidiConnection(RemoteConnection):
    """One BiDi session on one browser, its first tab: what selenium's
    Remote driver talks to in place of a WebDriver server."""

    def __init__(self, url, width, height, page_load):
        # The base class only keeps an address this connection never uses.
        super().__init__('http://127.0.0.1:9', keep_alive=False)
        self.socket = websocket.create_connection(url, suppress_origin=True)
        self.lock = threading.Lock()
        self.next_id = 0
        self.context = None
        self.viewport = {'width': width, 'height': height}
        self.wait = 'none' if page_load == 'none' else 'complete'
        self.script_timeout = 30.0
        self.handlers = {
            Command.NEW_SESSION: self._new_session,
            Command.QUIT: self._quit,
            Command.GET: lambda p: self._navigate(p['url']),
            Command.REFRESH: lambda p: self._send('browsingContext.reload', {
                'context': self.context, 'wait': self.wait}) and None,
            Command.GET_TITLE: lambda p: self._call('() => document.title'),
            Command.GET_CURRENT_URL: lambda p: self._call('() => location.href'),
            Command.SET_TIMEOUTS: self._set_timeouts,
            Command.W3C_EXECUTE_SCRIPT: lambda p: self._execute(p['script'], p['args'], False),
            Command.W3C_EXECUTE_SCRIPT_ASYNC: lambda p: self._execute(p['script'], p['args'],
                                                                      True),
            Command.FIND_ELEMENT: lambda p: self._find(None, p, True),
            Command.FIND_ELEMENTS: lambda p: self._find(None, p, False),
            Command.FIND_CHILD_ELEMENT: lambda p: self._find(p['id'], p, True),
            Command.FIND_CHILD_ELEMENTS: lambda p: self._find(p['id'], p, False),
            Command.W3C_GET_ACTIVE_ELEMENT: lambda p: self._call('() => document.activeElement'),
            Command.CLICK_ELEMENT: self._click,
            Command.GET_ELEMENT_TEXT: lambda p: self._on_element(p, '(e) => e.innerText'),
            Command.GET_ELEMENT_TAG_NAME: lambda p: self._on_element(p, '(e) => e.localName'),
            Command.GET_ELEMENT_PROPERTY: lambda p: self._on_element(
                p, '(e, name) => e[name]', p['name']),
            Command.GET_ELEMENT_RECT: lambda p: self._on_element(
                p, '(e) => { const r = e.getBoundingClientRect(); return {x: r.x + scrollX,'
                ' y: r.y + scrollY, width: r.width, height: r.height}; }'),
            Command.GET_ELEMENT_ARIA_LABEL: self._accessible_name,
            Command.GET_ELEMENT_ARIA_ROLE: self._role,
            Command.W3C_ACTIONS: self._actions,
            Command.W3C_CLEAR_ACTIONS: lambda p: self._send('input.releaseActions', {
                'context': self.context}) and None,
        }

    # The transport: one command at a time, answered in order; events are
    # not subscribed to, so every message is an answer.
    def _send(self, method, params, timeout=None):
        with self.lock:
            self.next_id += 1
            self.socket.settimeout(timeout)
            try:
                self.socket.send(json.dumps({'id': self.next_id, 'method': method,
                                             'params': params}))
                while True:
                    message = json.loads(self.socket.recv())
                    if message.get('id') == self.next_id:
                        break
            except websocket.WebSocketTimeoutException:
                # The answer may yet come: this socket can no longer tell it
                # from the next one's.
                self.socket.close()
                raise BidiError('script timeout', '%s took more than %g s' % (method, timeout))
            finally:
                if self.socket.connected:
                    self.socket.settimeout(None)
        if message.get('type') == 'error':
            raise BidiError(message['error'], message.get('message', ''))
        return message['result']

    def execute(self, command, params):
        handler = self.handlers.get(command)
        try:
            if handler is None:
                raise BidiError('unknown command', '%s is not carried over BiDi' % command)
            return {'value': handler(params)}
        except BidiError as error:
            return {'value': {'error': error.code, 'message': error.message}}

    def _new_session(self, params):
        self._send('session.new', {'capabilities': {}})
        first = self._send('browsingContext.getTree', {'maxDepth': 0})['contexts'][0]
        # The tab the browser opened at its start does not get the focus of
        # its window (no focus events, no text selected on Tab, no button
        # pressed by Enter); a tab opened in the foreground does, as a
        # user's does.
        self.context = self._send('browsingContext.create', {
            'type': 'tab', 'background': False})['context']
        self._send('browsingContext.close', {'context': first['context']})
        self.set_viewport(self.viewport['width'], self.viewport['height'])
        return {'sessionId': 'bidi', 'capabilities': {'browserName': 'firefox'}}

    def set_viewport(self, width, height):
        """The tab's inside made width×height CSS pixels, whatever the
        window's size (headless, it has no chrome). The size lands a while
        after Firefox has answered, on a loaded machine long enough for a
        page to be laid out and clicked at in the size before: it is
        waited for."""
        self.viewport = {'width': width, 'height': height}
        self._send('browsingContext.setViewport', {'context': self.context,
                                                   'viewport': self.viewport})
        until(lambda: self._call('() => [innerWidth, innerHeight]') == [width, height],
              'the tab to be %d×%d inside' % (width, height), 30)

    def _quit(self, params):
        try:
            self._send('session.end', {}, timeout=5)
        except (BidiError, OSError, websocket.WebSocketException):
            pass  # the browser is stopped next in any case
        self.socket.close()

    def _navigate(self, url):
        self._send('browsingContext.navigate', {'context': self.context, 'url': url,
                                                'wait': self.wait})

    def _set_timeouts(self, params):
        if params.get('script') is not None:
            self.script_timeout = params['script'] / 1000.0

    def _call(self, function, *args, timeout=None):
        """Calls a function in the page with JSON arguments; its value, a
        promise's awaited, as JSON."""
        result = self._send('script.callFunction', {
            'functionDeclaration': function, 'target': {'context': self.context},
            'arguments': [_local_value(a) for a in args], 'awaitPromise': True,
            'resultOwnership': 'none', 'userActivation': True}, timeout=timeout)
        if result['type'] == 'exception':
            details = result['exceptionDetails']
            raise BidiError('javascript error', details.get('text', 'an exception'))
        return _json_value(result['result'])

    def _execute(self, script, args, asynchronous):
        # As WebDriver classic runs a script: as a function's body, its
        # arguments in `arguments`; an async one gets a callback as its last.
        body = 'function() { %s\n}' % script
        if asynchronous:
            function = ('(...args) => new Promise((resolve, reject) => {'
                        ' try { (%s).apply(null, [...args, resolve]); }'
                        ' catch (e) { reject(e); } })' % body)
        else:
            function = '(...args) => (%s).apply(null, args)' % body
        return self._call(function, *args, timeout=self.script_timeout + 5)

    def _find(self, root, params, single):
        using, value = params['using'], params['value']
        if using == 'css selector':
            found = '[...(root ?? document).querySelectorAll(value)]'
        elif using == 'tag name':
            found = '[...(root ?? document).getElementsByTagName(value)]'
        elif using == 'xpath':
            found = ('(() => { const r = document.evaluate(value, root ?? document, null,'
                     ' XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);'
                     ' return Array.from({length: r.snapshotLength}, (_, i) => r.snapshotItem(i));'
                     ' })()')
        else:
            raise BidiError('invalid argument', 'finding by %s is not carried over BiDi' % using)
        elements = self._call('(root, value) => %s' % found,
                              None if root is None else {ELEMENT: root}, value)
        if not single:
            return elements
        if not elements:
            raise BidiError('no such element', 'no element for %s %r' % (using, value))
        return elements[0]

    def _on_element(self, params, function, *args):
        return self._call(function, {ELEMENT: params['id']}, *args)

    def _click(self, params):
        # As WebDriver classic clicks: the element scrolled into view, then
        # the mouse pressed and released at its centre.
        self._on_element(params, '(e) => e.scrollIntoView({block: "center", inline: "center"})')
        origin = {'type': 'element', 'element': {'sharedId': params['id']}}
        self._send('input.performActions', {'context': self.context, 'actions': [{
            'type': 'pointer', 'id': 'click', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerMove', 'x': 0, 'y': 0, 'origin': origin},
                        {'type': 'pointerDown', 'button': 0},
                        {'type': 'pointerUp', 'button': 0}]}]})
        self._send('input.releaseActions', {'context': self.context})

    def _located(self, element, value):
        nodes = self._send('browsingContext.locateNodes', {
            'context': self.context, 'locator': {'type': 'accessibility', 'value': value}})
        return any(n.get('sharedId') == element for n in nodes['nodes'])

    def _accessible_name(self, params):
        # BiDi finds the nodes that have a given accessible name but does not
        # tell an element's own. The element's name is therefore looked for
        # among the texts it can take its name from; one is returned only if
        # the browser's accessibility tree gives it that name, else ''.
        candidates = self._on_element(params, (
            '(e) => [e.getAttribute("aria-label"),'
            ' ...(e.getAttribute("aria-labelledby") ?? "").split(/\\s+/).map((id) =>'
            '   document.getElementById(id)?.textContent),'
            ' ...[...(e.labels ?? [])].map((l) => l.textContent),'
            ' e.getAttribute("alt"), e.getAttribute("title"), e.textContent,'
            ' e.getAttribute("placeholder")]'
            '.filter((t) => t).flatMap((t) => [t, t.trim(), t.replace(/\\s+/g, " ").trim()])'))
        for name in dict.fromkeys(candidates):
            if name and self._located(params['id'], {'name': name}):
                return name
        return ''

    def _role(self, params):
        explicit = self._on_element(params, '(e) => e.getAttribute("role")')
        for role in dict.fromkeys(([explicit] if explicit else []) + list(ROLES)):
            if self._located(params['id'], {'role': role}):
                return role
        return ''

    def _actions(self, params):
        # WebDriver classic's action sources are BiDi's but for how an
        # element is named as an origin.
        def origin(action):
            o = action.get('origin')
            if isinstance(o, dict) and ELEMENT in o:
                action = {**action, 'origin': {'type': 'element',
                                               'element': {'sharedId': o[ELEMENT]}}}
            return action
        sources = [{**s, 'actions': [origin(a) for a in s['actions']]}
                   for s in params['actions']]
        self._send('input.performActions', {'context': self.context, 'actions': sources})
