#pragma once
// Fontconfig's configuration and font caches, read on a thread of their own
// while the application object starts.
//
// Reading them takes a few milliseconds of processor time (the configuration
// files parsed, every cache file mapped), which Qt otherwise spends on the
// GUI thread when the window asks for its first font, after it has connected
// to the display. Read here, they are done by the time the form is built,
// and Qt's own initialisation of fontconfig finds the configuration loaded.
//
// Contract: made before the application object, waited for (Wait() or the
// destructor) before the first font is asked for. Fontconfig's
// initialisation is safe against another one on a second thread, so what Qt
// does meanwhile is unaffected; if no thread can be started, nothing is read
// here and Qt reads it as it would have. Nothing else is shared with the
// thread.

#include <thread>

class FontConfigAhead {
 public:
  FontConfigAhead();
  ~FontConfigAhead();
  FontConfigAhead(const FontConfigAhead&) = delete;
  FontConfigAhead& operator=(const FontConfigAhead&) = delete;

  // Returns once the configuration is read (at once if it was read, or
  // not started).
  void Wait();

 private:
  std::thread reader_;
};
