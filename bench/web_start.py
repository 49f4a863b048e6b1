#!/usr/bin/env python3
"""How soon the web edition is drawn on a phone, against a bare page holding
one label, one field and one button, by Lighthouse in the same run.

    bench/web_start.py SITE [RUNS]

Lighthouse (npm, the version bench/lighthouse/package-lock.json pins,
installed there with `npm ci` when missing) runs its default mobile audit:
simulated throttling (slow 4G: 150 ms round trip, 1.6 Mbit/s down, 750
kbit/s up; the processor 4x slower) and a phone's screen, on Debian's
chromium (CHROME_PATH, /usr/bin/chromium unless set). Both pages are served
by one local static server on 127.0.0.1, on a free port, which sends a
file's ready-compressed copy (FILE.br or FILE.gz, written by
tools/build-web.sh) where the browser accepts it, as a static host set up
as docs/web-edition.md says does. They are audited in turn, RUNS times each
(default 3), each audit in a new browser profile. Prints, for each page,
the medians (and ranges) of the first and the largest contentful paint
and of the bytes transferred, the four category scores (the lowest over
the runs), the
ratios of the page's paints and bytes to the bare page's, and the page's
audits that did not pass. Figures only: nothing here passes or fails.
Needs the package set web-bench of tools/packages.sh.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / 'tests' / 'web'))

from site_browser import SiteServer  # noqa: E402

LIGHTHOUSE = ROOT / 'bench' / 'lighthouse'
CLI = LIGHTHOUSE / 'node_modules' / 'lighthouse' / 'cli' / 'index.js'

BARE = ('<!DOCTYPE html><html lang="pt-BR"><head><meta charset="utf-8">'
        '<meta name="viewport" content="width=device-width, initial-scale=1">'
        '<meta name="description" content="Uma página mínima.">'
        '<title>bare</title></head><body><label for="f">Distância entre apoios em cm</label>'
        '<input id="f" type="text" value="63,00"><button type="button">Calcular a Carga</button>'
        '</body></html>')

CATEGORIES = ('performance', 'accessibility', 'best-practices', 'seo')
METRICS = (('first contentful paint (ms)', 'first-contentful-paint'),
           ('largest contentful paint (ms)', 'largest-contentful-paint'),
           ('bytes transferred', 'total-byte-weight'))


def install():
    installed = LIGHTHOUSE / 'node_modules' / '.package-lock.json'
    if not CLI.exists() or (LIGHTHOUSE / 'package-lock.json').stat().st_mtime > \
            installed.stat().st_mtime:
        subprocess.run(['npm', 'ci', '--prefix', str(LIGHTHOUSE), '--no-audit', '--no-fund',
                        '--ignore-scripts', '--loglevel=error'], check=True)


def audit(url, folder):
    """Lighthouse's report on `url`, as a dict."""
    report = Path(folder) / 'report.json'
    flags = '--headless=new' + (' --no-sandbox' if os.geteuid() == 0 else '')
    env = dict(os.environ, CHROME_PATH=os.environ.get('CHROME_PATH', '/usr/bin/chromium'))
    subprocess.run(['node', str(CLI), url, '--quiet', '--output=json',
                    '--output-path=' + str(report), '--chrome-flags=' + flags],
                   check=True, env=env, timeout=300)
    return json.loads(report.read_text(encoding='utf-8'))


def main():
    if not 2 <= len(sys.argv) <= 3:
        print(__doc__, file=sys.stderr)
        return 2
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    install()
    reports = {'page': [], 'bare': []}
    with SiteServer(site, {'/bare.html': BARE}, precompressed=True) as server, \
            tempfile.TemporaryDirectory() as folder:
        for _ in range(runs):
            for kind, url in (('bare', server.url + 'bare.html'), ('page', server.url)):
                reports[kind].append(audit(url, folder))
    last = reports['page'][-1]
    print('Lighthouse %s, mobile, simulated throttling; %s; %d audits of each page'
          % (last['lighthouseVersion'], last['environment']['hostUserAgent'], runs))
    print('%-30s %10s %10s %7s' % ('', 'page', 'bare', 'ratio'))
    for label, name in METRICS:
        values = {k: [r['audits'][name]['numericValue'] for r in reports[k]] for k in reports}
        page, bare = (statistics.median(values[k]) for k in ('page', 'bare'))
        print('%-30s %10.0f %10.0f %7.2f   (page %.0f to %.0f, bare %.0f to %.0f)'
              % (label, page, bare, page / bare, min(values['page']), max(values['page']),
                 min(values['bare']), max(values['bare'])))
    for name in CATEGORIES:
        page, bare = (min(r['categories'][name]['score'] for r in reports[k]) * 100
                      for k in ('page', 'bare'))
        print('%-30s %10.0f %10.0f' % (name + ' score', page, bare))
    failed = sorted({'%s (%s)' % (name, a['score']) for r in reports['page']
                     for name, a in r['audits'].items()
                     if a['scoreDisplayMode'] in ('binary', 'numeric', 'metricSavings')
                     and a['score'] is not None and a['score'] < 1})
    print('the page\'s audits not passed: ' + (', '.join(failed) or 'none'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
