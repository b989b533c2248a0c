#pragma once
// The application window: never seen itself, it carries the program's title as
// its task-bar entry and owns the program's top-level forms, so that they
// share that one entry.
#include <windows.h>

namespace diascope {

// Creates the hidden application window with `title`; false when it could not
// be made, and the forms then stand alone.
bool InitializeApplication(const char* title);
// Null before InitializeApplication or after it failed.
HWND ApplicationWindow();
// Gives the program its task-bar entry (a zero-size window that is shown but
// never activated); for a main form that is a window of its own.
void ShowApplicationEntry();

}  // namespace diascope
