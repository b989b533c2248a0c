#pragma once
// What the studio asks of the shell: the system's file dialogs, files dropped
// from the file manager, starting a program and opening a folder. None of it
// builds a command line from a user's text. Paths and texts are UTF-8, met
// with the system's wide calls.
#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

namespace diascope {

// `filter` is the dialog's list of "Name\0*.a;*.b\0" pairs, ending in "\0".
// The chosen files' full paths; empty when the user cancelled.
std::vector<std::string> AskOpenFiles(HWND owner, const char* title, const char* filter, const std::string& folder,
                                      bool several);
// The path to write, asking before an existing file is replaced; `extension`
// (no dot) is added to a name typed without one.
std::optional<std::string> AskSaveFile(HWND owner, const char* title, const char* filter, const char* extension,
                                       const std::string& suggested_path);

// The paths a drop's file list carries, in the order given; the drop stays
// its owner's.
std::vector<std::string> DropPaths(HDROP drop);
// The files directly in a folder, sorted by name without regard to case.
std::vector<std::string> FilesInFolder(const std::string& folder);
bool IsFolder(const std::string& path);

// Starts the program file at `path` with one argument; the path is the
// program, never parsed out of a command line. False when it could not start.
bool StartProgram(const std::string& path, const std::string& argument);
// Opens the folder in the file manager.
bool OpenFolder(const std::string& folder);
// Opens a document (a page, a picture) in the program the system has for its kind.
bool OpenDocument(const std::string& path);
// Opens the page at `path` at its element of id `fragment`, in the program
// that opens .html files; false when the page or that program is missing or
// did not start.
bool OpenPageAt(const std::string& path, const std::string& fragment);

}  // namespace diascope
