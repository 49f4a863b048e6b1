"""Accessible names, the status region, and an axe-core audit."""
from selenium.webdriver.common.by import By


# Each field is named by its caption, the button by its own, the picture by
# its description; a result is put in the status region.
def test_accessible_names(page, layout, controls):
    for c in layout['controls']:
        target = c['properties'].get('FocusControl')
        if target:
            assert page.control(target).accessible_name == c['properties']['Caption'], target
    assert page.control('Button1').accessible_name == controls['Button1']['properties']['Caption']
    assert page.driver.find_element(By.CSS_SELECTOR, '#Image1 img').accessible_name == \
        controls['Image1']['properties']['AccessibleName']
    assert page.control('Status').aria_role == 'status'
    page.set_fields(['4', '1', '1', '6'])
    page.calculate()
    page.browser.wait(lambda d: page.control('Status').get_property('textContent').endswith(
        '1%s00 kgf' % page.separator), 'the status region to announce the result')


# axe-core finds no violation, with the window as it starts and with the
# error box up.
def test_axe_audit(page, axe):
    def audit():
        page.driver.execute_script(axe)
        return page.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'axe.run(document).then((r) => done(r.violations.map((v) =>'
            ' ({id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(" "))}))),'
            ' (e) => done([{id: "axe failed", nodes: [String(e)]}]));')
    assert audit() == []
    page.set_fields(['0', '1', '1', '6'])
    page.control('Button1').click()
    page.wait_box(True)
    assert audit() == []
