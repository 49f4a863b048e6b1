"""The keyboard and the fields: tab order, Enter and Space, the arrows, and
the keypad the entry fields ask a phone for."""
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys


# Tab follows the layout's TabOrder and wraps; Shift+Tab goes back; Enter in
# a field runs nothing; Enter and Space on the focused button run the
# command; the arrows move on from the button; a field reached by Tab has
# its text selected.
def test_keys_and_tab_order(page, controls):
    order = [name for name, _ in sorted(
        ((n, c['properties']['TabOrder']) for n, c in controls.items()
         if 'TabOrder' in c['properties']), key=lambda item: item[1])]
    assert page.focused() == order[0]
    for name in order[1:] + order[:1]:
        page.press(Keys.TAB)
        assert page.focused() == name
    ActionChains(page.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
        Keys.SHIFT).perform()
    assert page.focused() == order[-1]
    page.press(Keys.TAB)
    page.press(Keys.TAB)
    assert page.focused() == 'Edit2'
    # A caption takes no click: the focus stays.
    page.control('Label11').click()
    assert page.focused() == 'Edit2'
    assert page.selection() == [0, len(page.value('Edit2'))]

    page.set_fields(['4', '1', '1', '6'])
    page.driver.execute_script('document.getElementById("Edit5").value = "typed"')
    page.press(Keys.ENTER)
    assert page.value('Edit5') == 'typed'
    assert not page.box_open()
    page.press(Keys.TAB, Keys.TAB, Keys.TAB, Keys.TAB)
    assert page.focused() == 'Button1'
    page.press(Keys.ENTER)
    page.browser.wait(lambda d: page.value('Edit5') == '1%s00 kgf' % page.separator,
                      'Enter on the button to compute')
    page.set_fields(['4', '2', '1', '6'])
    assert page.focused() == 'Button1'
    page.press(Keys.SPACE)
    page.browser.wait(lambda d: page.value('Edit5') == '2%s00 kgf' % page.separator,
                      'Space on the button to compute')
    page.press(Keys.ESCAPE)
    assert page.value('Edit5') == '2%s00 kgf' % page.separator

    page.press(Keys.ARROW_LEFT)
    assert page.focused() == 'Edit5'
    assert page.selection() == [0, len(page.value('Edit5'))]
    page.press(Keys.TAB, Keys.ARROW_DOWN)
    assert page.focused() == 'Edit1'


# The four entry fields ask a phone for its decimal keypad (which has the
# reader's separator), label its Enter key "done" (Enter in a field runs
# nothing, as tested above) and take no correction, capitals or spelling
# marks; the result field asks for no keypad.
def test_entry_fields_keypad(page):
    wanted = {'inputmode': 'decimal', 'enterkeyhint': 'done', 'autocorrect': 'off',
              'autocapitalize': 'none', 'spellcheck': 'false', 'autocomplete': 'off'}
    read = ('const e = document.getElementById(arguments[0]);'
            'return [Object.fromEntries(arguments[1].map((a) => [a, e.getAttribute(a)])),'
            ' e.inputMode, "enterKeyHint" in e ? e.enterKeyHint : null, e.spellcheck]')
    for name in ('Edit1', 'Edit2', 'Edit3', 'Edit4'):
        attributes, mode, hint, spellcheck = page.driver.execute_script(read, name, list(wanted))
        assert attributes == wanted, name
        # As the browser reads them (an unknown value reads as ''). WebKitGTK
        # has no enterKeyHint: the attribute is there for the engines that
        # read it (Safari on a phone does).
        assert [mode, 'done' if hint is None else hint, spellcheck] == \
            ['decimal', 'done', False], name
    attributes, mode, _, _ = page.driver.execute_script(read, 'Edit5', list(wanted))
    assert mode == ''
    assert attributes['autocorrect'] == 'off'
