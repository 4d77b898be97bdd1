#pragma once

#include <QStringList>

// What the program does when it has no display to show windows on, decided before the
// application object exists (Qt would end the process at once). A request for usage prints the
// usage on standard error and ends with exit code 1; any other start says in one line that there
// is no display and ends with exit code 2.
class DisplayCheck {
 public:
  // `arguments` are the program's, program path first.
  explicit DisplayCheck(const QStringList& arguments);

  // False when no display is named and no other platform is asked for (QT_QPA_PLATFORM).
  static bool DisplayNamed();
  // Ends the process as said above.
  [[noreturn]] void EndWithoutDisplay() const;
  // Until DisplayOpened, a display that cannot be opened ends the process as said above.
  void CatchFailedDisplay() const;
  static void DisplayOpened();

 private:
  bool asksForUsage_;
};

// The program's arguments as the system gives them, before the application object reads them.
QStringList ArgumentsOf(int argc, char** argv);
