"""The page's Content-Security-Policy: strict, and nothing blocked while
the page works."""
import pytest
from selenium.webdriver.common.by import By


# The page carries a strict policy: scripts and styles only from the site's
# own files (and WebAssembly compiled), no plugins, <base> set. Under it
# nothing is blocked while the page starts, computes, shows and closes its
# error box and fetches a face's further part. An inline script and an
# inline style put in by hand are blocked and reported: the watch sees what
# the policy blocks.
def test_nothing_blocked(open_browser, server):
    browser = open_browser('pt-BR')
    if not browser.can_watch_policy():
        pytest.skip("the watch is set up through Chromium's DevTools protocol")
    driver = browser.driver
    browser.watch_policy()
    driver.get(server.url)
    browser.wait_ready()
    policy = driver.execute_script(
        'return document.querySelector(\'meta[http-equiv="Content-Security-Policy"]\')'
        '?.content ?? ""')
    directives = {d.split()[0]: d.split()[1:] for d in policy.split(';') if d.strip()}
    for name in ('script-src', 'style-src'):
        assert directives[name][0] == "'self'", name
        for loose in ("'unsafe-inline'", "'unsafe-eval'", '*', 'data:', 'http:'):
            assert loose not in directives[name], name
    assert directives['object-src'] == ["'none'"]
    assert 'base-uri' in directives

    driver.find_element(By.ID, 'Button1').click()
    browser.wait(lambda d: d.find_element(By.ID, 'Edit5').get_property('value') ==
                 '70,77 kgf', 'the result')
    driver.execute_script(
        'document.getElementById("Edit1").value = "\u00f1";'
        'document.getElementById("Button1").click();')
    browser.wait(lambda d: d.execute_script(
        'return document.getElementById("ErrorBox").open &&'
        ' document.fonts.status === "loaded"'), 'the error box in its face')
    driver.find_element(By.CSS_SELECTOR, '#ErrorBox button').click()
    browser.wait(lambda d: not d.execute_script(
        'return document.getElementById("ErrorBox").open'), 'the box closed')
    browser.wait(lambda d: d.execute_script(
        'return navigator.serviceWorker.controller !== null'), 'the service worker')
    assert browser.policy_violations() == []

    for directive, put_in in (
            ('script-src-elem', 'const s = document.createElement("script");'
             ' s.textContent = "window.freijoInline = true"; document.body.append(s);'),
            ('style-src-elem', 'const s = document.createElement("style");'
             ' s.textContent = "#Form1 { display: none; }"; document.head.append(s);')):
        driver.execute_script(put_in)
        seen = browser.wait(lambda d: d.execute_script(
            'return window.freijoViolations.length ? window.freijoViolations : null'),
            'the violation reported')
        assert [v[0] for v in seen] == [directive]
        driver.execute_script('window.freijoViolations.length = 0')
    assert driver.execute_script('return window.freijoInline ?? null') is None
    assert driver.find_element(By.ID, 'Form1').is_displayed()
