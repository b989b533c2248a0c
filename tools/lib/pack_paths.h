#pragma once
// The packer's checks on its files, made before any picture is converted so
// that a mistake costs no work and nothing of the author's is replaced.
#include <string>
#include <vector>

namespace diascope {

// Throws UsageError when `output` would replace one of `inputs` (also through
// a link or another spelling), has a picture's or a show file's extension, is
// a folder, or is an existing file that is not a saver this packer wrote
// (allowed with `force`).
void CheckOutputPath(const std::string& output, const std::vector<std::string>& inputs, bool force);

// One file's first problem as the two checks below name it; empty when none.
std::string InputProblem(const std::string& input);
std::string PictureKindProblem(const std::string& picture);

// Throws std::runtime_error listing every input that is missing, a folder or
// cannot be read.
void CheckInputsReadable(const std::vector<std::string>& inputs);

// Throws std::runtime_error listing every picture that is empty or of no
// kind this build reads, judged by its first bytes; says nothing was written.
void CheckPictureKinds(const std::vector<std::string>& pictures);

// Makes the folders missing on the way to `path` (a file); throws
// std::runtime_error naming the folder it could not make.
void MakeParentFolders(const std::string& path);

// A player carrying a payload: what this packer writes.
bool IsPackedSaver(const std::string& path);

}  // namespace diascope
