/*
 * Signs a file by running osslsigncode as a child process whose standard input is a pipe carrying
 * the password. SignFile spawns the child, writes the password, closes the pipe and only then
 * waits, since the child may read until the end of its input. The child's exit status decides
 * whether out_path stays.
 */
#include "tools/lib/code_signing.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace diascope {

namespace {

// Both ends of a pipe, closed on every path.
class Pipe {
 public:
  Pipe() {
    if (::pipe(fds_) != 0) throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    // -1 marks an end as closed, so the destructor cannot close a descriptor number that has been
    // reused since.
    fd = -1;
  }
  int fds_[2] = {-1, -1};
};

}  // namespace

bool SigningAvailable() { return true; }

void SignFile(const std::string& in_path, const std::string& out_path, const std::string& pkcs12_path,
              const std::string& password) {
  Pipe secret;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, secret.Read(), STDIN_FILENO);
  // If the child kept its copy of the write end, its standard input would never reach an end.
  posix_spawn_file_actions_addclose(&actions, secret.Write());
  std::vector<std::string> args = {"osslsigncode", "sign", "-pkcs12", pkcs12_path, "-readpass", "-",
                                   "-h", "sha256", "-in", in_path, "-out", out_path};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::remove(out_path.c_str());  // osslsigncode will not write over a file
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, "osslsigncode", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (spawned != 0) {
    throw std::runtime_error(std::string("cannot run osslsigncode (Debian package osslsigncode): ") +
                             std::strerror(spawned));
  }
  // While this process held a read end, a write to a child already gone would not fail.
  secret.CloseRead();
  {
    // A child that ends early closes its end: the write then fails, without
    // the signal that would end this program, and waitpid says why.
    struct sigaction ignore {}, previous {};
    // The setting holds for the whole process, so the previous one is put back right after the
    // write.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    const std::string line = password + "\n";
    const ssize_t written = ::write(secret.Write(), line.data(), line.size());
    (void)written;
    secret.CloseWrite();
    ::sigaction(SIGPIPE, &previous, nullptr);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal counts as failed too, and any partial output goes.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::remove(out_path.c_str());
    throw std::runtime_error("signing with " + pkcs12_path + " failed (osslsigncode's message above)");
  }
}

}  // namespace diascope
