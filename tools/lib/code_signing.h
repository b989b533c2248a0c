#pragma once
// Authenticode signing of a finished file through osslsigncode.
#include <string>

namespace diascope {

// Signs in_path into out_path with the certificate and key of a PKCS#12 file.
// osslsigncode runs directly (no shell) and reads the password from a pipe, so
// it never appears on a command line. Throws std::runtime_error when it cannot
// run or fails; out_path is then removed.
void SignFile(const std::string& in_path, const std::string& out_path, const std::string& pkcs12_path,
              const std::string& password);

// False where this build cannot sign (the Windows build has no osslsigncode).
bool SigningAvailable();

// The first line of a file, without its line end: a password kept in a file.
std::string ReadFirstLine(const std::string& path);

}  // namespace diascope
