/*
 * Judges files by asking the file system and by reading their first bytes. InputProblem and
 * PictureKindProblem describe one file and return an empty text when nothing is wrong;
 * CheckInputsReadable and CheckPictureKinds run them over a whole list and throw once, through
 * FileProblems, with all failures together. CheckOutputPath throws at its first objection, and the
 * last of these, about an existing file, is the only one that force lifts. IsPackedSaver supplies
 * that last answer from the file's content.
 */
#include "tools/lib/pack_paths.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "payload/blob_format.h"
#include "platform/file_reader.h"
#include "tools/lib/file_system.h"
#include "tools/lib/host_stamp.h"
#include "tools/lib/picture_kind.h"
#include "tools/lib/usage_error.h"

namespace diascope {
namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

// The lower-case text after the last dot, or empty when that dot belongs to a folder: "Show.JPG"
// gives "jpg", "v1.2/show" gives "".
std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t separator = path.find_last_of(kSeparators);
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return "";
  std::string extension = path.substr(dot + 1);
  // The cast matters for non-ASCII bytes: tolower is undefined for a negative char.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The files an author packs from; a forgotten output name makes the first of
// them the output.
bool IsAuthorsFileExtension(const std::string& extension) {
  static const char* const kExtensions[] = {"jpg", "jpeg", "jpe", "jfif", "bmp", "dib", "png", "gif", "webp", "tif",
                                            "tiff", "heic", "heif", "avif", "svg", "toml"};
  for (const char* known : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}

// Each file's first problem, in order, for one message that names them all.
class FileProblems {
 public:
  // Takes a check's result as it comes, since an empty problem is dropped. A path already listed
  // keeps its first entry; searching with the leading line break and the colon keeps "a.jpg" from
  // matching inside "data.jpg".
  void Add(const std::string& path, const std::string& problem) {
    if (problem.empty() || list_.find("\n  " + path + ": ") != std::string::npos) return;
    list_ += "\n  " + path + ": " + problem;
    ++count_;
  }

  // Throws "ONE; AFTER:" or "N MANY; AFTER:" and the list, when there is any.
  void ThrowIfAny(const std::string& one, const std::string& many, const std::string& after) const {
    if (count_ == 0) return;
    throw std::runtime_error((count_ == 1 ? one : std::to_string(count_) + " " + many) + "; " + after + ":" + list_);
  }

 private:
  std::string list_;
  size_t count_ = 0;
};

}  // namespace

void CheckOutputPath(const std::string& output, const std::vector<std::string>& inputs, bool force) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      throw UsageError("the output " + output + " is also an input (" + input +
                       "); name a new file with -o, such as \"My Show.exe\"");
    }
  }
  // Decided from the name alone, so it holds whether or not the file exists.
  if (IsAuthorsFileExtension(Extension(output))) {
    throw UsageError("the output " + output + " has a picture's or a show file's extension; name it *.exe "
                     "(was -o given before the slides without a file name?)");
  }
  switch (KindOf(output)) {
    case PathKind::Missing:
      return;
    case PathKind::Folder:
      throw UsageError("the output " + output + " is a folder; name the file to write in it, such as " + output +
                       (output.find_last_of(kSeparators) == output.size() - 1 ? "" : "/") + "My Show.exe");
    case PathKind::File:
    case PathKind::Other:
      // With force the existing file is not even opened. Without it a file that cannot be read is
      // refused too, because IsPackedSaver then returns false.
      if (!force && !IsPackedSaver(output)) {
        throw UsageError("the output " + output + " exists and is not a screen saver made by diascope-pack; "
                         "give --force to replace it");
      }
  }
}

std::string InputProblem(const std::string& input) {
  const PathKind kind = KindOf(input);
  if (kind == PathKind::Missing) return "no such file";
  if (kind == PathKind::Folder) return "a folder, not a file";
  // Opened only to prove that it can be; no byte is read here. The pointer closes the file on
  // return and skips fclose when opening failed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(input, "rb"), std::fclose);
  return file ? std::string() : "cannot be read: " + LastSystemError();
}

std::string PictureKindProblem(const std::string& picture) {
  FileReader file;
  std::vector<uint8_t> head(kPictureHeadBytes);
  uint32_t got = 0;
  if (!file.OpenUtf8(picture) || !file.Read(head.data(), uint32_t(head.size()), got)) {
    return "cannot be read: " + LastSystemError();
  }
  if (got == 0) return "the file is empty";
  // A file shorter than the buffer leaves zeros behind its own bytes; they are cut off so that
  // only real content is judged.
  head.resize(got);
  return ReadsPictureKind(head) ? std::string() : kNotAPicture;
}

void CheckInputsReadable(const std::vector<std::string>& inputs) {
  FileProblems problems;
  for (const std::string& input : inputs) problems.Add(input, InputProblem(input));
  problems.ThrowIfAny("an input cannot be read", "inputs cannot be read", "nothing was converted");
}

void CheckPictureKinds(const std::vector<std::string>& pictures) {
  FileProblems problems;
  for (const std::string& picture : pictures) problems.Add(picture, PictureKindProblem(picture));
  problems.ThrowIfAny("a picture cannot be packed", "pictures cannot be packed", "nothing was written");
}

// Works from the outermost folder inwards: for "a/b/show.exe" the call for "a/b" first recurses to
// make "a", then makes "a/b". The recursion ends at a folder that exists, at a path without a
// separator or at the root.
void MakeParentFolders(const std::string& path) {
  const size_t separator = path.find_last_of(kSeparators);
  if (separator == std::string::npos || separator == 0) return;
  const std::string parent = path.substr(0, separator);
  if (KindOf(parent) == PathKind::Folder) return;
  MakeParentFolders(parent);
  if (!MakeFolder(parent)) throw std::runtime_error("cannot make the folder " + parent + ": " + LastSystemError());
}

bool IsPackedSaver(const std::string& path) {
  FileReader file;
  std::vector<uint8_t> head(kHostHeaderSize);
  uint32_t got = 0;
  uint64_t size = 0;
  uint32_t payload = 0;
  // The order counts: ReadHostHeader fills payload before it is compared with the size. A player
  // whose payload would start at the file's end carries none, and is not a packed saver.
  if (!file.OpenUtf8(path) || !file.Size(size) || !file.Read(head.data(), uint32_t(head.size()), got) ||
      got != head.size() || !ReadHostHeader(head, payload) || payload >= size) {
    return false;
  }
  uint8_t raw[kBlobHeaderSize];
  if (!file.Seek(payload) || !file.Read(raw, kBlobHeaderSize, got) || got != kBlobHeaderSize) return false;
  const BlobHeader header = ParseBlobHeader(raw);
  // Only the first record's header is looked at, so a file damaged further on still counts as a
  // packed saver.
  return header.magic == kBlobMagic && header.type == uint8_t(BlobType::Defaults);
}

}  // namespace diascope
