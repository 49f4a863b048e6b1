// The page's behaviour: the window's one command, its keys, the error box
// and the decimal separator. The window itself is the static page made from
// the layout; nothing here creates, moves or restyles a control.
import { CalcError, loadCore } from './freijo-core.js';
import { needsScrollingView, showMessage } from './message_view.js';
import { decimalSeparatorOf, withFullStop } from './shell.js';

const control = (name) => document.getElementById(name);
const form = control('Form1');
// The fields the command reads, in their order, and the one it writes: the
// page names them as the program does.
const inputs = form.dataset.inputs.split(' ').map(control);
const result = control(form.dataset.result);
const Button1 = control('Button1');
const errorBox = control('ErrorBox');
const noFullStopAfter = JSON.parse(errorBox.dataset.noFullStopAfter);
const errorText = control('ErrorText');
const status = control('Status');

// The separator comes from the reader's first language, and is taken again
// whenever the browser's languages change. It is looked up when first
// needed, or once the number core has arrived, whichever comes first: the
// first use of the browser's number formats costs more than the rest of
// the start.
const firstLanguage = () => navigator.languages?.[0] ?? navigator.language;
let separator = null;
const currentSeparator = () => (separator ??= decimalSeparatorOf(firstLanguage()));
window.addEventListener('languagechange', () => {
  separator = null;
});

let focusBeforeBox = null;
function showError(message) {
  const said = withFullStop(message, errorBox.dataset.fullStop, noFullStopAfter);
  showMessage(errorText, said);
  focusBeforeBox = document.activeElement;
  // The page's selection is let go before the box takes the focus. Under a
  // modal box it is never drawn, and a field keeps its own selection for
  // when it has the focus again; but while the page's selection lies in a
  // field, Chromium maps it through the field's whole line of text each
  // time the focus moves, the page turns inert or a frame is drawn: with
  // ten pasted megabytes, seconds at a time.
  document.getSelection()?.removeAllRanges();
  errorBox.showModal();
  // OK has the focus, as on the desktop, not the long message's scrolling
  // view, which the browser may count as the first control in the box.
  errorBox.querySelector('form button').focus();
  // A screen reader takes the opening box for its OK button alone: the page
  // behind leaves the accessibility tree at once and the reader's place
  // moves into the box before OK has the focus. So the message is given
  // again, once the box stands in the accessibility tree (two frames on),
  // to its alert region, whose new text the reader speaks. A message long
  // enough for the scrolling view is left to be read there.
  if (!needsScrollingView(said)) {
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (errorBox.open && errorText.textContent === said) errorText.textContent = said;
      }),
    );
  }
}
errorBox.addEventListener('close', () => {
  // Back to the control that had the focus, without selecting anew.
  focusBeforeBox?.focus({ preventScroll: true });
  focusBeforeBox = null;
});

// Announced to screen readers as each result arrives, the same one again
// included.
let announcement = 0;
function announce(text) {
  const number = ++announcement;
  status.textContent = '';
  requestAnimationFrame(() => {
    if (number === announcement) status.textContent = `${result.labels[0].textContent}: ${text}`;
  });
}

// The number core is fetched (by the page, as soon as its controls are
// parsed) and compiled while the page is read. The button works from the
// start: a press before the core has arrived is answered as soon as it
// arrives, in the order of the presses (and so are those the page kept
// before this module ran).
const coreArrives = loadCore(window.freijoCoreFetch
  ?? new URL('freijo-core.wasm', import.meta.url));
let core = null;

// The calculate command: the four fields read in their order, the result
// into its field; an error leaves that as it was and is shown in the box.
function Button1Click() {
  if (core === null) {
    // A failure to load is told once, below; the press then does nothing.
    coreArrives.then(Button1Click, () => {});
    return;
  }
  const outcome = core.calculate(...inputs.map((field) => field.value), currentSeparator());
  if (outcome.error === CalcError.kNone) {
    result.value = outcome.text;
    announce(outcome.text);
  } else {
    showError(outcome.text);
  }
}

// The controls that take the focus, in tab order: the page lists them so.
const tabOrder = [...document.querySelectorAll('#Form1 > input, #Form1 > button')];

// An edit box reached otherwise than by a click has its whole text
// selected; the browser does so itself for Tab and Shift+Tab.
function focusControl(target) {
  target.focus();
  if (target instanceof HTMLInputElement) target.select();
}

// Tab from the last control goes round to the first, and Shift+Tab from the
// first to the last, as in the desktop window; the browser's own keys (F6,
// Ctrl+L) still leave the page.
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
  const here = tabOrder.indexOf(document.activeElement);
  const last = tabOrder.length - 1;
  if (event.shiftKey ? here === 0 : here === last) {
    event.preventDefault();
    focusControl(tabOrder[event.shiftKey ? last : 0]);
  }
});

// While the button has the focus, Left and Up go to the previous control
// in tab order, Right and Down to the next.
Button1.addEventListener('keydown', (event) => {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const step = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 }[event.key];
  if (!step) return;
  event.preventDefault();
  const here = tabOrder.indexOf(Button1);
  focusControl(tabOrder[(here + step + tabOrder.length) % tabOrder.length]);
});

// Captions, the picture and the window's face take no clicks: a click on
// one leaves the focus where it was (and a caption does not pass it on to
// its field).
form.addEventListener('mousedown', (event) => {
  if (event.target.closest('input, button, dialog') === null) event.preventDefault();
});
for (const label of form.querySelectorAll('label')) {
  label.addEventListener('click', (event) => event.preventDefault());
}

// The first control in tab order has the focus at start, its text selected.
const first = tabOrder[0];
if (document.activeElement === first || document.activeElement === document.body) focusControl(first);

// The page enabled the button as soon as it was parsed and kept the presses
// made before this module ran: from here on the module answers them.
const early = window.freijoEarlyPresses ?? { presses: [] };
early.taken = true;
Button1.addEventListener('click', Button1Click);
Button1.disabled = false;
for (const id of early.presses) {
  if (id === Button1.id) Button1Click();
}
try {
  core = await coreArrives;
  performance.mark('freijo-core-arrived');
  currentSeparator();
  document.documentElement.dataset.ready = 'true';
} catch (error) {
  Button1.disabled = true;
  showError(String(error.message ?? error));
}

// Kept for the next visit without a network.
if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
  import('./keep_faces.js').then(({ keepFaceParts }) => keepFaceParts(), () => {});
}
