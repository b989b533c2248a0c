#pragma once
// A file's address as a browser takes it, for a page opened at a place in it.
#include <string>

namespace diascope {

// "C:\Shows\My page.html" as "file:///C:/Shows/My%20page.html": the path's
// UTF-8 bytes, every one but letters, digits, "-._~", ":" and the separators
// written as %XX, so that a "#" or "%" of a name is not read as the URL's own.
std::string FileUrl(const std::string& windows_path);

}  // namespace diascope
