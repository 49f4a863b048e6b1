"""The page's touch layout, made from the window's layout: the same
controls in one column, in the order a person works through them.

    media(client_width)      -> when the touch layout applies
    captions_of(controls)    -> each captioned control's caption
    stylesheet(layout, result, width_of) -> its CSS

It applies where the designed window does not fit across the screen at 1:1
or where the main pointer is coarse (a finger); elsewhere the designed
window is shown as it is. The order: the labels above the first field (the
title and the reference strengths), each field under the label that
captions it (its FocusControl), the button, the result under its caption,
the remaining labels (the advice), and the picture. Labels that share a
line in the window share one here too, shrunk to fit a narrow screen.

Sizes a thumb and a phone's reader need: field text at least 16 CSS
pixels (below that a phone zooms the page when a field takes the focus),
every other text at least 12, fields and the button at least 44 by 44.
"""

FIELD_TEXT = 16
OTHER_TEXT = 12
TARGET = 44
GAP = 16      # at most, between labels sharing a line
PADDING = 12  # the column's margin to the screen's edges


def media(client_width):
    return '(max-width: %.2fpx), (pointer: coarse)' % (client_width - 0.02)


def captions_of(controls):
    """The labels that caption a control, by the control each captions (its
    FocusControl; the layout reader has made sure it is one of the
    window's)."""
    return {c['properties']['FocusControl']: c['object'] for c in controls
            if c['properties'].get('FocusControl')}


def _working_order(controls, result):
    by_name = {c['object']: c for c in controls}
    captions = captions_of(controls)
    fields = sorted((c for c in controls if c['class'] == 'TEdit'),
                    key=lambda c: c['properties']['TabOrder'])
    buttons = [c['object'] for c in controls if c['class'] == 'TButton']
    first_top = min(c['properties']['Top'] for c in fields)
    plain = [c for c in controls if c['class'] == 'TLabel'
             and 'FocusControl' not in c['properties']]
    head = [c['object'] for c in plain if c['properties']['Top'] < first_top]
    advice = [c['object'] for c in plain if c['properties']['Top'] >= first_top]
    order = list(head)
    for field in fields:
        if field['object'] == result:
            continue
        order += [captions[field['object']], field['object']]
    order += buttons
    if result in by_name:
        order += [captions[result], result]
    order += advice
    order += [c['object'] for c in controls if c['class'] == 'TImage']
    missing = set(by_name) - set(order)
    if missing:
        raise ValueError('the touch layout has no place for %s' % sorted(missing))
    return order, head


def _size(p, least):
    return max(p['Font']['Height'], least)


def stylesheet(layout, result, width_of):
    """The touch layout's CSS. `result` is the field the button's command
    writes to; width_of(control, size) is the width of a label's caption at
    `size` pixels, or None where it is not known."""
    controls = layout['controls']
    by_name = {c['object']: c for c in controls}
    order, head = _working_order(controls, result)
    rules = [
        ':root { --u: 1px; }',
        '#Form1 { display: flex; flex-flow: row wrap; align-items: flex-start;'
        ' align-content: flex-start; width: auto; height: auto;'
        ' max-width: 40rem; margin: 0 auto; padding: 8px %dpx 24px; box-sizing: border-box;'
        ' overflow: visible; container-type: inline-size; }' % PADDING,
        '#Form1 > .TLabel, #Form1 > .TImage, #Form1 > .TEdit, #Form1 > .TButton'
        ' { position: static; flex: 0 0 100%; }',
        '#Form1 > .TLabel { white-space: normal; letter-spacing: normal; line-height: 1.25;'
        ' margin-top: 6px; }',
        '#Form1 > .TEdit, #Form1 > .TButton { min-height: %dpx; height: %dpx; margin-top: 4px;'
        ' border-radius: 4px; }' % (TARGET, TARGET + 4),
        '#Form1 > .TEdit { padding: 0 8px; }',
        '#Form1 > .TButton { margin-top: 16px; }',
        '#Form1 > .TImage { margin-top: 16px; }',
        '#ErrorBox form button { min-height: %dpx; min-width: %dpx; }' % (TARGET, 2 * TARGET),
    ]
    # Labels that share a line in the window: on one line here too, as far
    # apart as there (at most GAP), each shrunk by the same factor when the
    # screen is too narrow for them, never below the least text size.
    lines = {}
    for name in head:
        lines.setdefault(by_name[name]['properties']['Top'], []).append(name)
    shared = {}  # label -> (its line's text width, the line's gaps)
    before = {}  # label -> the space before it on its line
    for names in lines.values():
        if len(names) < 2:
            continue
        widths = [width_of(by_name[n], _size(by_name[n]['properties'], OTHER_TEXT))
                  for n in names]
        if None in widths:
            continue
        for left, right in zip(names, names[1:]):
            a, b = by_name[left]['properties'], by_name[right]['properties']
            before[right] = max(0, min(GAP, b['Left'] - a['Left'] - a['Width']))
        gaps = sum(before.get(n, 0) for n in names)
        for n in names:
            shared[n] = (sum(widths) + 2, gaps)  # 2 pixels spare for rounding
    # A shared line right after another would join it on a wide screen: the
    # column breaks there, with an empty item of its own as wide as the
    # column (the form's two pseudo-elements, hence at most two breaks).
    firsts = [names[0] for names in lines.values() if names[0] in shared]
    breaks = [n for n in firsts if order.index(n) > 0 and order[order.index(n) - 1] in shared]
    if len(breaks) > 2:
        raise ValueError('the touch layout has more than two breaks between lines of labels')
    for pseudo, name in zip(('before', 'after'), breaks):
        rules.append('#Form1::%s { content: ""; flex: 0 0 100%%; order: %d; }'
                     % (pseudo, 2 * order.index(name) - 1))
    for position, name in enumerate(order):
        c = by_name[name]
        p = c['properties']
        declarations = ['order: %d' % (2 * position)]
        if c['class'] == 'TEdit':
            declarations.append('font-size: %dpx' % _size(p, FIELD_TEXT))
        elif 'Font' in p:
            size = _size(p, OTHER_TEXT)
            if name in shared:
                text_width, gaps = shared[name]
                declarations += [
                    'flex: 0 0 auto', 'white-space: nowrap',
                    'margin-left: %dpx' % before.get(name, 0),
                    'font-size: max(%dpx, min(%dpx, calc((100cqw - %dpx) * %.4f)))'
                    % (OTHER_TEXT, size, gaps, size / text_width)]
            else:
                declarations.append('font-size: %dpx' % size)
        rules.append('#Form1 > #%s { %s; }' % (name, '; '.join(declarations)))
    return '\n'.join(rules) + '\n'
