"""The error box: modal over the window, its message with its full stop,
OK focused, and the focus given back when it closes."""
from selenium.webdriver.common.keys import Keys


# An error: the modal box with the message and its full stop, the OK button
# focused; the window does not react while it is up, Edit5 keeps the last
# result, and closing it gives the focus back; and nothing the page does
# for it fails (an error thrown after the box is up would leave the box
# shown but its message not given again to a screen reader).
def test_error_box(page):
    page.driver.execute_script(
        'window.pageErrors = [];'
        'addEventListener("error", (e) => pageErrors.push(String(e.message)));'
        'addEventListener("unhandledrejection", (e) => pageErrors.push(String(e.reason)));'
        'window.framesDrawn = 0;'
        '(function count() { framesDrawn += 1; requestAnimationFrame(count); })();')
    one = '1%s00 kgf' % page.separator
    page.set_fields(['4', '1', '1', '6'])
    assert page.calculate() == ('result', one)
    page.set_fields(['0', '1', '1', '6'])
    page.control('Button1').click()
    page.wait_box(True)
    assert page.control('ErrorText').text == 'Floating point division by zero.'
    assert page.control('ErrorCaption').text == 'freijo'
    assert page.driver.execute_script(
        'return document.getElementById("ErrorBox").matches(":modal")')
    assert page.driver.execute_script('return document.activeElement.textContent') == 'OK'
    assert page.driver.switch_to.active_element.accessible_name == 'OK'
    # Modal: what lies under the box is inert.
    assert page.driver.execute_script(
        'const b = document.getElementById("Button1").getBoundingClientRect();'
        'const hit = document.elementFromPoint(b.left + 5, b.top + 5);'
        'return hit === null || hit.id !== "Button1"')
    assert page.value('Edit5') == one
    page.press(Keys.ENTER)
    page.wait_box(False)
    page.wait_until_reads(page.focused, 'Button1', 'the focus back on the button')
    assert page.value('Edit5') == one
    # A refusal that ends in a quotation mark gets no full stop of its own
    # beyond the message's.
    page.set_fields(['x', '1', '1', '6'])
    assert page.calculate() == ('error', "'x' is not a valid floating point value.")
    # Two frames after the box opens the page gives its message again.
    drawn = page.driver.execute_script('return framesDrawn')
    page.browser.wait(lambda d: d.execute_script('return framesDrawn') >= drawn + 3,
                      'three more frames drawn')
    assert page.driver.execute_script('return pageErrors') == []
