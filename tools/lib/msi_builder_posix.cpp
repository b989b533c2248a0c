#include "tools/lib/msi_builder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tools/lib/file_bytes.h"
#include "tools/lib/file_system.h"
#include "tools/lib/pack_paths.h"
#include "tools/lib/usage_error.h"

extern char** environ;

namespace diascope {
namespace {

// A folder only this user can enter, removed with all it holds.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/diascope-msi.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      throw std::runtime_error("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) + ": " +
                               std::strerror(errno));
    }
    path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  std::string operator/(const char* file) const { return path_ + "/" + file; }

 private:
  std::string path_;
};

void Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    const char* package = args[0] == "wixl" ? "wixl" : "msitools";
    throw std::runtime_error("cannot run " + args[0] + " (Debian package " + package + "): " + std::strerror(spawned));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(args[0] + " failed to build the package (its message above)");
  }
}

// A Windows Installer package is a compound file.
bool IsPackage(const std::string& path) {
  static const uint8_t kMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  uint8_t head[sizeof kMagic] = {};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  return file && std::fread(head, 1, sizeof head, file.get()) == sizeof head &&
         std::memcmp(head, kMagic, sizeof head) == 0;
}

// wixl writes its texts in code page 1252 alone, and file names without the
// short name Windows Installer wants before the long one: the name is
// written again, in the package's code page set to the name's own.
void WriteName(const std::string& msi, const PrivateFolder& folder, const SaverPackage& package) {
  const std::string code_page_table = folder / "_ForceCodepage.idt";
  const std::string code_page_text = "\r\n\r\n" + std::to_string(package.code_page) + "\t_ForceCodepage\r\n";
  WriteFileBytes(code_page_table, std::vector<uint8_t>(code_page_text.begin(), code_page_text.end()));
  Run({"msibuild", msi, "-i", code_page_table});
  // A valid name holds no quote, so it cannot end the query's literal.
  if (package.name_utf8.find_first_of("'`") != std::string::npos) throw std::logic_error("a quote in a saver name");
  // Eight hex digits of the upgrade code: one short name per saver name.
  const std::string short_name = package.upgrade_code.substr(0, 8) + ".SCR";
  Run({"msibuild", msi, "-q", "UPDATE `File` SET `FileName` = '" + short_name + "|" + package.name_utf8 +
                                  ".scr' WHERE `File` = 'SaverFile'"});
  Run({"msibuild", msi, "-q", "UPDATE `Property` SET `Value` = '" + package.name_utf8 +
                                  "' WHERE `Property` = 'ProductName' OR `Property` = 'Manufacturer'"});
}

}  // namespace

bool MsiAvailable() { return true; }

void CheckPackageOutput(const MsiRequest& request) {
  if (request.output == request.saver || SameFile(request.output, request.saver)) {
    throw UsageError("the output " + request.output + " is the saver itself; name the package with -o, such as \"" +
                     "My Show.msi\"");
  }
  switch (KindOf(request.output)) {
    case PathKind::Missing:
      return;
    case PathKind::Folder:
      throw UsageError("the output " + request.output + " is a folder; name the package to write in it");
    default:
      if (!request.force && !IsPackage(request.output)) {
        throw UsageError("the output " + request.output +
                         " exists and is not a Windows Installer package; give --force to replace it");
      }
  }
}

SaverPackage BuildSaverMsi(const MsiRequest& request) {
  CheckInputsReadable({request.saver});
  CheckPackageOutput(request);
  const std::vector<uint8_t> saver = ReadFileBytes(request.saver);
  const SaverPackage package = [&] {
    try {
      return DescribeSaverPackage(saver, request.code_page, request.version, UuidText(RandomUuid()));
    } catch (const UsageError&) {
      throw;
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(request.saver + ": " + e.what());
    }
  }();

  // The package holds the very bytes its version was derived from.
  PrivateFolder folder;
  const std::string source = folder / "saver.scr", wxs = folder / "package.wxs", msi = folder / "package.msi";
  WriteFileBytes(source, saver);
  // wixl finds a file beside the source, and no other way.
  const std::string wix = WixSource(package, "saver.scr");
  WriteFileBytes(wxs, std::vector<uint8_t>(wix.begin(), wix.end()));
  Run({"wixl", "--arch", "x64", "-o", msi, wxs});
  WriteName(msi, folder, package);

  MakeParentFolders(request.output);
  StagedFile output(request.output);
  output.Write(ReadFileBytes(msi));
  output.Commit();
  return package;
}

}  // namespace diascope
