"""Numbers and texts through the page: the start, the exact model's cases
and refusals, a long paste, a language Intl refuses, and a press that comes
before the page's module or its number core."""
import random
import threading

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from check_conversions import random_text
from page import expected_for
from site_browser import SiteServer


# The start: the window's caption as the page's title, the first field
# focused with its text selected, the result empty; the start texts give
# 70,77 kgf with a comma and are refused with a full stop.
def test_start(page, layout, controls):
    assert page.driver.title == layout['properties']['Caption']
    assert page.driver.execute_script('return navigator.languages[0]') == page.language
    assert page.focused() == 'Edit1'
    assert page.selection() == [0, len('63,00')]
    for name in ('Edit1', 'Edit2', 'Edit3', 'Edit4', 'Edit5'):
        assert page.value(name) == controls[name]['properties']['Text'], name
    assert page.control('Button1').text == controls['Button1']['properties']['Caption']
    assert page.calculate() == expected_for(['63,00', '1,90', '1,90', '975,00'],
                                            page.separator)


# The exact model's cases through the page: start texts, reference
# strengths, zeros, signs, refusals, the edges of binary64 and random
# texts, typed with this language's separator or the other one.
def test_model_cases(page):
    rnd = random.Random(20261216)
    pool = ['63,00', '1,90', '975,00', '1120', '0', '-0', '-63', 'abc', '1E400',
            '1E300', '1E10', '1E-320', '1E-400', '2E-308', '', ' 1,5 ', 'ãé']
    cases = [['63,00', '1,90', '1,90', '1120'], ['63,00', '1,90', '1,90', '1400'],
             ['0', '1,90', '1,90', '975,00'], ['0', '0', '1,90', '975,00'],
             ['63,00', '0', '1,90', '975,00'], ['-63', '1,90', '1,90', '975,00'],
             ['abc', 'xyz', '1,90', '975,00'], ['1E400', '1,90', '1,90', '975,00'],
             ['63', '1E10', '1E10', '1E300'], ['1E-320', '1,90', '1,90', '975,00']]
    cases += [[rnd.choice(pool + [random_text(rnd)]) for _ in range(4)] for _ in range(30)]
    wrong = []
    for fields in cases:
        if page.separator != ',':
            fields = [f.replace(',', page.separator) if rnd.random() < 0.8 else f
                      for f in fields]
        page.set_fields(fields)
        got, wanted = page.calculate(), expected_for(fields, page.separator)
        if got != wanted:
            wrong.append('%r: %r, not %r' % (fields, got, wanted))
    assert wrong == []


# A long paste, of one megabyte and of ten: the refusal box quotes it
# whole, in the scrolling view, with OK focused, and the field keeps it;
# closing the box gives the focus back where it was, and the field its own
# selection as before (the box lets go of the page's selection while it is
# up). A short message after it is a plain paragraph again. How soon the
# box comes is bench/web_long_paste.py's to print.
def test_long_paste(page):
    # (characters before the letter, how the button is pressed, where the
    # focus is when the box has closed)
    cases = ((1 << 20, 'click', 'Button1'),
             (10 << 20, 'script', 'Edit1'))
    # WebKit keeps at most 524288 characters in a text field, and drops the
    # rest of a longer text.
    limit = 1 << 19 if page.engine == 'webkit' else None
    for size, press, focus_after in cases:
        kept = size + 1 if limit is None else min(size + 1, limit)
        page.reload()
        # Built in the page: ten megabytes need not cross WebDriver.
        page.driver.execute_script(
            'const e = document.getElementById("Edit1"); e.focus();'
            'e.value = "1".repeat(arguments[0]) + "x"; e.setSelectionRange(5, 9);', size)
        if press == 'click':
            page.control('Button1').click()
        else:
            page.driver.execute_script('document.getElementById("Button1").click()')
        page.wait_box(True)
        assert page.driver.execute_script(
            'const t = document.getElementById("ErrorText");'
            'const kept = ("1".repeat(arguments[0]) + "x").slice(0, arguments[1]);'
            'return [t.textContent === "\'" + kept + "\' is not a valid floating point'
            ' value.", t.className, document.getElementById("Edit1").value === kept,'
            ' document.activeElement.textContent]', size, kept) == [True, 'long', True, 'OK'], \
            (size, press)
        page.press(Keys.ESCAPE)
        page.wait_box(False)
        page.wait_until_reads(lambda: page.driver.execute_script(
            'const e = document.getElementById("Edit1");'
            'return [document.activeElement.id, e.selectionStart, e.selectionEnd,'
            ' e.value.length]'), [focus_after, 5, 9, kept],
            'the focus and the selection given back (%d characters, %s)' % (size, press))
    page.set_fields(['0', '1', '1', '6'])
    assert page.calculate() == ('error', 'Floating point division by zero.')
    assert page.control('ErrorText').get_attribute('class') == ''


# A browser whose language is "C": WebKitGTK names it so in the locale
# Debian sets where none is chosen (C.UTF-8), the others when told. Intl
# refuses the tag; the page reads and writes numbers with the full stop, and
# refuses the comma.
@pytest.mark.parametrize('fields', [['4.5', '1', '1', '6'], ['63,00', '1,90', '1,90', '975,00']],
                         ids=['full-stop', 'comma'])
def test_c_gives_the_full_stop(open_browser, server, fields):
    browser = open_browser('C')
    driver = browser.driver
    driver.get(server.url)
    browser.wait_ready()
    assert driver.execute_script('return navigator.languages[0]') == 'C'
    marker = '\u2063pending'
    driver.execute_script(
        'for (const [i, v] of arguments[0].entries())'
        ' document.getElementById("Edit" + (i + 1)).value = v;'
        'document.getElementById("Edit5").value = arguments[1];', fields, marker)
    driver.find_element(By.ID, 'Button1').click()
    outcome = browser.wait(lambda d: d.execute_script(
        'const box = document.getElementById("ErrorBox");'
        'if (box.open) return ["error", box.querySelector("#ErrorText").innerText];'
        'const v = document.getElementById("Edit5").value;'
        'return v === arguments[0] ? null : ["result", v];', marker),
        'a result or an error box')
    assert tuple(outcome) == expected_for(fields, '.')


# The button works from the moment it is on the page: pressed while the
# page's module or its number core is still on its way, the press is
# answered as soon as both have arrived, with no error box in between.
@pytest.mark.parametrize('held', ['/freijo.js', '/freijo-core.wasm'])
def test_press_before_the_module_or_the_core_arrives(open_browser, site, controls, held):
    sent = threading.Event()
    # The driver must not wait for the page's load, which waits for what is
    # held.
    with SiteServer(site, held={held: sent}) as server:
        browser = open_browser('pt-BR', page_load='none')
        driver = browser.driver
        watched = browser.can_watch_policy()
        if watched:
            browser.watch_policy()
        try:
            driver.get(server.url)
            browser.wait(lambda d: d.execute_script(
                'const b = document.getElementById("Button1");'
                'return b !== null && !b.disabled'), 'the button enabled')
            assert driver.execute_script(
                'return document.documentElement.dataset.ready ?? null') is None, \
                '%s arrived although it was held' % held
            driver.find_element(By.ID, 'Button1').click()
            assert driver.find_element(By.ID, 'Edit5').get_property('value') == \
                controls['Edit5']['properties']['Text']
        finally:
            sent.set()
        browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                     '70,77 kgf', 'the result once %s arrived' % held)
        assert not driver.execute_script('return document.getElementById("ErrorBox").open')
        if watched:
            assert browser.policy_violations() == []
