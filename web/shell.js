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
// character the program ends its messages with (the page's error box holds
// it as the program states it, data-full-stop), is added when the last
// character sorts after it. The desktop looks at the last byte of the UTF-8
// text; every character beyond ASCII ends in a byte above 0x7F, so it gets
// one too.
export function withFullStop(message, fullStop) {
  return message !== '' && message.codePointAt(message.length - 1) > fullStop.codePointAt(0)
    ? `${message}${fullStop}` : message;
}
