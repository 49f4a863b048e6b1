// What the desktop's application shell does around the calculate command,
// for the page: the decimal separator from the reader's language, and the
// full stop an error's message gets in the error box.

// The decimal separator of a language, as Intl writes numbers in it. As on
// the desktop it is one byte: a separator that is not a single ASCII
// character (Arabic's "٫", say) falls back to the full stop, and so does a
// language Intl does not know.
export function decimalSeparatorOf(language) {
  let separator = '.';
  try {
    const parts = new Intl.NumberFormat(language).formatToParts(1.5);
    separator = parts.find((part) => part.type === 'decimal')?.value ?? '.';
  } catch (error) {
    if (!(error instanceof RangeError)) throw error;  // not a language tag
  }
  return separator.length === 1 && separator.charCodeAt(0) < 0x80 ? separator : '.';
}

// The message as the desktop's error box shows it: `fullStop`, the
// character the program ends its messages with, is added unless the
// message is empty or ends in one of `noFullStopAfter`, the characters the
// program's own rule gives none to (the page's error box holds both as the
// program states them, data-full-stop and data-no-full-stop-after).
export function withFullStop(message, fullStop, noFullStopAfter) {
  if (message === '') return message;
  const last = String.fromCodePoint(message.codePointAt(message.length - 1));
  return noFullStopAfter.includes(last) ? message : `${message}${fullStop}`;
}
