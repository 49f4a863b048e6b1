// The decimal and thousands separators, one byte each, process-wide.
//
// They come from the user's regional settings, which on Linux are the
// LC_NUMERIC category of the locale the environment names (LC_ALL, then
// LC_NUMERIC, then LANG). A separator that the locale cannot give as exactly
// one byte (a multi-byte UTF-8 character, an empty string, or a locale that
// is not installed) falls back to the default: the full stop for the decimal
// separator, the comma for the thousands separator.
//
// The values change only when ReadNumberSeparators runs: once at start-up,
// before any text is read or written, and again on every change of the
// regional settings. The conversions read the held values at their public
// entry and never consult the locale themselves. Not thread-safe by design:
// the program reads and writes them on its one thread.
#pragma once

extern char DecimalSeparator;  // default '.'
// Kept: read with the decimal one; no text is read or written with it.
extern char ThousandSeparator;  // default ','

// Sets both separators from the environment's current LC_NUMERIC locale.
// Never fails; never touches the process's global C locale.
void ReadNumberSeparators();
