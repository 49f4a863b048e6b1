#!/usr/bin/env python3
"""Counts the tests of a CTest run from its JUnit report (ctest
--output-junit FILE) and prints one line: "N passed, N failed, N skipped".
Exits 1 if any failed or none ran.

    tools/ctest-summary.py REPORT.xml
"""
import sys
import xml.etree.ElementTree as ET


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    counts = {'passed': 0, 'failed': 0, 'skipped': 0}
    for case in ET.parse(sys.argv[1]).getroot().iter('testcase'):
        if case.find('failure') is not None or case.find('error') is not None:
            counts['failed'] += 1
        elif case.find('skipped') is not None:
            counts['skipped'] += 1
        else:
            counts['passed'] += 1
    print('%(passed)d passed, %(failed)d failed, %(skipped)d skipped' % counts)
    return 1 if counts['failed'] or not counts['passed'] else 0


if __name__ == '__main__':
    sys.exit(main())
