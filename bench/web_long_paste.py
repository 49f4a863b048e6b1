#!/usr/bin/env python3
"""How the web edition takes a long paste: a text of 1 MB and one of 10 MB,
ending in a letter, is put into the first field as a paste puts it (the
browser's own text insertion), and the button is pressed. Prints, for each
size, in headless Chromium:
  paste   from the insertion to the first frame drawn with the text in
          the field, and the longest task the page ran meanwhile;
  box     from the press to the first frame drawn with the refusal box up
          (the goal: at most 1 s for 1 MB, 5 s for 10 MB), and the longest
          task meanwhile (the goal for either: at most 1 s);
and whether the field kept the text and the box the whole message.

    bench/web_long_paste.py SITE [RUNS]

RUNS (default 3) visits per size; the medians are printed. Figures only:
nothing here passes or fails.
"""
import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))

from site_browser import Browser, SiteServer  # noqa: E402

SIZES = (1_000_000, 10_000_000)

# Long tasks are counted from here on; the press is timed to the first
# frame drawn after the box opened.
WATCH = ('window.freijoTasks = [];'
         'new PerformanceObserver((list) => { for (const e of list.getEntries())'
         ' window.freijoTasks.push(e.duration); }).observe({ type: "longtask" });')
# The first frame drawn from here on.
DRAWN = ('const done = arguments[arguments.length - 1];'
         'requestAnimationFrame(() => setTimeout(() => done(performance.now())));')
PRESS = ('const done = arguments[arguments.length - 1];'
         'const start = performance.now();'
         'document.getElementById("Button1").click();'
         'const box = document.getElementById("ErrorBox");'
         'const wait = () => box.open'
         '  ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)))'
         '  : setTimeout(wait, 10);'
         'wait();')


def one_visit(browser, url, text):
    driver = browser.driver
    driver.get(url)
    browser.wait_ready()
    driver.execute_script(WATCH)
    driver.execute_script('const e = document.getElementById("Edit1"); e.focus(); e.select();')
    start = driver.execute_script('return performance.now()')
    driver.execute_cdp_cmd('Input.insertText', {'text': text})
    pasted = driver.execute_async_script(DRAWN) - start
    in_paste = max(driver.execute_script('return window.freijoTasks.splice(0)') or [0])
    box = driver.execute_async_script(PRESS)
    in_press = max(driver.execute_script('return window.freijoTasks') or [0])
    kept, whole = driver.execute_script(
        'return [document.getElementById("Edit1").value === arguments[0],'
        ' document.getElementById("ErrorText").textContent === arguments[1]]',
        text, "'%s' is not a valid floating point value." % text)
    return pasted, in_paste, box, in_press, kept and whole


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 3
    with SiteServer(sys.argv[1]) as server, Browser('pt-BR') as browser:
        browser.driver.set_script_timeout(120)
        for size in SIZES:
            text = '1' * (size - 1) + 'x'
            results = [one_visit(browser, server.url, text) for _ in range(runs)]
            figures = [statistics.median(r[i] for r in results) for i in range(4)]
            print('%5.1f MB: paste %6.0f ms (longest task %6.0f ms), box %6.0f ms (longest task'
                  ' %6.0f ms), text kept and message whole: %s'
                  % (size / 1e6, *figures, all(r[4] for r in results)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
