/*
 * Turns a command line or a show file's package table into an MsiRequest, has BuildSaverMsi carry
 * it out and reports the result on stderr. Both ways share the default output path and the
 * build-and-report step. Mistakes on the command line are thrown as UsageError before anything is
 * built.
 */
#include "tools/lib/msi_command.h"

#include <cstdio>

#include "tools/lib/code_page.h"
#include "tools/lib/console.h"
#include "tools/lib/msi_builder.h"
#include "tools/lib/pack_options.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

// SAVER.exe gives SAVER.msi beside it.
std::string DefaultPackagePath(const std::string& saver) {
  const size_t dot = saver.rfind('.');
  const size_t slash = saver.find_last_of("\\/");
  // A dot counts only after the last slash of either kind: "v1.2/show" has no extension and gives
  // "v1.2/show.msi", while "v1.2/show.exe" gives "v1.2/show.msi" as well.
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? saver.substr(0, dot) : saver) + ".msi";
}

void Report(const MsiRequest& request, const SaverPackage& package) {
  Print(stderr, "wrote %s: %s.scr into the 64-bit system folder, version %s, upgrade code {%s}\n",
               request.output.c_str(), FromCodePage(package.name, package.code_page).c_str(), package.version.c_str(),
               package.upgrade_code.c_str());
}

}  // namespace

MsiRequest ShowPackageRequest(const std::string& saver, const ShowFile::Msi& msi, int code_page, bool force) {
  return MsiRequest{saver, msi.output ? *msi.output : DefaultPackagePath(saver), code_page, msi.version, force};
}

void WriteShowPackage(const MsiRequest& request, bool quiet) {
  const SaverPackage package = BuildSaverMsi(request);
  if (!quiet) Report(request, package);
}

int MsiCommand(int argc, char** argv) {
  if (!MsiAvailable()) throw UsageError("msi needs the native build of diascope-pack (with msitools' wixl)");
  MsiRequest request;
  request.code_page = kDefaultCodePage;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that ends the line without its value matches no branch that needs one and falls to
    // the error at the bottom.
    const bool has_value = i + 1 < argc;
    if ((arg == "-o" || arg == "--output") && has_value) {
      request.output = argv[++i];
    } else if (arg == "--msi-version" && has_value) {
      const std::string value = argv[++i];
      request.version = ParseMsiVersion(value);
      if (!request.version) {
        throw UsageError("--msi-version: expected X.Y.Z with X and Y 0..255 and Z 0..65535; not '" + value + "'");
      }
    } else if (arg == "--codepage" && has_value) {
      const std::string value = argv[++i];
      const auto code_page = ParseCodePage(value);
      if (!code_page) throw UsageError("--codepage: " + Expected(ValueKind::CodePage) + "; not '" + value + "'");
      request.code_page = *code_page;
    } else if (arg == "--force") {
      request.force = true;
    } else if (request.saver.empty() && !arg.empty() && arg[0] != '-') {
      // Only the first bare word is the saver; a second one finds it filled and is refused.
      request.saver = arg;
    } else {
      throw UsageError("unknown or incomplete msi option " + arg);
    }
  }
  if (request.saver.empty()) throw UsageError("msi takes one packed saver");
  // Decided after the loop, because -o may stand before or after the saver.
  if (request.output.empty()) request.output = DefaultPackagePath(request.saver);
  WriteShowPackage(request, false);
  return 0;
}

}  // namespace diascope
