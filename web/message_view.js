// How the error box puts a message before the reader: whole, always, as the
// desktop's box does. A message of up to 2000 characters and fewer than 25
// line breaks is one paragraph that wraps; a longer one (a pasted megabyte
// quoted in a refusal, say) is shown in a scrolling view in a fixed-pitch
// font.
//
// The scrolling view holds the text in blocks of a few thousand characters,
// and the browser lays out only the blocks in sight (content-visibility):
// one text node of ten megabytes took the page more than ten seconds to lay
// out. The blocks' texts, in order, are the message exactly, so the
// paragraph's textContent is the message whatever its length.
const INLINE_CHARACTERS = 2000;
const INLINE_LINES = 25;
const BLOCK = 4096;

export function needsScrollingView(text) {
  if (text.length > INLINE_CHARACTERS) return true;
  let breaks = 0;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) {
    if (++breaks >= INLINE_LINES) return true;
  }
  return false;
}

// The text cut into pieces of about `size` characters, never between the
// two halves of a surrogate pair.
export function blocksOf(text, size = BLOCK) {
  const blocks = [];
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + size, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end += 1;
    blocks.push(text.slice(start, end));
    start = end;
  }
  return blocks;
}

// Puts `text` into `paragraph`, replacing what it held; marks the
// paragraph's class "long" when it is the scrolling view.
export function showMessage(paragraph, text) {
  const long = needsScrollingView(text);
  paragraph.classList.toggle('long', long);
  if (!long) {
    paragraph.textContent = text;
    return;
  }
  const blocks = document.createDocumentFragment();
  for (const piece of blocksOf(text)) {
    const block = document.createElement('span');
    block.textContent = piece;
    blocks.append(block);
  }
  paragraph.replaceChildren(blocks);
  paragraph.scrollTop = 0;
}
